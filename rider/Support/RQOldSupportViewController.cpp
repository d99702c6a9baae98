/*
 * Builds a paged help screen in which a scroll view of grey pictures and a strip of colour
 * pictures, seen through a round window, move together. viewDidLoad lays out the fixed parts and
 * the first page; viewDidSlideIn adds the other two through the same addPage, which feeds both the
 * strip and the scroll view. A scroll reaches scrollViewDidScroll, which sets the current dot and
 * slides the strip. Choosing a dot scrolls to that page and hides the others from screen readers.
 * Make the screen with create, which also registers the application observers.
 */
#include "rider/Support/RQOldSupportViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Support/RQScreenshotView.h"
#include "rider/Support/RQSupportLinkButton.h"
#include "rider/Support/RQSupportPageView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQPanelNavigation.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <cmath>

namespace rider {

namespace {

// One row per page, used by index. imageOffset places the grey picture inside its page,
// zoomedOrigin the colour picture inside the strip, so the two are tuned separately.
struct OldSupportPage {
    int screenshotType;
    const char* titleKey;
    const char* descriptionKey;
    platform::Point imageOffset;
    // Where the colour picture stands in the lens's strip (its height is the strip's).
    platform::Point zoomedOrigin;
};

// The horizontal origins lie about 391 points apart, a third of the 1173-point strip, because
// scrolling by one page moves the strip that far. The ride picture starts at 436 and is 301 wide,
// so its centre is 586.5, the middle of the strip. Row order must agree with the cases in
// oldSupportScreenshot and the indices given to addPage.
constexpr OldSupportPage kOldSupportPages[RQOldSupportViewController::kNumberOfPages] = {
    { RQScreenshotView::kTypeRequest, "request_title", "request_description", { -0.5, -57 }, { 44, 25 } },
    { RQScreenshotView::kTypeRide, "ride_title", "ride_description", { -0.5, -91 }, { 436, -9 } },
    { RQScreenshotView::kTypeTripDetails, "rate_title", "rate_description", { -0.5, -205 }, { 827, -156 } },
};

bool oldSupportIsTallScreen()
{
    // The comparison is exact: a screen of any other height, taller ones included, gets the
    // compact positions.
    return platform::Screen::main().size().height == 568;
}

// Gives the page's view its sample values and returns it ready to draw. The setters come before
// setupView because that call reads the values while it builds the views.
std::shared_ptr<RQScreenshotView> oldSupportScreenshot(int index)
{
    auto shot = RQScreenshotView::create(kOldSupportPages[index].screenshotType, true);
    switch (index) {
    case 0:
        // Points within the drawn screen. The request layout adds 20 to the vertical one for the
        // status bar, so the marker's frame starts at 265.
        shot->setVehicleX(236);
        shot->setVehicleY(245);
        shot->setVehicleRotation(47);
        break;
    case 1:
        shot->setVehicleRotation(-225);
        shot->setDriverName(localizedCapitals("first_name_example"));
        shot->setDriverVehicleMake(std::string("Mercedes"));
        shot->setDriverVehicleModel(std::string("S500"));
        shot->setDriverVehicleLicensePlate(std::string(RQOldSupportViewController::kSampleLicensePlate));
        break;
    default:
        shot->setDriverVehicleMake(std::string("Lincoln"));
        shot->setDriverVehicleModel(std::string("Town Car L"));
        break;
    }
    shot->setupView();
    return shot;
}

} // namespace

std::shared_ptr<RQOldSupportViewController> RQOldSupportViewController::create()
{
    auto screen = std::make_shared<RQOldSupportViewController>();
    // Registered here and not in the constructor, since a weak handle to the object can be taken
    // only once a shared_ptr owns it.
    screen->observeApplication();
    return screen;
}

RQOldSupportViewController::RQOldSupportViewController() = default;

RQOldSupportViewController::~RQOldSupportViewController()
{
    // Both views are handed out as shared pointers and may outlive the screen. They are null if
    // the view was never loaded.
    if (m_backgroundScrollView)
        m_backgroundScrollView->setDelegate({});
    if (m_pageControlView)
        m_pageControlView->setDelegate({});
}

void RQOldSupportViewController::observeApplication()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    m_backgroundObserver = center.addObserver(platform::kApplicationDidEnterBackgroundNotification, nullptr,
        platform::weakMethod(this, &RQOldSupportViewController::appDidEnterBackground));
    m_foregroundObserver = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
        platform::weakMethod(this, &RQOldSupportViewController::appWillEnterForeground));
}

double RQOldSupportViewController::zoomedContentShift(
    double scale, double offset, double pageWidth, double contentWidth, double stripWidth, double lensAreaWidth)
{
    // A zero content width would make the quotient infinite or not a number, and a zero scale
    // would do the same to the last division.
    if (contentWidth <= 0 || scale <= 0)
        return 0;
    // The inner quotient is the visible page's centre as a fraction of the content. With 320-point
    // pages, 960 points of content, the 1173-point strip and scale 2, offset 0 gives 195.5 - 160 =
    // 35.5 points, or 71 pixels; offset 320 gives 426.5, which is 391 further.
    const double shift = std::round(scale * ((offset + pageWidth / 2) / contentWidth * stripWidth - lensAreaWidth / 2));
    return shift / scale;
}

void RQOldSupportViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    const double T = RQTitleBar::height();
    const double B = RQSupportLinkButton::kHeight;
    const bool tall = oldSupportIsTallScreen();

    const auto& bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setDelegate(sharedAs<RQOldSupportViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton())
        back->setAccessibilityIdentifier("oldSupport.back");

    m_supportLinkButton = RQSupportLinkButton::create({ 0, H - B, W, B });
    m_supportLinkButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleTopMargin);
    m_supportLinkButton->addTarget(this, &RQOldSupportViewController::_supportLinkButtonPressed, platform::ControlEvent::TouchUpInside);
    m_supportLinkButton->setAccessibilityIdentifier("oldSupport.link");
    root->addSubview(m_supportLinkButton);

    // One panel height above the link button; the grid picture below ends at this same height.
    const double lineY = H - RQSupportPageView::panelHeight() - B;
    const double pixel = 1 / platform::Screen::main().scale();
    m_lineLayer = platform::Layer::create();
    m_lineLayer->setFrame({ 0, lineY, W, 1 });
    m_lineLayer->setBackgroundColor(RQColor::tavoGrey120());
    root->layer()->addSublayer(m_lineLayer);
    m_hairlineLayer = platform::Layer::create();
    m_hairlineLayer->setFrame({ 0, lineY + 1, W, pixel });
    m_hairlineLayer->setBackgroundColor(platform::Color::white());
    root->layer()->addSublayer(m_hairlineLayer);

    auto grid = platform::ImageView::create(platform::Image::named("support_city_grid"));
    // The maximum keeps the height from going negative when the panel and the bars leave no room.
    grid->setFrame({ 0, T, W, std::max(0.0, lineY - T) });
    grid->setContentMode(platform::ContentMode::ScaleAspectFill);
    grid->setClipsToBounds(true);
    root->addSubview(grid);

    m_backgroundScrollView = platform::ScrollView::create({ 0, T, W, H - T - B });
    m_backgroundScrollView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_backgroundScrollView->setPagingEnabled(true);
    m_backgroundScrollView->setShowsHorizontalScrollIndicator(false);
    // Content as high as the view leaves nothing to scroll vertically; three widths, 960 on a
    // 320-point screen, give one stop per page.
    m_backgroundScrollView->setContentSize({ W * kNumberOfPages, H - T - B });
    m_backgroundScrollView->setDelegate(sharedAs<RQOldSupportViewController>());
    m_backgroundScrollView->setAccessibilityIdentifier("oldSupport.pages");
    root->addSubview(m_backgroundScrollView);

    m_zoomedContainerView = platform::View::create({ 0, T, W, kLensAreaHeight });
    // The lens area covers part of the scroll view and would otherwise take the touches meant for
    // paging.
    m_zoomedContainerView->setUserInteractionEnabled(false);
    m_zoomedContainerView->setBackgroundColor(RQColor::tavoGrey40());
    auto lensGrid = platform::ImageView::create(platform::Image::named("support_city_grid"));
    if (const auto& image = lensGrid->image()) {
        const double height = kLensGridWidth * image->size().height / image->size().width;
        lensGrid->setFrame({ (W - kLensGridWidth) / 2, -63, kLensGridWidth, height });
    }
    // The grid joins the container and not the moving strip, so it stands still while the pictures
    // slide over it.
    m_zoomedContainerView->addSubview(lensGrid);
    root->addSubview(m_zoomedContainerView);

    m_zoomedContentView = platform::View::create({ 0, 0, kStripWidth, kLensAreaHeight });
    m_zoomedContainerView->addSubview(m_zoomedContentView);

    // addPage reads the bounds of the scroll view and of the strip, so both must exist by now.
    m_requestPageView = addPage(0);

    const double dotsDistance = tall ? 27 : 21;
    m_pageControlView = std::make_shared<RQPageControlView>(platform::Rect { 0, H - B - dotsDistance, W, 20 });
    m_pageControlView->setDirection(0);
    m_pageControlView->setNumberOfPages(kNumberOfPages);
    m_pageControlView->setDotRadius(2);
    m_pageControlView->setDotSpacing(4);
    m_pageControlView->setDefaultColor(RQColor::tavoGrey80());
    m_pageControlView->setShadowColor(platform::Color::rgb(0, 0, 0, 0.3));
    m_pageControlView->setDelegate(sharedAs<RQOldSupportViewController>());
    m_pageControlView->setAccessibilityIdentifier("oldSupport.pageControl");
    root->addSubview(m_pageControlView);

    // Measured from the container's top, while the lens picture further down is placed in the root
    // view and adds T itself. The lens starts 9 points above the window in both cases (51.5 - 42.5
    // and 46.5 - 37.5), so change the two pairs together.
    const double windowTop = tall ? 51.5 : 46.5;
    auto window = platform::ShapeLayer::create();
    window->setFrame(m_zoomedContainerView->bounds());
    // A corner radius of half the side makes the square a circle; as the container's mask it hides
    // whatever part of the grid and strip lies outside.
    window->setPath(platform::Path::roundedRect(
        { (W - kCircularWindowSide) / 2, windowTop, kCircularWindowSide, kCircularWindowSide }, kCircularWindowSide / 2));
    m_zoomedContainerView->layer()->setMask(window);

    m_lensImageView = platform::ImageView::create(platform::Image::named("support_lens"));
    if (const auto& lens = m_lensImageView->image()) {
        const auto size = lens->size();
        m_lensImageView->setFrame({ (W - size.width) / 2, T + (tall ? 42.5 : 37.5), size.width, size.height });
        alignFrame(*m_lensImageView);
    }
    root->addSubview(m_lensImageView);
    // The views added above would otherwise lie over the title bar.
    root->bringSubviewToFront(*bar);

    updateStrings();
    // Nothing has scrolled yet, but the first page needs a shift too: 35.5 points on a 320-point
    // screen.
    _updateZoomedContentPosition();
}

// Draws one screenshot and uses it twice: in colour for the strip, in grey for the page. The view
// that drew it is dropped at the end; just the pictures stay in use.
std::shared_ptr<RQSupportPageView> RQOldSupportViewController::addPage(int index)
{
    const auto& page = kOldSupportPages[index];
    const auto shot = oldSupportScreenshot(index);
    const double stripHeight = m_zoomedContentView->bounds().height();
    auto zoomed = platform::ImageView::create(shot->colorImage());
    zoomed->setContentMode(platform::ContentMode::ScaleAspectFill);
    zoomed->setFrame({ page.zoomedOrigin.x, page.zoomedOrigin.y, kLensAreaHeight, stripHeight });
    alignFrame(*zoomed);
    m_zoomedContentView->addSubview(zoomed);
    // The list stays in page order because addPage is called with 0, then 1, then 2.
    m_zoomedImageViews.push_back(zoomed);

    const auto size = m_backgroundScrollView->bounds().size;
    // The page's place in the scroll view encodes its index, which pageControlViewDidSelectPage
    // works out again from the frame.
    auto pageView = RQSupportPageView::create({ size.width * index, 0, size.width, size.height });
    pageView->imageView()->setImage(shot->grayscaleImage());
    pageView->setImageViewOffset(page.imageOffset);
    m_backgroundScrollView->addSubview(pageView);
    return pageView;
}

void RQOldSupportViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    if (auto panel = RQPanelNavigation::of(*this))
        panel->hideForegroundViewControllerCompletely(animated);
}

void RQOldSupportViewController::viewDidSlideIn(bool animated)
{
    RQViewController::viewDidSlideIn(animated);
    // A ride page means an earlier slide-in already added both pages; adding them again would
    // double the pictures in the strip. Without a scroll view there is nowhere to put them.
    if (m_ridePageView || !m_backgroundScrollView)
        return;
    m_ridePageView = addPage(1);
    m_ratePageView = addPage(2);
    // The two new pages have no texts yet.
    updateStrings();
}

void RQOldSupportViewController::updateStrings()
{
    if (const auto& bar = titleBar()) {
        bar->setTitle(localizedCapitals("support"), false);
        if (auto back = bar->leftButton())
            back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
    }
    // Same order as kOldSupportPages. The last two are null until the screen has slid in, hence
    // the check in the loop.
    const std::shared_ptr<RQSupportPageView> pages[] = { m_requestPageView, m_ridePageView, m_ratePageView };
    for (int index = 0; index < kNumberOfPages; ++index) {
        if (!pages[index])
            continue;
        pages[index]->setTitleText(localized(kOldSupportPages[index].titleKey));
        pages[index]->setDescriptionText(localized(kOldSupportPages[index].descriptionKey));
    }
}

void RQOldSupportViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQOldSupportViewController::scrollViewDidScroll(platform::ScrollView& scrollView)
{
    const double pageWidth = scrollView.bounds().width();
    if (pageWidth > 0) {
        // The dot changes halfway between pages: with 320-point pages, offset 150 rounds to 0 and
        // 170 to 1. The clamp covers pulling past either end, where a negative value could not be
        // converted to an unsigned page number.
        const double page = std::round(scrollView.contentOffset().x / pageWidth);
        m_pageControlView->setCurrentPage(static_cast<std::size_t>(std::clamp(page, 0.0, kNumberOfPages - 1.0)));
    }
    _updateZoomedContentPosition();
}

void RQOldSupportViewController::pageControlViewDidSelectPage(RQPageControlView&, std::size_t page)
{
    const double pageWidth = m_backgroundScrollView->bounds().width();
    m_backgroundScrollView->setContentOffset({ static_cast<double>(page) * pageWidth, 0 }, platform::Animated::Yes);
    for (const auto& pageView : { m_requestPageView, m_ridePageView, m_ratePageView }) {
        if (!pageView)
            continue;
        const double width = pageView->bounds().width();
        // Half a width is added before dividing so that a slightly misaligned frame still yields
        // its own index: a page at 320, 320 wide, gives 480 / 320 = 1.5, so 1.
        const auto index = width > 0 ? std::floor((x(*pageView) + width / 2) / width) : 0.0;
        pageView->setAccessibilityElementsHidden(index != static_cast<double>(page));
    }
    platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
}

void RQOldSupportViewController::_supportLinkButtonPressed(platform::Control&)
{
    RQSharedAnalyticsRider()->logSupportLinkTap();
    // The help pages are public and read over an encrypted connection.
    platform::Application::shared().openURL(kSupportWebSiteURL);
}

void RQOldSupportViewController::_updateZoomedContentPosition()
{
    if (!m_backgroundScrollView || !m_zoomedContentView)
        return;
    const double shift = zoomedContentShift(platform::Screen::main().scale(), m_backgroundScrollView->contentOffset().x,
        m_backgroundScrollView->bounds().width(), m_backgroundScrollView->contentSize().width,
        m_zoomedContentView->bounds().width(), m_zoomedContainerView->bounds().width());
    // The transform replaces the previous one, so the shift is counted from the strip's original
    // place and does not add up from scroll to scroll.
    m_zoomedContentView->setTransform(platform::AffineTransform::translation(-shift, 0));
}

void RQOldSupportViewController::appDidEnterBackground(const platform::Notification&)
{
    // The observers are registered in create, so this can arrive before the view has been loaded.
    if (m_zoomedContainerView)
        m_zoomedContainerView->setHidden(true);
}

void RQOldSupportViewController::appWillEnterForeground(const platform::Notification&)
{
    if (m_zoomedContainerView)
        m_zoomedContainerView->setHidden(false);
}

} // namespace rider
