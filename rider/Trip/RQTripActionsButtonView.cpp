/*
 * Builds a row from a button between two divider pairs and a clipping container below it that
 * holds the detail. The detail view keeps its full height all the time; opening and closing change
 * only the container's height, which is also the row's one record of being open. A tap first
 * toggles the detail, through the delegate's animation if there is one, and then reports the tap.
 */
#include "rider/Trip/RQTripActionsButtonView.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {

// A black line over a faint white one, each half of `divider` high, full width, starting at `y`.
void addDividerPair(platform::View& into, double y, double width, double divider)
{
    auto dark = platform::View::create({ 0, y, width, divider / 2 });
    dark->setBackgroundColor(platform::Color::black());
    alignFrame(*dark);
    into.addSubview(dark);
    auto light = platform::View::create({ 0, y + divider / 2, width, divider / 2 });
    light->setBackgroundColor(platform::Color::white().withAlpha(0.065));
    alignFrame(*light);
    into.addSubview(light);
}

} // namespace

std::shared_ptr<RQTripActionsButtonView> RQTripActionsButtonView::create(double width)
{
    auto row = std::make_shared<RQTripActionsButtonView>(width);
    row->build();
    return row;
}

RQTripActionsButtonView::RQTripActionsButtonView(double width)
    : platform::View({ 0, 0, width, kButtonHeight })
{
}

RQTripActionsButtonView::~RQTripActionsButtonView() = default;

double RQTripActionsButtonView::dividerHeight()
{
    // At a scale of 2 this gives 1 point, so each half of a divider pair is 0.5 points, one device
    // pixel.
    return 2.0 / platform::Screen::main().scale();
}

void RQTripActionsButtonView::build()
{
    const double w = bounds().width();
    const double d = dividerHeight();
    // The top pair lies just above the row, so that stacked rows share their edges.
    addDividerPair(*this, -d, w, d);

    m_button = RQButton::buttonWithStyle(12);
    m_button->setFrame({ 0, 0, w, kButtonHeight });
    m_button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_button->titleLabel()->setMinimumScaleFactor(0.75);
    m_button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    // Pushes the picture towards the right edge: with a width of 335 the left inset is 299,
    // leaving 36 points for it.
    m_button->setImageEdgeInsets({ 0, w - 36, 0, 0 });
    m_button->addTarget(this, &RQTripActionsButtonView::_buttonTouchUpInside, platform::ControlEvent::TouchUpInside);
    addSubview(m_button);

    addDividerPair(*this, kButtonHeight - d, w, d);

    // Starts 0 high and clips, which hides whatever the owner puts into the detail view.
    m_detailViewContainer = platform::View::create({ 0, kButtonHeight, w, 0 });
    m_detailViewContainer->setClipsToBounds(true);
    addSubview(m_detailViewContainer);
    m_detailView = platform::View::create({ 0, 0, w, 0 });
    m_detailViewContainer->addSubview(m_detailView);
}

double RQTripActionsButtonView::fullHeight() const
{
    // Counts the detail even while it is closed, so an owner can ask for the open height before
    // the animation starts.
    return kButtonHeight + m_detailView->frame().height();
}

void RQTripActionsButtonView::setTitle(std::optional<std::string> title, unsigned state)
{
    m_button->setTitle(std::move(title), state);
}

void RQTripActionsButtonView::setImage(std::shared_ptr<const platform::Image> image, unsigned state)
{
    m_button->setImage(std::move(image), state);
}

bool RQTripActionsButtonView::isDetailOpen() const
{
    return m_detailViewContainer->frame().height() != 0;
}

void RQTripActionsButtonView::_buttonTouchUpInside(platform::Control&)
{
    auto protector = shared_from_this(); // The delegate may rebuild the panel around us.
    // An empty detail is left alone, yet the tap is still reported below. Toggling comes before
    // the report, so a delegate that has run the step can tell from isDetailOpen() whether this
    // tap opened or closed the row.
    if (!m_detailView->subviews().empty()) {
        if (!isDetailOpen())
            _openDetailView();
        else
            closeDetailView();
    }
    if (auto d = delegate())
        d->tripActionsButtonViewButtonTouchUpInside(*this);
}

void RQTripActionsButtonView::_openDetailView()
{
    if (isDetailOpen())
        return;
    // The step holds the two views themselves and not the row, so it stays valid however long the
    // delegate keeps it.
    auto step = [container = m_detailViewContainer, detail = m_detailView] {
        setHeight(*container, height(*detail));
    };
    if (auto d = delegate())
        d->tripActionsButtonViewWillAnimateOpen(*this, step);
    else
        step();
}

void RQTripActionsButtonView::closeDetailView()
{
    // Lets an owner close its rows without asking first which one is open.
    if (!isDetailOpen())
        return;
    auto step = [container = m_detailViewContainer] { setHeight(*container, 0); };
    if (auto d = delegate())
        d->tripActionsButtonViewWillAnimateClosed(*this, step);
    else
        step();
}

} // namespace rider
