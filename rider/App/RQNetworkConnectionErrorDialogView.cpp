/*
 * Builds a dimmed full-window dialog for a failed connection, with retry and sign-out buttons or a
 * spinner in their place. create makes the view and its parts; show adds it to the main window
 * with a fade and a scale, and dismissWithCompletion fades it out and removes it. Taps go to a
 * weakly held delegate, which decides what follows: the dialog neither retries nor closes by
 * itself. Layout works from top to bottom, because the box's height depends on its texts.
 */
#include "rider/App/RQNetworkConnectionErrorDialogView.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kSpinnerSide = 20;
constexpr double kSignOutButtonHeight = 44;
constexpr double kOrGap = 4;

std::string upperLocalized(const std::string& key)
{
    return platform::Locale::current().uppercaseString(
        RQSharedLocalizationRider()->localizationForStringKey(key));
}

std::shared_ptr<platform::Label> makeLabel(const platform::Color& color, const platform::Font& font)
{
    auto label = std::make_shared<platform::Label>();
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(font);
    return label;
}

double pixelAligned(double value)
{
    // Rounds to whole device pixels: at scale 2, 100.3 becomes 200.6, then 201, then 100.5.
    const double scale = platform::Screen::main().scale();
    return std::round(value * scale) / scale;
}

} // namespace

std::shared_ptr<RQNetworkConnectionErrorDialogView> RQNetworkConnectionErrorDialogView::create(
    const platform::Rect& frame)
{
    auto view = std::make_shared<RQNetworkConnectionErrorDialogView>(Passkey(), frame);
    view->buildParts();
    return view;
}

RQNetworkConnectionErrorDialogView::RQNetworkConnectionErrorDialogView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQNetworkConnectionErrorDialogView::~RQNetworkConnectionErrorDialogView() = default;

void RQNetworkConnectionErrorDialogView::buildParts()
{
    setBackgroundColor(platform::Color::black().withAlpha(0.6));

    m_contentView = std::make_shared<platform::View>();
    m_contentView->setBackgroundColor(RQColor::tavoGrey40());
    m_contentView->layer()->setCornerRadius(1.5);
    m_contentView->setClipsToBounds(true);
    addSubview(m_contentView);

    m_titleLabel = makeLabel(platform::Color::black(), RQFont::narrowNews15());
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setNumberOfLines(1);

    m_descriptionLabel = makeLabel(RQColor::tavoBlack40(), RQFont::narrowMedium12());
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);

    m_separatorView = std::make_shared<platform::View>();
    m_separatorView->setBackgroundColor(RQColor::tavoGrey80());

    m_retryButton = RQButton::buttonWithStyle(1);
    m_retryButton->addTarget(
        this,
        [](RQNetworkConnectionErrorDialogView& self, platform::Control&) {
            if (auto delegate = self.m_delegate.lock())
                delegate->networkConnectionErrorViewDidSelectRetry(self);
        },
        platform::ControlEvent::TouchUpInside);

    m_orLabel = makeLabel(RQColor::tavoBlack40(), RQFont::narrowMedium10());

    m_signOutButton = RQButton::buttonWithStyle(24);
    m_signOutButton->addTarget(
        this,
        [](RQNetworkConnectionErrorDialogView& self, platform::Control&) {
            if (auto delegate = self.m_delegate.lock())
                delegate->networkConnectionErrorViewDidSelectSignOut(self);
        },
        platform::ControlEvent::TouchUpInside);

    m_spinnerView = RQSpinnerView::create({ 0, 0, kSpinnerSide, kSpinnerSide });
    m_spinnerView->setSpinnerSchema(1);

    for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>> {
             m_titleLabel, m_descriptionLabel, m_separatorView, m_retryButton, m_orLabel, m_signOutButton,
             m_spinnerView })
        m_contentView->addSubview(part);

    // Sets the first state, choices visible and spinner hidden. It touches the buttons, the "or"
    // label and the spinner, so they must exist by now.
    stopAnimatingSpinner();
    updateStrings();
}

void RQNetworkConnectionErrorDialogView::updateStrings()
{
    m_titleLabel->setText(upperLocalized("initial_ping_error_title"));
    m_descriptionLabel->setText(upperLocalized("initial_ping_error_description"));
    m_retryButton->setTitle(upperLocalized("try_again"), platform::ControlState::Normal);
    m_orLabel->setText(upperLocalized("or"));
    m_signOutButton->setTitle(upperLocalized("log_out"), platform::ControlState::Normal);
    // New texts change the measured height and widths, so the frames have to be worked out again.
    setNeedsLayout();
}

void RQNetworkConnectionErrorDialogView::setChoicesHidden(bool hidden)
{
    m_signOutButton->setHidden(hidden);
    m_orLabel->setHidden(hidden);
    m_retryButton->setHidden(hidden);
    m_spinnerView->setHidden(!hidden);
}

void RQNetworkConnectionErrorDialogView::startAnimatingSpinner()
{
    setChoicesHidden(true);
    m_spinnerView->startAnimating();
}

void RQNetworkConnectionErrorDialogView::stopAnimatingSpinner()
{
    setChoicesHidden(false);
    m_spinnerView->stopAnimating();
}

void RQNetworkConnectionErrorDialogView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const double W = bounds().size.width;
    // The box has a margin of 15 on each side: a width of 320 gives C = 290, a title 260 wide and
    // a description 232 wide starting at x = 29. The box keeps its old height until the parts
    // below have been placed.
    const double C = W - 30;
    auto content = m_contentView->frame();
    content.origin.x = 15;
    content.size.width = C;
    m_contentView->setFrame(content);

    m_titleLabel->setFrame({ 15, 12, C - 30, 28 });

    const double descriptionWidth = C - 58;
    const double descriptionHeight = m_descriptionLabel->sizeThatFits({ descriptionWidth, 1e6 }).height;
    m_descriptionLabel->setFrame(
        platform::Rect { (C - descriptionWidth) / 2, m_titleLabel->frame().maxY() + 4, descriptionWidth,
            descriptionHeight }
            .integral(platform::Screen::main().scale()));

    m_separatorView->setFrame({ 0, m_descriptionLabel->frame().maxY() + 16, C, 1 });
    m_retryButton->setFrame({ 23, m_separatorView->frame().maxY() + 16, C - 46, RQButton::height() });

    const double orWidth = m_orLabel->sizeThatFits({ 1e6, 1e6 }).width;
    const double buttonWidth = m_signOutButton->sizeThatFits({ 1e6, kSignOutButtonHeight }).width;
    // Shifts the button right so that "or", the gap and the button are centred as a group. With C
    // = 290, an "or" 16 wide and a button 70 wide, the button starts at (290 + 16 + 4 - 70) / 2 =
    // 120 and ends at 190, which leaves 20 for "or" with its gap and 100 free on both sides.
    m_signOutButton->setFrame(platform::Rect { (C + orWidth + kOrGap - buttonWidth) / 2,
        m_retryButton->frame().maxY(), buttonWidth, kSignOutButtonHeight }
                                  .integral(platform::Screen::main().scale()));
    // The title label needs its current frame before it is converted below; without this pass an
    // outdated one could be read.
    m_signOutButton->layoutIfNeeded();
    const auto titleFrame = m_signOutButton->titleLabel()->convertRect(
        m_signOutButton->titleLabel()->bounds(), m_contentView.get());
    // "or" is placed by the title text, not by the button's edge, and takes its top and height, so
    // both words share a line.
    m_orLabel->setFrame({ titleFrame.minX() - kOrGap - orWidth, titleFrame.minY(), orWidth, titleFrame.size.height });

    content.size.height = m_signOutButton->frame().maxY() + 2;
    // The raise applies only when the screen height equals kRaisedScreenHeight exactly; it is
    // subtracted from the centred position.
    const double raise = platform::Screen::main().bounds().size.height == kRaisedScreenHeight ? kRaise : 0;
    content.origin.y = pixelAligned((bounds().size.height - content.size.height) / 2 - raise);
    m_contentView->setFrame(content);

    const double belowSeparator = m_separatorView->frame().maxY();
    // Centres the spinner in the space below the separator: with the separator ending at 100 and a
    // box 220 high, y is 100 + (220 - 100 - 20) / 2 = 150.
    m_spinnerView->setFrame({ (C - kSpinnerSide) / 2,
        belowSeparator + (content.size.height - belowSeparator - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
}

void RQNetworkConnectionErrorDialogView::show()
{
    auto window = RQWindow::mainAppWindow();
    if (!window)
        return;
    setFrame(window->bounds());
    // The starting state, transparent and at 70 percent size, is set before the view joins the
    // window, so the dialog does not appear at full strength first.
    setAlpha(0);
    m_contentView->setTransform(platform::AffineTransform::scale(0.7, 0.7));
    window->addSubview(sharedAs<platform::View>());
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    platform::Animation::animate(
        kAnimationDuration, platform::Duration::zero(), options,
        [this] {
            m_contentView->setTransform(platform::AffineTransform::identity());
            setAlpha(1);
        },
        [weakTitle = std::weak_ptr<platform::Label>(m_titleLabel)](bool) {
            // The closure holds the title weakly, so a label that has gone by the end of the
            // animation is simply not announced.
            if (auto title = weakTitle.lock())
                platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, title);
        });
}

void RQNetworkConnectionErrorDialogView::dismissWithCompletion(std::function<void()> completion)
{
    // The closures hold the view, so it lives until it has been removed, even when the caller lets
    // go of it at once.
    auto self = sharedAs<RQNetworkConnectionErrorDialogView>();
    platform::Animation::animate(
        kAnimationDuration, [self] { self->setAlpha(0); },
        [self, completion = std::move(completion)](bool) {
            // The qualified name calls the base version directly, past any override. The
            // completion runs after the removal, so it no longer finds the dialog in the window.
            self->platform::View::removeFromSuperview();
            if (completion)
                completion();
        });
}

void RQInstallNetworkConnectionErrorView()
{
    RQNetworkConnectionErrorViewSeam::shared().create = [] { return RQNetworkConnectionErrorDialogView::create(); };
}

} // namespace rider
