/*
 * Shows an arrival estimate in a spinner: a clock picture while there is none, a number with its
 * unit once there is. setEta() splits the string at its first space, fills and places the labels,
 * then fades the clock out and the labels in; clearEta() does the reverse. The spinner's tracer
 * follows the estimate unless the mode forces it on or off. The number label's text also serves as
 * the record of what is shown, which decides whether a fade is due.
 */
#include "rider/UI/RQEtaSpinnerView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"

namespace rider {

namespace {

std::shared_ptr<platform::Label> etaLabel(const platform::Font& font)
{
    auto label = platform::Label::create();
    label->setTextColor(platform::Color::white());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(platform::Color::clear());
    label->setFont(font);
    // Labels start out invisible, because the clock shows until the first estimate arrives.
    label->setAlpha(0);
    return label;
}

} // namespace

std::shared_ptr<RQEtaSpinnerView> RQEtaSpinnerView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQEtaSpinnerView>(Passkey {}, frame);
    view->buildParts();
    return view;
}

RQEtaSpinnerView::RQEtaSpinnerView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
    // The view is read out as one element, through accessibilityLabel() and accessibilityValue()
    // below.
    setIsAccessibilityElement(true);
}

RQEtaSpinnerView::~RQEtaSpinnerView() = default;

void RQEtaSpinnerView::buildParts()
{
    const auto size = bounds().size;
    m_spinnerView = RQSpinnerView::create({ { 0, 0 }, RQSpinnerView::unscaledSize() });
    addSubview(m_spinnerView);

    m_clockLayer = platform::Layer::create();
    m_clockLayer->setContents(platform::Image::named("spinner_clock"));
    m_clockLayer->setFrame({ (size.width - kClockSize) / 2, (size.height - kClockSize) / 2, kClockSize, kClockSize });
    layer()->addSublayer(m_clockLayer);

    m_actualEtaLabel = etaLabel(RQFont::narrowMedium10());
    m_actualEtaLabel->setFrame({ 0, etaLabelYOffset(0, false), size.width, kNumberLabelHeight });
    alignFrame(*m_actualEtaLabel);
    addSubview(m_actualEtaLabel);

    m_unitLabel = etaLabel(RQFont::book8());
    m_unitLabel->setFrame({ 0, m_actualEtaLabel->frame().maxY(), size.width, kUnitLabelHeight });
    alignFrame(*m_unitLabel);
    addSubview(m_unitLabel);
}

void RQEtaSpinnerView::setEta(std::optional<std::string> eta, bool animated, bool isTime)
{
    const auto space = eta ? eta->find(' ') : std::string::npos;
    // A string without a space is accepted only as a time: "5 min" shows, "5" alone clears the
    // view, and "10:45" with isTime shows without a unit.
    if (!eta || (space == std::string::npos && !isTime)) {
        m_eta.reset();
        clearEta(animated);
        return;
    }
    m_eta = std::move(eta);

    // When isTime is false there is a unit for certain, because the return above took the other
    // case.
    const bool hasUnit = space != std::string::npos;
    const std::string number = hasUnit ? m_eta->substr(0, space) : *m_eta;
    const std::string unit = hasUnit ? m_eta->substr(space + 1) : std::string();

    m_actualEtaLabel->setFont(number.size() >= kLongNumberLength ? RQFont::narrowMedium9() : RQFont::narrowMedium10());
    // Must be compared before the new text is set on the next line.
    const bool numberChanged = m_actualEtaLabel->text() != number;
    m_actualEtaLabel->setText(number);
    // Minutes always read as the localized unit, whatever the server wrote after the space.
    m_unitLabel->setText(isTime ? unit : platform::Locale::current().uppercaseString(localized("min")));

    m_actualEtaLabel->setFrame({ x(*m_actualEtaLabel), etaLabelYOffset(number.size(), hasUnit),
        width(*m_actualEtaLabel), height(*m_actualEtaLabel) });
    // Placed from the number label's new frame, so the number has to move first.
    m_unitLabel->setFrame({ x(*m_unitLabel), m_actualEtaLabel->frame().maxY(), width(*m_unitLabel), height(*m_unitLabel) });

    // The same number again may still have brought a new unit or position, set above, but needs no
    // second fade.
    if (!numberChanged)
        return;
    setTracerForEta(true);
    fade(animated, 0, 1);
}

void RQEtaSpinnerView::clearEta(bool animated)
{
    setTracerForEta(false);
    // Emptying the text makes the next non-empty number count as changed, so it fades in even if
    // it equals the one before.
    m_actualEtaLabel->setText("");
    fade(animated, 1, 0);
}

void RQEtaSpinnerView::fade(bool animated, double clockOpacity, double labelAlpha)
{
    const auto duration = animated ? defaultAnimationSpeed() : platform::Duration::zero();
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(duration);
    // The clock is a bare layer, which animates a change of opacity by itself; actions are turned
    // off so that an unanimated change shows at once. The labels are views and go through
    // animate() below.
    platform::Transaction::setDisableActions(!animated);
    m_clockLayer->setOpacity(clockOpacity);
    platform::Transaction::commit();
    rider::animate(animated, duration, [this, labelAlpha] {
        m_actualEtaLabel->setAlpha(labelAlpha);
        m_unitLabel->setAlpha(labelAlpha);
    });
}

void RQEtaSpinnerView::setEtaSpinnerMode(int mode)
{
    if (mode == m_etaSpinnerMode)
        return;
    m_etaSpinnerMode = mode;
    switch (mode) {
    case kModeFollowsEta:
        // m_eta holds the last accepted estimate, so coming back to this mode restores the right
        // tracer without waiting for the next setEta().
        m_spinnerView->setShowTracer(m_eta.has_value());
        break;
    case kModeTracerOff:
        m_spinnerView->setShowTracer(false);
        break;
    case kModeTracerOn:
        m_spinnerView->setShowTracer(true);
        break;
    // Any other mode is stored and leaves the tracer alone for now; setTracerForEta() then treats
    // it as following the estimate.
    default:
        break;
    }
}

void RQEtaSpinnerView::setTracerForEta(bool showing)
{
    // The mode outranks the estimate, so a new or cleared estimate cannot undo a forced tracer.
    if (m_etaSpinnerMode == kModeTracerOff)
        showing = false;
    else if (m_etaSpinnerMode == kModeTracerOn)
        showing = true;
    m_spinnerView->setShowTracer(showing);
}

double RQEtaSpinnerView::etaLabelYOffset(std::size_t characterLength, bool showingUnitLabel) const
{
    // Longer numbers sit lower; without a unit the number takes the middle of the ring.
    const double k = characterLength < 4 ? 2 : characterLength == 4 ? 4 : 6;
    const double u = showingUnitLabel ? 0 : 6;
    // In a view 60 high, "10" with a unit gives (60 + 2 - 19 + 0) * 0.5 - 1 = 20.5, and "12:45"
    // without one gives (60 + 6 - 19 + 6) * 0.5 - 1 = 25.5.
    return (bounds().height() + k - 19 + u) * 0.5 - 1;
}

std::string RQEtaSpinnerView::accessibilityLabel() const
{
    return localized("eta_abbr");
}

std::string RQEtaSpinnerView::accessibilityValue() const
{
    // Reads out the whole string as it was given, with its own unit and not the localized one on
    // screen; an empty time counts as unavailable.
    return m_eta && !m_eta->empty() ? *m_eta : localized("unavailable");
}

} // namespace rider
