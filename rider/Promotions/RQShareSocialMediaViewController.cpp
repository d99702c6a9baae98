/*
 * Shows the social networks as a one-section list and starts an invitation when a row is tapped.
 * The constructor fixes which networks appear and in what order; viewDidLoad() then builds the
 * list, which asks this screen for counts, sizes and cells. A row position first selects an item
 * code from m_items, and that code indexes both the table of row looks and the table of share
 * services. Both tables must therefore keep the order of the Item codes, whatever order the rows
 * are shown in.
 */
#include "rider/Promotions/RQShareSocialMediaViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// What one row shows: the localization key of its name, its picture file and its accessibility
// identifier. Entries are picked by using an Item value as the array index, so a new code needs an
// entry at the same position.
struct SocialNetworkRow {
    const char* textKey;
    const char* picture;
    const char* identifier;
};

// By item code.
constexpr SocialNetworkRow kSocialNetworkRows[] = {
    { "facebook", "collection_view_image_facebook.png", "shareSocial.facebook" },
    { "twitter", "collection_view_image_twitter.png", "shareSocial.twitter" },
    { "tencent_weibo", "collection_view_image_tencent_weibo.png", "shareSocial.tencentWeibo" },
    { "sina_weibo", "collection_view_image_sina_weibo.png", "shareSocial.sinaWeibo" },
};

constexpr double kSocialListTopInset = 25;

} // namespace

// The presenting controller is set here because the constructor cannot yet hand out a shared
// pointer to the screen.
std::shared_ptr<RQShareSocialMediaViewController> RQShareSocialMediaViewController::create()
{
    auto screen = std::make_shared<RQShareSocialMediaViewController>();
    screen->m_shareController->setPresentingViewController(screen);
    return screen;
}

RQShareSocialMediaViewController::RQShareSocialMediaViewController()
    : m_shareController(RQShareController::create())
{
    // Asked once, at construction, so the rows stay the same for the life of the screen. The
    // display order differs from the codes: SinaWeibo (3) comes before TencentWeibo (2).
    if (RQShareController::isChinaSocialNetworkAvailable())
        m_items = { Facebook, Twitter, SinaWeibo, TencentWeibo };
    else
        m_items = { Facebook, Twitter };
}

RQShareSocialMediaViewController::~RQShareSocialMediaViewController()
{
    // The list exists only once viewDidLoad() has run. Others may still hold it through
    // collectionView(), so it is detached from the screen that is going away.
    if (m_collectionView) {
        m_collectionView->setDataSource({});
        m_collectionView->setDelegate({});
    }
}

void RQShareSocialMediaViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& root = *view();
    root.setBackgroundColor(RQColor::tavoGrey20());
    auto& bar = *titleBar();
    bar.setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
    bar.setTitle(localizedCapitals("free_rides"), false);
    bar.setLeftButtonVisible(true);
    if (auto back = bar.leftButton()) {
        back->setTitle(localizedCapitals("back"));
        back->setAccessibilityIdentifier("shareSocial.back");
    }

    m_collectionView = RQCollectionView::create(root.bounds(), 0);
    m_collectionView->setBackgroundColor(RQColor::tavoGrey20());
    m_collectionView->setContentInset({ kSocialListTopInset, 0, 0, 0 });
    // The offset matches the top inset, so the list opens with its 25-point gap in view instead of
    // scrolled past it.
    m_collectionView->setContentOffset({ 0, -kSocialListTopInset });
    m_collectionView->setScrollEnabled(true);
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    m_collectionView->setDataSource(sharedAs<RQShareSocialMediaViewController>());
    m_collectionView->setDelegate(sharedAs<RQShareSocialMediaViewController>());
    m_collectionView->setAccessibilityIdentifier("shareSocial.list");
    root.addSubview(m_collectionView);
    // The list was added last and at first covers the whole view, so the bar has to be raised
    // above it.
    root.bringSubviewToFront(bar);
}

void RQShareSocialMediaViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list takes what is left under the bar. The lower limit of 0 keeps the height from going
    // negative: with a bar of 64, a view 50 high gives 0, not -14.
    m_collectionView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top) });
}

void RQShareSocialMediaViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

int RQShareSocialMediaViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    // Only section 0 has rows.
    return section == 0 ? static_cast<int>(m_items.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> RQShareSocialMediaViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= m_items.size())
        return nullptr;
    // The position goes through m_items before it reaches the table. With all four networks
    // listed, position 2 holds SinaWeibo, code 3, and so picks the "sina_weibo" entry.
    const auto& row = kSocialNetworkRows[m_items[static_cast<std::size_t>(path.item)]];
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
    // A dequeued cell may have served another row, so text, picture, styles and identifier are set
    // afresh each time.
    cell->setStyle(0);
    cell->infoTextLabel()->setText({});
    cell->setImageViewStyle(0);
    cell->setAccessoryStyle(1);
    cell->textLabel()->setText(localized(row.textKey));
    cell->textLabel()->setHighlightedTextColor(RQColor::tavoBlack80());
    cell->imageView()->setImage(platform::Image::named(row.picture));
    cell->setAccessibilityIdentifier(row.identifier);
    cell->setNeedsUpdateConstraints();
    return cell;
}

std::optional<platform::Size> RQShareSocialMediaViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    // Each row is as wide as the list, which puts one network on a line.
    return platform::Size { list.bounds().width(), RQCollectionViewCell::cellHeightWithStyle(0) };
}

void RQShareSocialMediaViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Deselecting comes before the range check, so the highlight is cleared even when the path
    // matches no network.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    if (path.item < 0 || static_cast<std::size_t>(path.item) >= m_items.size())
        return;
    // The list's own numbering, in the share controller's terms.
    constexpr RQShareController::ServiceType kNetworks[] = { RQShareController::ServiceType::Facebook,
        RQShareController::ServiceType::Twitter, RQShareController::ServiceType::TencentWeibo, RQShareController::ServiceType::SinaWeibo };
    RQShareInvitationOnNetwork(*m_shareController, kNetworks[m_items[static_cast<std::size_t>(path.item)]]);
}

} // namespace rider
