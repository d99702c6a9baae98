/*
 * Shows one message as a card built from web views that were loaded and measured beforehand, and
 * turns touches on it into delegate calls, page moves and new screens. createView stacks shadow,
 * closing background, card and header button; the first module is the header, the others are piled
 * up from the bottom, those with several pages in a paging strip. Drags on a page go through
 * panned() to the delegate, and touched links through webViewShouldStartLoad to runAction. Both
 * share m_currentGesture, which keeps a drag from counting as a tap. A screen opened by a link
 * keeps the card alive through a list until that screen is closed.
 */
#include "rider/Messages/RQMessageView.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Messages/RQHttpServiceClient.h"
#include "rider/Messages/RQMessageModalWebViewController.h"
#include "rider/Messages/RQMessageModulePages.h"
#include "rider/Messages/RQMessageViewSeam.h"
#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQModalAddWalletViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPageControlView.h"
#include "rider/UI/RQStatusBarController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace rider {

namespace {

constexpr unsigned kRQMessageViewPlainButtonStyle = 8;

// The header button remembers how many fingers the tap that ended on it had, for the drawer's
// two-finger shortcut.
class RQMessageHeaderButton final : public RQButton {
public:
    std::size_t lastTouchCount() const { return m_lastTouchCount; }
    void endTracking(const platform::Touch* touch, const platform::Event* event) override
    {
        // Stored before the base class ends the tracking, so that an action sent from there
        // already reads the new count. Without an event the tap counts as one finger.
        m_lastTouchCount = event ? event->allTouches().size() : 1;
        RQButton::endTracking(touch, event);
    }

private:
    std::size_t m_lastTouchCount { 1 };
};
constexpr double kRQMessageViewCloseButtonSize = 30;
constexpr double kRQMessageViewPageControlHeight = 36;

double screenScale()
{
    return platform::Screen::main().scale();
}

// The plus (or, turned 45 degrees, the cross) of an open/close control.
class RQMessageOpenCloseGlyph final : public platform::View {
public:
    RQMessageOpenCloseGlyph(const platform::Rect& frame, platform::Color color)
        : platform::View(frame)
        , m_color(color)
    {
        setUserInteractionEnabled(false);
        setBackgroundColor(platform::Color::clear());
    }
    void draw(platform::Context& context, const platform::Rect&) override
    {
        const auto b = bounds();
        // Thickness and side go together so that the bars start on whole pixels: 7.5 less 1.5,
        // halved, is 3 points (6 pixels at scale 2), and 8 less 2, halved, is also 3.
        const double thickness = screenScale() == 2 ? 1.5 : 2;
        context.fillRect(platform::Rect(0, (b.height() - thickness) / 2, b.width(), thickness), m_color);
        context.fillRect(platform::Rect((b.width() - thickness) / 2, 0, thickness, b.height()), m_color);
    }

private:
    platform::Color m_color;
};

// The screens a card opens (the browser, the add-card and fare split screens) tell the card when
// they close, and the card holds no screen and is held by them only weakly; the request screen lets
// its card go once something covers it. So a card stays here for as long as a screen it opened is
// up, to answer that screen's close and cancel.
using KeptCards = std::vector<std::pair<std::weak_ptr<platform::ViewController>, std::shared_ptr<RQMessageView>>>;

KeptCards& cardsKeptForTheirScreens()
{
    static KeptCards kept;
    // Pruned at each access, so a screen that went away without reporting a close holds its card
    // no longer than until the next use of the list.
    std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
    return kept;
}

void dismissAndLetGo(RQModalViewController& modal)
{
    auto& kept = cardsKeptForTheirScreens();
    // Out of the list before the dismissal, which may release the last owner of the card.
    auto card = std::ranges::find_if(kept, [&](const auto& entry) { return entry.first.lock().get() == &modal; });
    // Declared outside the block so that the card outlives the dismissal. It is released on
    // return, which may destroy the card that called, so a caller must not touch its members
    // afterwards.
    std::shared_ptr<RQMessageView> keptCard;
    if (card != kept.end()) {
        keptCard = std::move(card->second);
        kept.erase(card);
    }
    if (auto presenting = modal.presentingViewController())
        presenting->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace

std::shared_ptr<RQMessageView> RQMessageView::create(const platform::Rect& frame, const std::shared_ptr<RQMessage>& message)
{
    return std::make_shared<RQMessageView>(frame, message);
}

// A null message is replaced by an empty one, so the other methods use m_message without a check.
RQMessageView::RQMessageView(const platform::Rect& frame, const std::shared_ptr<RQMessage>& message)
    : platform::View(frame)
    , m_message(message ? message : std::make_shared<RQMessage>())
{
    // Taken over only as a positive number, and cut to a whole one: 8.9 gives 8. Text, 0 or a
    // negative value leaves the field at its initial value.
    if (const auto& id = m_message->vehicleViewID(); id && id->is_number() && id->get<double>() > 0)
        m_vehicleViewID = static_cast<std::uint64_t>(id->get<double>());
}

RQMessageView::~RQMessageView()
{
    // Late loads of the pages report to nobody.
    for (const auto& module : m_message->modules())
        for (const auto& [page, view] : module->webViewDictionary())
            if (auto web = std::dynamic_pointer_cast<platform::WebView>(view); web && web->delegate().get() == this)
                web->setDelegate({});
}

// Works before and after createView: the flag is kept for a button not yet made, and applied at
// once to one that exists.
void RQMessageView::setHideHeaderButton(bool hide)
{
    m_hideHeaderButton = hide;
    if (m_headerButton)
        m_headerButton->setHidden(hide);
}

// Needs the message's pages loaded and measured, since the heights of the modules place
// everything, and the card owned by a shared_ptr, since sharedAs hands it out as a delegate. It is
// meant for one call: nothing here takes down the views of an earlier one.
void RQMessageView::createView()
{
    const auto W = bounds().width();
    const auto H = bounds().height();
    const auto w = static_cast<double>(RQMessage::width());
    const auto p = static_cast<double>(RQMessage::verticalPadding());
    setBackgroundColor(platform::Color::clear());
    setAccessibilityIdentifier("RQMessageView");

    // The shadow has a layer of its own because the card's container clips to its rounded corners,
    // which would cut off a shadow drawn outside them.
    m_shadowLayer = platform::Layer::create();
    m_shadowLayer->setFrame(bounds());
    m_shadowLayer->setShadowColor(platform::Color::black());
    m_shadowLayer->setShadowOpacity(0.75);
    m_shadowLayer->setShadowRadius(5);
    m_shadowLayer->setShadowOffset(platform::Size { 0, 2.5 });
    // The path follows the card and not the whole view. In a view of 320 by 480 with a card width
    // of 280, and were p 10, it would be 280 by 470 at (20, 5), the same rectangle as the
    // container.
    m_shadowLayer->setShadowPath(platform::Path::rect(platform::Rect((W - w) / 2, p / 2, w, H - p)));
    m_shadowLayer->setHidden(!m_message->showNativeShadow());
    layer()->addSublayer(m_shadowLayer);

    // A touch beside the card closes it.
    auto background = RQButton::buttonWithStyle(kRQMessageViewPlainButtonStyle);
    background->setFrame(bounds());
    background->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    background->setIsAccessibilityElement(false);
    background->addTarget(this, [](RQMessageView& view, platform::Control&) { view.closeTapped(); },
        platform::ControlEvent::TouchUpInside);
    // Added before the container, so it lies beneath it and gets the touches that fall beside the
    // card.
    addSubview(background);

    auto container = platform::View::create(platform::Rect((W - w) / 2, 5, w, H - 10));
    container->layer()->setCornerRadius(3);
    container->setClipsToBounds(true);
    container->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(container);

    if (!m_hideHeader)
        layOutHeader(*container);

    // Room for the header is kept only when the message shows it above its details; otherwise the
    // body starts at the container's top edge.
    const double h0 = m_message->showHeaderOnDetailsView() ? static_cast<double>(m_message->heightForModuleAtIndex(0)) : 0;
    // The height is held at 0 or more, for a header taller than the container.
    m_nonheaderContainerView = platform::View::create(platform::Rect(0, h0, w, std::max(0.0, container->bounds().height() - h0)));
    m_nonheaderContainerView->setClipsToBounds(true);
    m_nonheaderContainerView->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    container->addSubview(m_nonheaderContainerView);
    // The lower edge is given in the body's own coordinates, hence less h0.
    layOutModules(*m_nonheaderContainerView, H - h0 - p);

    // A card without a header gets neither the header button nor the divider, so nothing that
    // follows may be needed by such a card.
    if (m_hideHeader)
        return;
    auto headerButton = RQButton::buttonWithStyle<RQMessageHeaderButton>(kRQMessageViewPlainButtonStyle);
    m_headerButton = headerButton;
    // As large as the whole view and added after the container, so while it is shown it takes the
    // touches meant for the background, the pages and the close buttons. setHideHeaderButton(true)
    // uncovers them.
    m_headerButton->setFrame(bounds());
    m_headerButton->setMultipleTouchEnabled(true);
    m_headerButton->setHidden(m_hideHeaderButton);
    m_headerButton->setAccessibilityLabel(localized("open_message"));
    // Makes a handler out of a delegate method. The delegate is looked up at each event, so one
    // that was set later, or is gone by then, is handled.
    const auto report = [](void (RQMessagesViewDelegate::*operation)(platform::View&)) {
        return [operation](RQMessageView& view, platform::Control&) {
            if (auto d = view.delegate())
                ((*d).*operation)(view);
        };
    };
    m_headerButton->addTarget(this, report(&RQMessagesViewDelegate::headerButtonTouchDownForMessageView),
        platform::ControlEvent::TouchDown);
    m_headerButton->addTarget(this, report(&RQMessagesViewDelegate::headerButtonTouchDragOutsideForMessageView),
        platform::ControlEvent::TouchDragOutside);
    m_headerButton->addTarget(this, report(&RQMessagesViewDelegate::headerButtonTouchDragInsideForMessageView),
        platform::ControlEvent::TouchDragInside);
    // Held weakly because the button stores this action: a strong pointer to itself would keep it
    // alive for good.
    std::weak_ptr<RQMessageHeaderButton> weakHeaderButton = headerButton;
    m_headerButton->addTarget(this, [weakHeaderButton](RQMessageView& view, platform::Control&) {
            const auto button = weakHeaderButton.lock();
            if (auto d = view.delegate())
                d->headerButtonTouchUpInsideForMessageView(view, button ? button->lastTouchCount() : 1);
        },
        platform::ControlEvent::TouchUpInside);
    addSubview(m_headerButton);

    const double dividerY = m_headerView ? m_headerView->frame().maxY() : 0;
    // One pixel high on screen, which is 0.5 points at scale 2. It lies at the lower edge of the
    // header's page, or at the top when there is none.
    auto divider = platform::View::create(platform::Rect(0, dividerY, w, 1 / screenScale()));
    divider->setBackgroundColor(m_message->headerDividerColor());
    container->addSubview(divider);
}

// Only page 0 of the first module serves as the header. Without modules, or without a web view for
// that page, the header view stays unset and createView falls back to 0 for the divider.
void RQMessageView::layOutHeader(platform::View& container)
{
    if (m_message->modules().empty())
        return;
    const auto& header = m_message->modules().front();
    if (auto web = RQMessageModulePages::webviewForPage(*header, 0)) {
        web->setHidden(false);
        // Measuring has cleared the delegate; from here on the card itself answers for the page's
        // links.
        web->setDelegate(std::weak_ptr<platform::WebViewDelegate>(sharedAs<RQMessageView>()));
        auto frame = web->frame();
        // Only the origin changes: the size is the one found when the page was measured.
        frame.origin = platform::Point { 0, 0 };
        web->setFrame(frame);
        web->layer()->setZPosition(1);
        // The page must not scroll by itself, so that a drag on it belongs to the pan that moves
        // the card.
        web->scrollView()->setScrollEnabled(false);
        web->addGestureRecognizer(makePan());
        container.addSubview(web);
        m_headerView = web;
    }
    if (header->showNativeOpenCloseButton()) {
        const double top = m_headerView ? m_headerView->frame().y() : 0;
        // A plain plus, remembered as the header's glyph so that turnHeaderGlyph can turn it
        // later.
        addOpenCloseGlyph(container, container.bounds().width() - header->nativeOpenCloseButtonRightMargin(),
            top + header->nativeOpenCloseButtonTopMargin(), header->nativeOpenCloseButtonColor(), false, true);
        addCloseButton(container);
    }
}

// Stacks the modules upwards from `bottom`. With a bottom of 400 and heights of 100 for module 1
// and 50 for module 2, module 2 goes to y 350 and module 1 to y 250. What does not fit runs out at
// the top, where the body clips it.
void RQMessageView::layOutModules(platform::View& body, double bottom)
{
    const auto& modules = m_message->modules();
    const double width = body.bounds().width();
    const double p = static_cast<double>(RQMessage::verticalPadding());
    // The glyphs of all modules take the header's right margin, so that they stand in one column
    // with its own.
    const double firstRightMargin = modules.empty() ? 0 : modules.front()->nativeOpenCloseButtonRightMargin();
    // Runs from the last module down to 1, leaving out the header at 0. Three modules give 2 and
    // 1; one or none gives no pass at all.
    for (std::size_t index = modules.size(); index-- > 1;) {
        const auto& module = modules[index];
        const double height = static_cast<double>(module->height());
        const double y = bottom - height;
        bottom = y;
        const std::size_t pages = module->content() ? module->content()->size() : 0;
        // A module without a page still takes up its height in the stack, though nothing is shown
        // there.
        if (pages < 2) {
            if (auto web = RQMessageModulePages::webviewForPage(*module, 0)) {
                web->setHidden(false);
                web->setDelegate(std::weak_ptr<platform::WebViewDelegate>(sharedAs<RQMessageView>()));
                web->setFrame(platform::Rect(0, y, width, height));
                // The free space grows above the page, so it keeps its distance from the bottom
                // when the body is resized.
                web->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
                web->scrollView()->setScrollEnabled(false);
                web->addGestureRecognizer(makePan());
                body.addSubview(web);
            }
        } else {
            auto strip = platform::ScrollView::create(platform::Rect(0, y, width, height));
            // The module's index, which scrollViewDidScroll reports to the analytics.
            strip->setTag(static_cast<int>(index));
            strip->setPagingEnabled(true);
            strip->setBounces(false);
            strip->setShowsHorizontalScrollIndicator(false);
            strip->setShowsVerticalScrollIndicator(false);
            strip->setDelegate(std::weak_ptr<platform::ScrollViewDelegate>(sharedAs<RQMessageView>()));
            strip->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
            double right = 0;
            for (std::size_t page = 0; page < pages; ++page) {
                auto web = RQMessageModulePages::webviewForPage(*module, page);
                // A page without a web view leaves its place empty; the pages after it keep their
                // positions, as these come from the page number.
                if (!web)
                    continue;
                web->setHidden(false);
                web->setDelegate(std::weak_ptr<platform::WebViewDelegate>(sharedAs<RQMessageView>()));
                // Pages of a strip get no pan, so a drag on them is left to the strip. carriesPan
                // is therefore false for them, and their links run whatever the last gesture was.
                web->setFrame(platform::Rect(width * static_cast<double>(page), 0, width, height));
                web->scrollView()->setScrollEnabled(false);
                strip->addSubview(web);
                right = web->frame().maxX();
            }
            strip->setContentSize(platform::Size { right, height });
            // This setting concerns the rider's swipe; movePages and showPage set the offset
            // without looking at it.
            strip->setScrollEnabled(!module->disableSwipeGesture());
            body.addSubview(strip);
            // This map also marks the strip as the card's own, which movePages checks before it
            // moves one.
            m_pagingViews[index] = strip;
            if (module->showPageControlIndicator()) {
                // The dots end half a padding above the strip's lower edge. With that edge at 400,
                // and were p 10, they would reach from 359 to 395.
                auto dots = std::make_shared<RQPageControlView>(
                    platform::Rect(0, strip->frame().maxY() - p / 2 - kRQMessageViewPageControlHeight, width,
                        kRQMessageViewPageControlHeight));
                dots->setNumberOfPages(pages);
                dots->setDotRadius(3.5F);
                dots->setDotSpacing(9);
                const auto tint = module->pageControlIndicatorCurrentPageTintColor();
                // Kept beside the dots because scrollViewDidScroll mixes the highlighted dot's
                // strength from this colour and alpha while the strip moves.
                m_pageControlIndicatorColor = tint;
                m_pageControlIndicatorNonselectedAlpha = module->pageControlIndicatorTintColorAlpha();
                dots->setHighlightedColor(tint);
                dots->setDefaultColor(tint.withAlpha(module->pageControlIndicatorTintColorAlpha()));
                dots->setAccessibilityIdentifier("message page control");
                auto tap = platform::TapGestureRecognizer::create();
                tap->addTarget(this, &RQMessageView::pageControlTapped);
                dots->addGestureRecognizer(tap);
                // Carries the module's index, by which pageControlTapped finds the strip again.
                dots->setTag(static_cast<int>(index));
                body.addSubview(dots);
                // Keyed by the strip's address, which stays valid because m_pagingViews owns the
                // strip.
                m_pageControlDictionary[strip.get()] = dots;
            }
        }
        if (module->showNativeOpenCloseButton()) {
            addOpenCloseGlyph(body, width - firstRightMargin, y + module->nativeOpenCloseButtonTopMargin(),
                module->nativeOpenCloseButtonColor(), true, false);
            addCloseButton(body);
        }
    }
}

// The point (x, y) is a reference from the margins and not the glyph's corner. The right edge ends
// 10 points left of x at either size: for x 280 the glyph spans 262.5 to 270 at scale 2, and 262
// to 270 otherwise.
void RQMessageView::addOpenCloseGlyph(
    platform::View& container, double x, double y, const platform::Color& color, bool cross, bool header)
{
    const bool retina = screenScale() == 2;
    const double side = retina ? 7.5 : 8;
    const platform::Rect frame(x - (retina ? 17.5 : 18), y + (retina ? 11.5 : 11), side, side);
    auto glyph = std::make_shared<RQMessageOpenCloseGlyph>(frame, color);
    glyph->layer()->setZPosition(1);
    // An eighth of a full turn makes the plus a cross.
    if (cross)
        glyph->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 4));
    container.addSubview(glyph);
    if (header)
        m_headerNativeOpenCloseView = glyph;
}

// The glyph takes no touches and is smaller than a fingertip, so this button of 30 by 30 points in
// the container's upper right corner does the closing. It stands above the glyph and the header's
// page, whose z position is 1.
void RQMessageView::addCloseButton(platform::View& container)
{
    auto button = RQButton::buttonWithStyle(kRQMessageViewPlainButtonStyle);
    button->setFrame(platform::Rect(container.bounds().width() - kRQMessageViewCloseButtonSize, 0,
        kRQMessageViewCloseButtonSize, kRQMessageViewCloseButtonSize));
    button->layer()->setZPosition(2);
    button->setAccessibilityLabel(localized("close"));
    button->setAccessibilityIdentifier("message close button");
    button->addTarget(this, [](RQMessageView& view, platform::Control&) { view.closeTapped(); },
        platform::ControlEvent::TouchUpInside);
    container.addSubview(button);
}

void RQMessageView::changeHeaderNativeOpenCloseViewToClose()
{
    turnHeaderGlyph("close");
}

void RQMessageView::changeHeaderNativeOpenCloseViewToOpen()
{
    turnHeaderGlyph("open_message");
}

// Opening and closing both add 45 degrees, which works because the plus looks the same after 90:
// from 0 it becomes a cross at 45 and a plus again at 90. The two public calls must therefore
// alternate; the same one twice in a row would show the wrong sign.
void RQMessageView::turnHeaderGlyph(const char* buttonLabel)
{
    m_headerGlyphAngle += std::numbers::pi / 4;
    // The transform is set whole and not added to the last one, so the angle is summed up in the
    // field.
    if (m_headerNativeOpenCloseView)
        m_headerNativeOpenCloseView->setTransform(platform::AffineTransform::rotation(m_headerGlyphAngle));
    if (m_headerButton)
        m_headerButton->setAccessibilityLabel(localized(buttonLabel));
}

std::shared_ptr<platform::ScrollView> RQMessageView::pagingViewForModule(std::size_t module) const
{
    const auto found = m_pagingViews.find(module);
    return found == m_pagingViews.end() ? nullptr : found->second;
}

// Null both for a module without a strip and for a strip without dots.
std::shared_ptr<RQPageControlView> RQMessageView::pageControlForModule(std::size_t module) const
{
    const auto strip = pagingViewForModule(module);
    const auto found = strip ? m_pageControlDictionary.find(strip.get()) : m_pageControlDictionary.end();
    return found == m_pageControlDictionary.end() ? nullptr : found->second;
}

// Each page gets a recognizer of its own, since carriesPan tells pages apart by the view a
// recognizer sits on. The card is its delegate too, so that it hears of a touch before any drag
// begins.
std::shared_ptr<platform::PanGestureRecognizer> RQMessageView::makePan()
{
    auto pan = platform::PanGestureRecognizer::create();
    pan->setMaximumNumberOfTouches(1);
    pan->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(sharedAs<RQMessageView>()));
    pan->addTarget(this, &RQMessageView::panned);
    m_pans.push_back(pan);
    return pan;
}

bool RQMessageView::carriesPan(const platform::View& view) const
{
    return std::ranges::any_of(m_pans, [&](const auto& pan) { return pan->view().get() == &view; });
}

bool RQMessageView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&)
{
    // The gesture runs through three values: 1 once a finger is down, 2 once the pan reports, 0
    // after it ends or is cancelled. A link on a page with a pan runs only at 1.
    m_currentGesture = 1;
    return true;
}

void RQMessageView::panned(platform::GestureRecognizer& recognizer)
{
    // The cast holds because makePan is the one place that registers this method.
    auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    if (m_currentGesture == 1)
        m_currentGesture = 2;
    auto d = delegate();
    using State = platform::GestureRecognizerState;
    switch (pan.state()) {
    case State::Began:
        if (d)
            d->messageViewPanDidBegin(*this);
        break;
    case State::Changed:
        // Measured in the card's coordinates and counted from the start of the drag, not from the
        // last report.
        if (d)
            d->messageViewPanDidMove(*this, pan.translationInView(this).y);
        break;
    case State::Ended:
        m_currentGesture = 0;
        // The speed goes out without its sign; the direction of the drag is to be read from the
        // translation.
        if (d)
            d->messageViewPanDidEnd(*this, pan.translationInView(this).y, std::abs(pan.velocityInView(this).y));
        break;
    case State::Cancelled:
        m_currentGesture = 0;
        if (d)
            d->messageViewPanDidCancel(*this);
        break;
    default:
        break;
    }
}

void RQMessageView::scrollViewDidScroll(platform::ScrollView& strip)
{
    const double x = strip.contentOffset().x;
    const double s = strip.bounds().width();
    // A strip without width would lead to a division by zero below.
    if (s <= 0)
        return;
    // The place within the page, from -0.5 at its start to just under 0.5, so g is 1 on a page and
    // 0 halfway between two. For a width of 280, an offset of 350 gives f -0.25 and g 0.5, and 420
    // gives 0 for both.
    const double f = (x - s / 2 - s * std::floor(x / s)) / s;
    const double g = 2 * std::abs(f);
    std::int64_t page = 0;
    const auto found = m_pageControlDictionary.find(&strip);
    if (found != m_pageControlDictionary.end()) {
        const auto& dots = found->second;
        // Rounds to the nearest page, the middle counting for the next one: at a width of 280,
        // offset 350 is page 1 and 420 is page 2.
        page = static_cast<std::int64_t>(std::floor((x - s / 2) / s)) + 1;
        dots->setCurrentPage(static_cast<std::size_t>(std::max<std::int64_t>(0, page)));
        page = static_cast<std::int64_t>(dots->currentPage());
        const double A = m_pageControlIndicatorColor.a;
        const double a = m_pageControlIndicatorNonselectedAlpha;
        // The highlighted dot fades to the strength of the others at the middle, just where the
        // current page changes, so the change shows no jump. With A 1 and a 0.4, g 0.5 gives 0.7.
        dots->setHighlightedColor(m_pageControlIndicatorColor.withAlpha(a + g * (A - a)));
        dots->setNeedsDisplay();
    }
    // Only an offset exactly on a page is logged: at a width of 280, offset 280 gives 1, while 281
    // gives about 0.993 and is passed over.
    if (g == 1) {
        RQSharedAnalyticsRider()->logMessagePageDidChange(
            m_message->identifier() ? platform::Json(*m_message->identifier()) : platform::Json(), strip.tag(), page);
    }
}

void RQMessageView::pageControlTapped(platform::GestureRecognizer& tap)
{
    auto dots = std::dynamic_pointer_cast<RQPageControlView>(tap.view());
    if (!dots)
        return;
    auto strip = pagingViewForModule(static_cast<std::size_t>(dots->tag()));
    if (!strip)
        return;
    // As the system's page dots do: a touch beside the current dot steps one page that way.
    const auto rects = dots->dotRects();
    const std::size_t current = dots->currentPage();
    const double at = tap.locationInView(dots.get()).x;
    std::size_t page = current;
    // A touch on the exact middle of the current dot, left of the first or right of the last
    // leaves the page as it is.
    if (current < rects.size()) {
        if (at > rects[current].midX() && current + 1 < rects.size())
            page = current + 1;
        else if (at < rects[current].midX() && current > 0)
            page = current - 1;
    }
    dots->setCurrentPage(page);
    showPage(*strip, page);
}

void RQMessageView::showPage(platform::ScrollView& strip, std::size_t page)
{
    strip.setContentOffset(platform::Point { static_cast<double>(page) * strip.bounds().width(), 0 }, platform::Animated::Yes);
}

bool RQMessageView::webViewShouldStartLoad(platform::WebView& web, const platform::HttpRequest& request,
    platform::WebNavigationType type)
{
    // The page's own loads (its HTML, reloads) go through; a touched link never loads.
    if (type != platform::WebNavigationType::LinkClicked)
        return true;
    // An action may lead the delegate to let go of the card; this keeps it alive until the loop
    // over the remaining actions is done.
    auto self = sharedAs<RQMessageView>();
    for (const auto& action : RQMessageLinks::nativeActionsInURL(request.url)) {
        // A link under a finger that has just dragged the card is no tap.
        if (carriesPan(web) && m_currentGesture != 1)
            continue;
        runAction(web, action);
    }
    return false;
}

// Picks the action by its name; an unknown name does nothing. Actions meant for the delegate are
// dropped when there is none, and missing parameters become a default or are passed on as absent.
void RQMessageView::runAction(platform::WebView& web, const RQMessageNativeAction& action)
{
    const auto& name = action.name;
    auto d = delegate();
    auto& seam = RQMessageViewSeam::shared();
    if (name == "cancel_button_tap") {
        if (d)
            d->closeURLForMessageView(*this);
    } else if (name == "confirm_action" || name == "accept_surge") {
        if (d)
            d->confirmActionURLForMessageView(*this);
    } else if (name == "open_url_in_internal_browser") {
        auto browser = RQMessageModalWebViewController::create();
        browser->setDestinationURL(action.text("url").value_or(std::string()));
        // The card is told when the browser closes and dismisses it in
        // didCloseModalViewController; the other screens opened below work the same way.
        browser->setModalDelegate(std::weak_ptr<RQModalViewControllerDelegate>(sharedAs<RQMessageView>()));
        present(browser);
    } else if (name == "open_url_in_safari") {
        // Without an address nothing is opened, unlike in the browser above, which is then shown
        // with an empty one.
        if (const auto url = action.text("url"))
            platform::WebView::openExternally(*url);
    } else if (name == "set_location") {
        if (d)
            d->setLocationForMessageView(*this, action.text("pickupNickname"), action.number("pickupLatitude"),
                action.number("pickupLongitude"), action.text("dropoffNickname"), action.number("dropoffLatitude"),
                action.number("dropoffLongitude"), action.integer("vehicleViewID"));
    } else if (name == "share_message") {
        seam.shareMessage(presentingViewController(), action.text("message").value_or(std::string()),
            action.truth("serverShouldSendMessage", false), action.text("inviteID"),
            action.truth("showAddressBookUI", false));
    } else if (name == "share_email") {
        seam.shareEmail(presentingViewController(), action.text("subject").value_or(std::string()),
            action.text("body").value_or(std::string()));
    } else if (name == "share_facebook") {
        seam.shareFacebook(presentingViewController(), action.text("url").value_or(std::string()));
    } else if (name == "share_twitter") {
        seam.shareTwitter(presentingViewController(), action.text("message").value_or(std::string()),
            action.text("url").value_or(std::string()));
    } else if (name == "previous_page" || name == "next_page") {
        movePages(web, action, name == "next_page");
    } else if (name == "show_fare_split_modal") {
        // Splitting a fare needs a trip under way, so a link touched at another time is ignored.
        if (!RQSharedRider()->isOnTrip())
            return;
        if (auto modal = seam.makeFareSplitAddModalViewController(
                std::weak_ptr<RQModalViewControllerDelegate>(sharedAs<RQMessageView>()))) {
            // The status bar changes only if a screen was made, which the null check above
            // decides.
            present(modal);
            RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, true);
        }
    } else if (name == "sign_tavo_change_petition") {
        const auto rider = RQSharedRider();
        const auto& location = RQApplicationHooks::shared().currentLocation;
        // The location hook may be unset; the petition is then signed without a location.
        RQHttpServiceClient::sharedInstance()->signTavoChangePetitionWithID(action.integer("id"), rider->firstName(),
            rider->lastName(), rider->email(), rider->token(),
            location ? location() : std::nullopt, {}, {}, {});
    } else if (name == "show_add_payment_modal") {
        std::shared_ptr<RQModalViewController> modal;
        if (RQSharedAppConfigRider()->enablePaytm())
            modal = RQModalAddWalletViewController::create();
        else
            modal = RQModalAddCardViewController::create();
        modal->setModalDelegate(std::weak_ptr<RQModalViewControllerDelegate>(sharedAs<RQMessageView>()));
        present(modal);
    } else if (name == "analytics") {
        // The value was decoded with the link; it travels encoded once more.
        const auto decoded = platform::percentDecode(action.text("params").value_or(std::string()));
        if (!decoded)
            return;
        const auto parameters = platform::parseJson(*decoded);
        if (parameters && parameters->is_object())
            RQSharedAnalyticsRider()->logInternalMobileMessagingAnalyticsWithParameters(
                RQAnalyticsParameters(*parameters));
    }
}

void RQMessageView::movePages(platform::WebView& web, const RQMessageNativeAction& action, bool forward)
{
    // The page must lie directly in one of this card's strips; for a header or a module of a
    // single page the action does nothing.
    auto strip = std::dynamic_pointer_cast<platform::ScrollView>(web.superview());
    if (!strip || std::ranges::none_of(m_pagingViews, [&](const auto& entry) { return entry.second == strip; }))
        return;
    std::int64_t n = action.integer("number_of_pages");
    // A count of 0 means one page.
    if (n == 0)
        n = 1;
    const bool animated = action.truth("animated", true);
    const double s = strip->bounds().width();
    auto offset = strip->contentOffset();
    // Held between the first and the last page. At a width of 280 with three pages, five forward
    // from 280 would be 1680 and ends at 560; two back would be -280 and ends at 0.
    double x = offset.x + (forward ? 1 : -1) * static_cast<double>(n) * s;
    x = std::max(0.0, x);
    x = std::min(x, strip->contentSize().width - s);
    offset.x = x;
    strip->setContentOffset(offset, animated ? platform::Animated::Yes : platform::Animated::No);
}

void RQMessageView::present(std::shared_ptr<platform::ViewController> screen)
{
    if (auto presenting = presentingViewController()) {
        // Entered before the screen is presented, so that a close finds its card however early it
        // comes. This also has to precede the move, which empties `screen`.
        cardsKeptForTheirScreens().emplace_back(screen, sharedAs<RQMessageView>());
        presenting->presentViewController(std::move(screen), platform::Animated::Yes);
    } else
        platform::log("RQMessageView: no screen to present from");
}

void RQMessageView::closeTapped()
{
    // The card does not take itself down; that is left to the delegate, and without one the touch
    // has no effect.
    if (auto d = delegate())
        d->closeButtonForMessageView(*this);
}

void RQMessageView::didCancelModalViewController(RQModalViewController& modal)
{
    // Cancelling and closing end alike. Nothing may follow this call, as the card may be gone when
    // it returns.
    dismissAndLetGo(modal);
}

void RQMessageView::didCloseModalViewController(RQModalViewController& modal)
{
    // The add-card screen goes through the screen that presented it, with whatever it presented.
    dismissAndLetGo(modal);
}

} // namespace rider
