/*
 * Shows one past trip as a card in the first section of a list and the issues from the trip
 * problem tree in the second. viewDidLoad builds the views and, when the receipt names a
 * territory, asks the server for the tree; the reply stores its root and reloads the list. Row
 * counts, the header and selection go through issueCount(), which is zero until the root is there,
 * so the same code serves the screen before, after and without a reply. The receipt and server are
 * handed on to the receipt popup, and together with the completion screen to whatever an issue
 * opens.
 */
#include "rider/Support/RQSupportTripDetailViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Support/RQSupportListViewController.h"
#include "rider/Trip/RQTripDateText.h"
#include "rider/Trip/RQTripReceiptPopupViewController.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQMiniAddressView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// The date with its time is long beside the fare on a narrow screen: it shrinks rather than lose
// its time.
constexpr double kSupportTripCardDateMinimumScale = 0.6;

// The space goes in only when both parts are known: a make alone comes back without a trailing
// space, and a receipt with neither gives an empty string.
std::string supportTripVehicleText(const RQTripReceipt& receipt)
{
    const auto make = receipt.vehicleMake().value_or("");
    const auto model = receipt.vehicleModel().value_or("");
    if (make.empty() || model.empty())
        return make + model;
    return make + " " + model;
}

} // namespace

void RQSupportTripDetailViewController::TripCardCell::setUp()
{
    RQCardCollectionViewCell::setUp();
    textLabel()->setAdjustsFontSizeToFitWidth(true);
    textLabel()->setMinimumScaleFactor(kSupportTripCardDateMinimumScale);
    // The slots are tied to this cell's own image views here; showTrip() then only gives them new
    // addresses to load.
    m_photo = RQTripPictureSlot(imageView());
    m_map = RQTripPictureSlot(cardImageView());
}

// Writes every text even when the receipt lacks the value, since a reused card would otherwise
// keep the fare or vehicle of the trip it showed before.
void RQSupportTripDetailViewController::TripCardCell::showTrip(const RQTripReceipt& receipt)
{
    m_photo.load(receipt.driverImageURL());
    m_map.load(receipt.smallMapImageURLString());
    const auto date = RQTripDateText(receipt.date());
    textLabel()->setText(date);
    infoTextLabel()->setText(receipt.fareTotal().value_or(""));
    detailTextLabel()->setText(supportTripVehicleText(receipt));
    setAccessibilityLabel(date);
    setNeedsUpdateConstraints();
}

std::shared_ptr<RQSupportTripDetailViewController> RQSupportTripDetailViewController::create(
    std::shared_ptr<RQTripReceipt> tripReceipt, std::shared_ptr<RQSupportServer> supportServer,
    std::shared_ptr<platform::ViewController> completionViewController)
{
    return std::make_shared<RQSupportTripDetailViewController>(
        std::move(tripReceipt), std::move(supportServer), std::move(completionViewController));
}

RQSupportTripDetailViewController::RQSupportTripDetailViewController(std::shared_ptr<RQTripReceipt> tripReceipt,
    std::shared_ptr<RQSupportServer> supportServer, std::shared_ptr<platform::ViewController> completionViewController)
    : m_tripReceipt(std::move(tripReceipt))
    , m_supportServer(std::move(supportServer))
    , m_completionViewController(std::move(completionViewController))
{
}

RQSupportTripDetailViewController::~RQSupportTripDetailViewController() = default;

void RQSupportTripDetailViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    RQSupportListViewController::showSupportTitle(*this, localized("select_an_issue"));
    const auto& bar = titleBar();
    bar->setDelegate(sharedAs<RQSupportTripDetailViewController>());
    RQShowTripScreenBackButton(*bar, "supportTrip.back");
    bar->setRightButtonVisible(true);
    if (auto receipt = bar->rightButton()) {
        receipt->setTitle(localizedCapitals("receipt"), platform::ControlState::Normal);
        receipt->setAccessibilityIdentifier("supportTrip.receipt");
    }

    m_collectionView = RQCollectionView::create(root->bounds(), 1);
    m_collectionView->setDataSource(sharedAs<RQSupportTripDetailViewController>());
    m_collectionView->setDelegate(sharedAs<RQSupportTripDetailViewController>());
    m_collectionView->setContentInset({ 0, 0, 15, 0 });
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    // The trip card is registered under the base card's identifier. The static cast in
    // collectionViewCellForItemAtIndexPath relies on this, so a different class registered here
    // would break it without a compile error.
    m_collectionView->registerClass(RQCardCollectionViewCell::identifier(), [] { return TripCardCell::create(); });
    m_collectionView->setAccessibilityIdentifier("supportTrip.list");
    root->addSubview(m_collectionView);

    // The addresses are read once, here. A receipt set later through setTripReceipt() changes the
    // strip's height at the next layout but not its text.
    m_addressView = RQMiniAddressView::create(
        {}, m_tripReceipt->pickupAddress().value_or(""), m_tripReceipt->dropoffAddress().value_or(""));
    root->addSubview(m_addressView);
    // The list and the address strip were added after the bar and would lie above it.
    root->bringSubviewToFront(*bar);

    m_loadingView = RQAddTripLoadingOverlay(*root);
    // A trip without a territory has no tree to ask for: the card stands alone, as after a
    // failed request.
    const auto territory = m_tripReceipt->territoryId().value_or("");
    if (territory.empty()) {
        // The exchange empties the member at once, so loadingView() is already null while the
        // overlay is still fading.
        RQFadeOutTripLoadingOverlay(std::exchange(m_loadingView, nullptr));
        return;
    }
    m_supportServer->requestTripProblemTreeWithTerritoryId(territory,
        platform::weakBlock(this, [](RQSupportTripDetailViewController& self, std::shared_ptr<RQSupportCategory> tree,
                                      std::optional<platform::Error> error) {
            // Comes ahead of the error check so that the overlay goes after a failed request too.
            RQFadeOutTripLoadingOverlay(std::exchange(self.m_loadingView, nullptr));
            // A reply with neither an error nor a tree counts as a failure: the root stays as it
            // was and the list is not reloaded.
            if (error || !tree)
                return;
            self.m_supportCategory = std::move(tree);
            self.m_collectionView->reloadData();
        }));
}

void RQSupportTripDetailViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    // A layout pass before viewDidLoad has nothing to place. Testing the list covers the address
    // strip as well, because both are created in that one call.
    if (!m_collectionView)
        return;
    const auto bounds = view()->bounds();
    const double top = titleBarHidden() ? 0 : RQTitleBar::height();
    // One known address is enough to show the strip. With neither, its height is 0 and the list
    // moves up by the 25 points.
    const bool hasAddress
        = !m_tripReceipt->pickupAddress().value_or("").empty() || !m_tripReceipt->dropoffAddress().value_or("").empty();
    const double addressHeight = hasAddress ? kAddressHeight : 0;
    m_addressView->setFrame({ 0, top, bounds.width(), addressHeight });
    // The list takes the rest of the height: in a view 568 high with the strip shown and a bar of,
    // say, 64 points, 568 - 64 - 25 = 479. The floor of 0 covers a view shorter than the bar and
    // strip together.
    m_collectionView->setFrame({ 0, top + addressHeight, bounds.width(), std::max(0.0, bounds.height() - top - addressHeight) });
}

void RQSupportTripDetailViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQSupportTripDetailViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    auto popup = RQTripReceiptPopupViewController::create(m_tripReceipt, m_supportServer);
    // The usual order for a child screen: it becomes a child first, its view is added next, and it
    // is told of the move last. Its view fills the whole screen, title bar included, and the mask
    // keeps it so when the screen changes size.
    addChildViewController(popup);
    popup->view()->setFrame(view()->bounds());
    popup->view()->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view()->addSubview(popup->view());
    popup->didMoveToParentViewController(sharedAs<platform::ViewController>());
}

// Zero stands both for a tree not yet fetched and for a root without children, so callers need no
// null check of their own.
int RQSupportTripDetailViewController::issueCount() const
{
    return m_supportCategory ? static_cast<int>(m_supportCategory->children().size()) : 0;
}

std::optional<int> RQSupportTripDetailViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    // Fixed at two even without issues, so that the section constants remain valid indexes; the
    // issues section is then simply empty.
    return 2;
}

int RQSupportTripDetailViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    return section == kTripSection ? 1 : issueCount();
}

std::shared_ptr<platform::CollectionViewCell> RQSupportTripDetailViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    if (path.section == kTripSection) {
        auto card = std::static_pointer_cast<TripCardCell>(
            list.dequeueReusableCellWithIdentifier(RQCardCollectionViewCell::identifier(), path));
        card->setStyle(0);
        card->showTrip(*m_tripReceipt);
        switch (m_tripReceipt->status()) {
        case RQTripReceiptStatus::Completed:
            // A completed trip needs no note, but the text is still cleared because a reused card
            // may carry one from another trip.
            card->otherLabel()->setText("");
            break;
        case RQTripReceiptStatus::Canceled:
            card->otherLabel()->setText(localized("canceled"));
            break;
        case RQTripReceiptStatus::FareSplit:
            card->otherLabel()->setText(localized("fare_split"));
            break;
        case RQTripReceiptStatus::DriverCanceled:
            card->otherLabel()->setText(localized("driver_canceled"));
            break;
        default:
            break;
        }
        card->setAccessibilityIdentifier("supportTrip.card");
        return card;
    }
    // The tree is not checked for null here: issue rows exist only when issueCount() is above
    // zero, which implies a root. Any change to the row count has to keep that true.
    const auto& children = m_supportCategory->children();
    return RQSupportListViewController::categoryCell(list, path, *children.at(static_cast<std::size_t>(path.item)),
        issueCount(), "supportTrip.issue." + std::to_string(path.item));
}

std::optional<std::string> RQSupportTripDetailViewController::collectionViewTitleForHeaderInSection(RQCollectionView&, int section)
{
    // The heading depends on there being issues, so it does not stand over an empty section while
    // the tree loads or after a failure.
    if (section == kIssuesSection && issueCount() > 0)
        return localizedCapitals("trip_issues");
    return std::nullopt;
}

std::optional<platform::Size> RQSupportTripDetailViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath& path)
{
    if (path.section == kTripSection)
        return platform::Size { list.bounds().width(), RQCardCollectionViewCell::cellHeight() };
    return RQSupportListViewController::categoryRowSize(list);
}

std::optional<platform::EdgeInsets> RQSupportTripDetailViewController::collectionViewLayoutInsetForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int section)
{
    // Only the card's section sets an inset of its own; the issues section gives no value.
    if (section == kTripSection)
        return platform::EdgeInsets { 0, 0, 5, 0 };
    return std::nullopt;
}

std::optional<int> RQSupportTripDetailViewController::collectionViewStyleForHeaderInSection(RQCollectionView&, int section)
{
    return section == kTripSection ? 0 : 3;
}

std::optional<bool> RQSupportTripDetailViewController::collectionViewShouldSelectItemAtIndexPath(
    RQCollectionView&, const platform::IndexPath& path)
{
    // The card is not selectable, as the screen it would lead to is this one.
    return path.section != kTripSection;
}

void RQSupportTripDetailViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Checked again because the lookup below uses [], which does no range check. With 4 issues,
    // items 0 to 3 pass and 4 is turned away; without a tree the count is 0 and every item is.
    if (path.section != kIssuesSection || path.item < 0 || path.item >= issueCount())
        return;
    const auto& issue = m_supportCategory->children()[static_cast<std::size_t>(path.item)];
    // Passing the receipt ties the next screen to this trip; the support home passes null for its
    // general categories.
    RQSupportListViewController::pushSupportScreen(*this,
        RQSupportListViewController::screenForCategory(issue, m_tripReceipt, m_supportServer, m_completionViewController));
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
}

} // namespace rider
