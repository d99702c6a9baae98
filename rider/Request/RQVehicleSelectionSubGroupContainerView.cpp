/*
 * Shows the products of one group as a row of buttons that scrolls sideways when they do not fit.
 * Setting a group rebuilds the buttons, lays them out and then marks the selected product, in that
 * order, because selecting needs the finished frames. Button i stands for product i of the group,
 * and taps, selection and availability all rely on that match. A tap selects its product and then
 * sends ValueChanged, while a selection made by a caller sends no event. The faders at both ends
 * follow the scroll position, and a nearby-vehicle notification restyles the buttons.
 */
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQScrollView.h"
#include "rider/UI/ViewAdditions.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr unsigned kAvailableButtonStyle = 4;
constexpr unsigned kUnavailableButtonStyle = 5;
constexpr double kBorderHeight = 0.5;
// Used before the first button, between buttons and after the last one.
constexpr double kButtonGap = 6;
constexpr double kButtonY = 6.5;
constexpr double kSubGroupButtonHeight = 30;
constexpr double kWideButtonWidth = 115;
constexpr double kFaderWidth = 20;
// A selected button is scrolled into view with this much of its neighbours showing.
constexpr double kSelectionMargin = 42;

// Makes a strip that blends the row's edge into the background, with the gradient running from
// left to right. It starts invisible, as updateFaders decides how much of it shows, and takes no
// touches, so the buttons beneath stay tappable.
std::shared_ptr<platform::View> makeFader(const platform::Rect& frame, platform::Color from, platform::Color to)
{
    auto fader = platform::View::create(frame);
    fader->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    fader->setAlpha(0);
    fader->setUserInteractionEnabled(false);
    auto gradient = platform::GradientLayer::create();
    gradient->setFrame({ 0, 0, frame.size.width, frame.size.height });
    gradient->setColors({ from, to });
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    fader->layer()->addSublayer(gradient);
    return fader;
}

} // namespace

std::shared_ptr<RQVehicleSelectionSubGroupContainerView> RQVehicleSelectionSubGroupContainerView::create(const platform::Rect& frame)
{
    auto row = std::make_shared<RQVehicleSelectionSubGroupContainerView>(Passkey {}, frame);
    // build takes shared and weak pointers to the row, so it has to wait until make_shared has
    // returned.
    row->build();
    return row;
}

RQVehicleSelectionSubGroupContainerView::RQVehicleSelectionSubGroupContainerView(Passkey, const platform::Rect& frame)
{
    setFrame(frame);
}

RQVehicleSelectionSubGroupContainerView::~RQVehicleSelectionSubGroupContainerView() = default;

void RQVehicleSelectionSubGroupContainerView::build()
{
    const auto b = bounds();
    setBackgroundColor(RQColor::tavoGrey20());

    m_scrollView = std::make_shared<RQScrollView>(b);
    m_scrollView->setBackgroundColor(RQColor::tavoGrey20());
    m_scrollView->setBounces(false);
    m_scrollView->setAlwaysBounceHorizontal(false);
    m_scrollView->setAlwaysBounceVertical(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(std::static_pointer_cast<RQVehicleSelectionSubGroupContainerView>(shared_from_this()));
    addSubview(m_scrollView);

    // The borders are created without a frame and get theirs in layoutSubviews, which the
    // setNeedsLayout at the end of this method asks for.
    m_topBorder = platform::View::create();
    m_topBorder->setBackgroundColor(RQColor::tavoGrey80());
    addSubview(m_topBorder);
    m_bottomBorder = platform::View::create();
    m_bottomBorder->setBackgroundColor(RQColor::tavoGrey80());
    addSubview(m_bottomBorder);

    const auto transparent = platform::Color::white(1, 0);
    // Added after the scroll view so that the faders lie over the buttons. Their opaque side faces
    // outwards on both ends.
    m_leftButtonFader = makeFader({ 0, 6, kFaderWidth, 32 }, RQColor::tavoGrey20(), transparent);
    addSubview(m_leftButtonFader);
    m_rightButtonFader = makeFader({ b.size.width - kFaderWidth, 6, kFaderWidth, 32 }, transparent, RQColor::tavoGrey20());
    addSubview(m_rightButtonFader);

    // Held weakly, so that the registered observer does not keep the row alive.
    m_nearbyVehiclesObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kNearbyVehicleViewNotification, nullptr, [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = std::static_pointer_cast<RQVehicleSelectionSubGroupContainerView>(weak.lock()))
                self->updateVehicleViewAvailability();
        });
    setNeedsLayout();
}

void RQVehicleSelectionSubGroupContainerView::setVehicleViewGroup(std::shared_ptr<RQVehicleViewGroup> group)
{
    // The first product is the default choice, and null stands for a missing or empty group. It is
    // read before the group is moved from in the next line.
    auto first = group && !group->vehicleViews().empty() ? group->vehicleViews().front() : nullptr;
    setVehicleViewGroup(std::move(group), std::move(first), false);
}

void RQVehicleSelectionSubGroupContainerView::setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider> vehicleView)
{
    setSelectedVehicleView(std::move(vehicleView), false);
}

void RQVehicleSelectionSubGroupContainerView::setVehicleViewGroup(
    std::shared_ptr<RQVehicleViewGroup> group, std::shared_ptr<RQVehicleViewRider> selected, bool animated)
{
    m_vehicleViewGroup = std::move(group);
    // Has to come before the selection, which looks up the product's index in the new group and
    // scrolls to the frame of the new button.
    updateButtons(animated);
    setSelectedVehicleView(std::move(selected), animated);
}

// Replaces all buttons: the old ones fade out and are removed when that ends, while the new ones
// are added transparent, laid out and faded in.
void RQVehicleSelectionSubGroupContainerView::updateButtons(bool animated)
{
    // The old buttons leave the list at once but stay in the scroll view while they fade. From
    // here on layout and taps deal with the new list alone.
    auto oldButtons = std::move(m_vehicleViewButtons);
    m_vehicleViewButtons.clear();
    const std::size_t count = m_vehicleViewGroup ? m_vehicleViewGroup->vehicleViews().size() : 0;
    const bool shrank = count < oldButtons.size();

    rider::animate(animated, defaultAnimationSpeed(),
        [&] {
            for (const auto& button : oldButtons)
                button->setAlpha(0);
            // A shorter row may no longer overflow, so the faders are hidden right away;
            // updateFaders sets their proper strength once the new buttons are in.
            if (shrank) {
                m_leftButtonFader->setAlpha(0);
                m_rightButtonFader->setAlpha(0);
            }
        },
        // Weakly: the fading buttons' layers hold this completion.
        [fading = std::vector<std::weak_ptr<RQButton>>(oldButtons.begin(), oldButtons.end())](bool) {
            for (const auto& weak : fading) {
                if (auto button = weak.lock())
                    button->removeFromSuperview();
            }
        });

    for (std::size_t i = 0; i < count; ++i) {
        const auto& vehicleView = m_vehicleViewGroup->vehicleViews()[i];
        auto button = RQButton::buttonWithStyle(kAvailableButtonStyle);
        button->setTitle(vehicleView->shortDescription(), platform::ControlState::Normal);
        button->addTarget(this, &RQVehicleSelectionSubGroupContainerView::vehicleViewButtonTapped,
            platform::ControlEvent::TouchUpInside);
        // The icon is black on a normal button and white on a selected one. Selected with
        // Highlighted is set as well, so that the icon stays white while a selected button is
        // pressed.
        if (vehicleView->isSurging()) {
            auto icon = platform::Image::named("surge_icon_black");
            auto white = icon ? imageWithTintColor(*icon, platform::Color::white(1)) : nullptr;
            button->setImage(icon, platform::ControlState::Normal);
            button->setImage(white, platform::ControlState::Selected);
            button->setImage(white, platform::ControlState::Selected | platform::ControlState::Highlighted);
        }
        button->setImageEdgeInsets({ 0, 0, 0, 10 });
        button->setAccessibilityIdentifier("vehicle sub-group button for car type with id "
            + RQVehicleViewGroup::identifierText(vehicleView->identifier()));
        button->setAlpha(0);
        m_scrollView->addSubview(button);
        m_vehicleViewButtons.push_back(std::move(button));
    }
    // Forces the layout now, because setSelectedVehicleView reads the button frames right after
    // this method and would otherwise scroll to an empty one.
    setNeedsLayout();
    layoutIfNeeded();
    // Up to two buttons are sized to fit the row, so a touch can press them at once. From three on
    // the row may scroll, and a touch may be the start of a drag.
    m_scrollView->setDelaysContentTouches(m_vehicleViewButtons.size() >= 3);

    rider::animate(animated, defaultAnimationSpeed(),
        [&] {
            for (const auto& button : m_vehicleViewButtons)
                button->setAlpha(1);
        },
        [weak = weak_from_this()](bool) {
            if (auto self = std::static_pointer_cast<RQVehicleSelectionSubGroupContainerView>(weak.lock()))
                self->updateFaders();
        });
}

// Clears every button first, so at most one is selected. A null product, or one that is not in the
// group, leaves none selected and scrolls back to the start.
void RQVehicleSelectionSubGroupContainerView::setSelectedVehicleView(std::shared_ptr<RQVehicleViewRider> vehicleView, bool animated)
{
    m_selectedVehicleView = std::move(vehicleView);
    for (const auto& button : m_vehicleViewButtons)
        button->setSelected(false);
    std::optional<std::size_t> index;
    if (m_vehicleViewGroup && m_selectedVehicleView) {
        const auto& views = m_vehicleViewGroup->vehicleViews();
        // Compares pointers, so the product must be the very object held by the current group;
        // another object with the same identifier is not found.
        auto it = std::find(views.begin(), views.end(), m_selectedVehicleView);
        if (it != views.end())
            index = static_cast<std::size_t>(it - views.begin());
    }
    const auto animation = animated ? platform::Animated::Yes : platform::Animated::No;
    if (index && *index < m_vehicleViewButtons.size()) {
        const auto& button = m_vehicleViewButtons[*index];
        button->setSelected(true);
        auto frame = button->frame();
        // Widens the target on both sides: the third button of a row of four starts at 248 and is
        // 115 wide, so the area from 206 to 405 is brought into view.
        m_scrollView->scrollRectToVisible(
            { frame.origin.x - kSelectionMargin, frame.origin.y, frame.size.width + 2 * kSelectionMargin, frame.size.height },
            animation);
    } else {
        m_scrollView->setContentOffset({ 0, 0 }, animation);
    }
}

platform::Size RQVehicleSelectionSubGroupContainerView::intrinsicContentSize() const
{
    // The height is fixed and the width is left to whoever lays out the row.
    return { platform::kNoIntrinsicMetric, kHeight };
}

void RQVehicleSelectionSubGroupContainerView::layoutSubviews()
{
    Control::layoutSubviews();
    const auto b = bounds();
    m_topBorder->setFrame({ 0, 0, b.size.width, kBorderHeight });
    m_bottomBorder->setFrame({ 0, b.size.height - kBorderHeight, b.size.width, kBorderHeight });
    m_scrollView->setFrame(b);

    const std::size_t products = m_vehicleViewGroup ? m_vehicleViewGroup->vehicleViews().size() : 0;
    // One or two products get half the row each, less three gaps: in a row 375 wide that is
    // floor(357 / 2) = 178, and two buttons end at 374 with their gap, so nothing scrolls. From
    // three on the width is 115, and four buttons need 6 + 4 * 121 = 490.
    const double width = products < 3 ? std::floor((b.size.width - 3 * kButtonGap) / 2) : kWideButtonWidth;
    double x = kButtonGap;
    for (const auto& button : m_vehicleViewButtons) {
        button->setFrame({ x, kButtonY, width, kSubGroupButtonHeight });
        x += width + kButtonGap;
    }
    m_scrollView->setContentSize({ x, m_scrollView->frame().size.height });
}

void RQVehicleSelectionSubGroupContainerView::scrollViewDidScroll(platform::ScrollView&)
{
    updateFaders();
}

void RQVehicleSelectionSubGroupContainerView::vehicleViewButtonTapped(platform::Control& sender)
{
    if (!m_vehicleViewGroup)
        return;
    // A button that is still fading out can send a tap although it has left the list. It is not
    // found here and the tap is ignored.
    auto it = std::find_if(m_vehicleViewButtons.begin(), m_vehicleViewButtons.end(),
        [&](const auto& button) { return button.get() == &sender; });
    const auto index = static_cast<std::size_t>(it - m_vehicleViewButtons.begin());
    if (it == m_vehicleViewButtons.end() || index >= m_vehicleViewGroup->vehicleViews().size())
        return;
    // A ValueChanged handler may drop the last outside reference to the row.
    auto protector = shared_from_this();
    // Selected before the event is sent, so that a handler reads the new product.
    setSelectedVehicleView(m_vehicleViewGroup->vehicleViews()[index], true);
    sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

// Reads what the group already knows about nearby vehicles and passes no new ones to it, so the
// result is as recent as the group's last update.
void RQVehicleSelectionSubGroupContainerView::updateVehicleViewAvailability()
{
    if (!m_vehicleViewGroup)
        return;
    const auto& views = m_vehicleViewGroup->vehicleViews();
    for (std::size_t i = 0; i < views.size() && i < m_vehicleViewButtons.size(); ++i) {
        // A product without an identifier counts as unavailable.
        const bool available = views[i]->identifier() && m_vehicleViewGroup->isVehicleViewAvailable(*views[i]->identifier());
        m_vehicleViewButtons[i]->setStyle(available ? kAvailableButtonStyle : kUnavailableButtonStyle);
    }
}

void RQVehicleSelectionSubGroupContainerView::updateFaders()
{
    const double offset = m_scrollView->contentOffset().x;
    // The width still hidden on the right. It goes below zero when the content is narrower than
    // the row, which the clamp turns into 0.
    const double hidden = m_scrollView->contentSize().width - (offset + m_scrollView->frame().size.width);
    // Each fader gains strength over the first 20 points hidden on its side: an offset of 5 gives
    // 0.25, and 20 or more gives 1.
    m_leftButtonFader->setAlpha(std::clamp(offset / kFaderWidth, 0.0, 1.0));
    m_rightButtonFader->setAlpha(std::clamp(hidden / kFaderWidth, 0.0, 1.0));
}

} // namespace rider
