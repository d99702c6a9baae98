/*
 * Shows a trip from whatever its record holds, then completes it once the details are there.
 * Loading the view builds the map, the address strip and a clear list above them, and asks for the
 * details last. A record that is already complete and a successful reply both end in the same
 * step, which reloads the list and loads the map picture. The list's callbacks read the current
 * receipt on each call, so replacing the receipt has to be followed by a reload. The first list
 * section is an empty window onto the map, and the fare sections correspond by position to the
 * breakdown groups.
 */
#include "rider/Trip/RQTripDetailsViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Trip/RQTripDateText.h"
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"
#include "rider/Trip/RQTripHistoryScreensSeam.h"
#include "rider/Trip/RQTripPictureSlot.h"
#include "rider/Trip/RQTripReceiptBreakdown.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/Trip/RQTripReceiptBreakdownCollectionViewCell.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQMiniAddressView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {

using Group = RQTripReceiptBreakdownGroup;

// The breakdown group a section of the details lists, from the primary charges on.
Group detailsGroupOfSection(int section)
{
    // Relies on the groups being declared in the same order as the sections: section 2 becomes
    // value 0 and section 6 becomes value 4. Adding or moving a section means changing both enums.
    // The spacer and card sections must not be passed in.
    return static_cast<Group>(section - RQTripDetailsViewController::kPrimaryChargesSection);
}

} // namespace

std::shared_ptr<RQTripDetailsViewController> RQTripDetailsViewController::create(
    std::shared_ptr<RQTripReceipt> receipt, std::shared_ptr<RQSupportServer> server)
{
    return std::make_shared<RQTripDetailsViewController>(std::move(receipt), std::move(server));
}

std::shared_ptr<RQTripDetailsViewControllerRider> RQTripDetailsViewControllerRider::create(
    std::shared_ptr<RQTripReceipt> receipt, std::shared_ptr<RQSupportServer> server)
{
    return std::make_shared<RQTripDetailsViewControllerRider>(std::move(receipt), std::move(server));
}

// The receipt is dereferenced without a test from viewDidLoad on, so it must not be null.
RQTripDetailsViewController::RQTripDetailsViewController(
    std::shared_ptr<RQTripReceipt> receipt, std::shared_ptr<RQSupportServer> server)
    : m_tripReceipt(std::move(receipt))
    , m_supportServer(std::move(server))
{
}

// Defined here because the header only forward-declares RQTripPictureSlot, and destroying the
// unique_ptr to it needs the full type.
RQTripDetailsViewController::~RQTripDetailsViewController() = default;

bool RQTripDetailsViewController::tripWasCanceled() const
{
    return m_tripReceipt->isCanceled();
}

void RQTripDetailsViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::whiteColor());

    // A trip without a date gives an empty title.
    const auto title = capitals(RQTripDateText(m_tripReceipt->date()));
    setTitle(title);
    const auto& bar = titleBar();
    bar->setTitle(title, false);
    // Passing a shared pointer to this screen requires that it is already owned by one, as
    // create() arranges, so this could not move to the constructor.
    bar->setDelegate(sharedAs<RQTripDetailsViewController>());
    RQShowTripScreenBackButton(*bar, "tripDetails.back");

    m_tripRouteImageView = platform::ImageView::create();
    m_tripRouteImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_tripRouteImageView->setClipsToBounds(true);
    m_tripRouteImageView->setBackgroundColor(RQColor::tavoGrey20());
    m_tripRouteImageView->setAccessibilityIdentifier("tripDetails.map");
    // Bound to the image view now, but given a picture only in showCompleteReceipt. Until then the
    // grey background stands in for the map.
    m_routePicture = std::make_unique<RQTripPictureSlot>(m_tripRouteImageView);
    root->addSubview(m_tripRouteImageView);

    m_addressView = RQMiniAddressView::create(
        {}, m_tripReceipt->pickupAddress().value_or(""), m_tripReceipt->dropoffAddress().value_or(""));
    root->addSubview(m_addressView);

    // Added after the map and the addresses so that it lies above them. Both the wrapper and its
    // inner view need a clear background, or the map would be hidden behind the spacer section.
    m_collectionView = RQCollectionView::create(root->bounds(), 0);
    m_collectionView->setBackgroundColor(RQColor::clearColor());
    m_collectionView->collectionView()->setBackgroundColor(RQColor::clearColor());
    m_collectionView->setContentInset({ 0, 0, 15, 0 });
    // A canceled trip's list stays still; collectionViewShouldSelectItemAtIndexPath likewise
    // refuses the tap that would scroll it.
    m_collectionView->setScrollEnabled(!tripWasCanceled());
    // Both cell kinds are registered before the data source is set. The casts in
    // collectionViewCellForItemAtIndexPath depend on each identifier being paired with its own
    // class here.
    m_collectionView->registerClass(RQTripReceiptBreakdownCollectionViewCell::identifier(),
        [] { return RQTripReceiptBreakdownCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQTripDetailsCollectionViewCell::identifier(), [] { return RQTripDetailsCollectionViewCell::create(); });
    m_collectionView->setDataSource(sharedAs<RQTripDetailsViewController>());
    m_collectionView->setDelegate(sharedAs<RQTripDetailsViewController>());
    m_collectionView->setAccessibilityIdentifier("tripDetails.list");
    root->addSubview(m_collectionView);

    for (const std::shared_ptr<platform::View>& part : std::initializer_list<std::shared_ptr<platform::View>> {
             m_tripRouteImageView, m_addressView, m_collectionView })
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The parts above were added later than the bar, so it is raised again to stay over them.
    root->bringSubviewToFront(*bar);
    root->setNeedsUpdateConstraints();

    // Comes last because a complete receipt is shown within this very call, which needs the list
    // and the picture slot to exist.
    requestTripDetails();
}

void RQTripDetailsViewController::updateViewConstraints()
{
    RQViewController::updateViewConstraints();
    // A constraint pass may arrive before the views are made. The list is created last, so once it
    // exists the map and the address view do too.
    if (!m_collectionView)
        return;
    // Each pass builds a new set, as the title bar may have been shown or hidden since. Leaving
    // the old set active would make the two conflict.
    platform::LayoutConstraint::deactivate(m_constraints);
    using A = platform::LayoutAttribute;
    const auto& root = view();
    const double top = titleBarHidden() ? 0 : RQTitleBar::height();
    // One address is enough to give the strip its 25 points; with neither it gets no height and
    // the map moves up into its place.
    const bool hasAddress = !m_tripReceipt->pickupAddress().value_or("").empty()
        || !m_tripReceipt->dropoffAddress().value_or("").empty();
    std::shared_ptr<platform::View> address = m_addressView;
    std::shared_ptr<platform::View> map = m_tripRouteImageView;
    std::shared_ptr<platform::View> list = m_collectionView;
    // The map ends 160 - 30 = 130 points above the bottom. In a view 600 high that is at 470,
    // while a card resting at the bottom begins at 440, which gives the overlap of 30.
    m_constraints = {
        pin(address, A::Top, root, A::Top, top),
        pin(address, root, A::Left),
        pin(address, root, A::Right),
        pin(address, A::Height, hasAddress ? kAddressHeight : 0),
        pin(map, A::Top, address, A::Bottom),
        pin(map, root, A::Left),
        pin(map, root, A::Right),
        pin(map, A::Bottom, root, A::Bottom, -(RQTripDetailsCollectionViewCell::cellHeight() - kMapOverlap)),
    };
    platform::LayoutConstraint::activate(m_constraints);
    RQPinTripScreenList(*this, list, m_listConstraints);
}

void RQTripDetailsViewController::viewDidLayoutSubviews()
{
    RQViewController::viewDidLayoutSubviews();
    // Checked after layout, when the strip's height is known. A strip without height is hidden so
    // that its content cannot show outside it.
    m_addressView->setHidden(m_addressView->bounds().height() <= 0);
}

void RQTripDetailsViewController::requestTripDetails()
{
    // A record completed earlier needs no request and no loading overlay.
    if (m_tripReceipt->fullReceiptDataAdded()) {
        showCompleteReceipt();
        return;
    }
    const auto& root = view();
    m_loadingView = RQAddTripLoadingOverlay(*root);

    // A screen loaded before it is placed has no size yet: the map is asked for at the screen's.
    auto bounds = root->bounds();
    if (bounds.isEmpty())
        bounds = platform::Screen::main().bounds();
    // Takes 160 + 30 + 25 = 215 points off the height, so 320 by 568 asks for a map of 320 by 353.
    // The image view scales its picture to fill, so this size need not equal the laid-out one.
    const platform::Size mapSize { bounds.width(),
        bounds.height() - (RQTripDetailsCollectionViewCell::cellHeight() + kMapOverlap + kAddressHeight) };
    // The reply is bound weakly to the screen, so a pending request does not keep a closed screen
    // alive.
    m_supportServer->requestTripDetailsWithTripReceipt(m_tripReceipt, mapSize,
        platform::weakBlock(this, [](RQTripDetailsViewController& self, std::shared_ptr<RQTripReceipt> receipt,
                                      std::optional<platform::Error> error) {
            // Runs on success and failure alike. The exchange clears the member at once, so
            // loadingView() already reports none while the overlay is still fading.
            RQFadeOutTripLoadingOverlay(std::exchange(self.m_loadingView, nullptr));
            // Without the details the short record stays on show, and the map stays empty.
            if (error || !receipt)
                return;
            // The receipt is replaced before the reload, because the list's callbacks take their
            // rows from this member.
            self.m_tripReceipt = std::move(receipt);
            self.showCompleteReceipt();
        }));
}

void RQTripDetailsViewController::showCompleteReceipt()
{
    // Row counts, header styles and the card's texts may all differ from those of the short
    // record, so the whole list is asked for again.
    m_collectionView->reloadData();
    m_routePicture->load(m_tripReceipt->largeMapImageURLString());
}

void RQTripDetailsViewController::reportIssueButtonTouchUpInside()
{
    auto screen = RQMakeSupportTripDetailViewController(
        m_tripReceipt, m_supportServer, sharedAs<platform::ViewController>());
    // Without a support screen the tap does nothing.
    if (!screen)
        return;
    // The new screen takes over this one's title bar state before it is pushed. A screen that is
    // not an RQViewController is pushed unchanged.
    if (auto kit = std::dynamic_pointer_cast<RQViewController>(screen))
        kit->setTitleBarHidden(titleBarHidden());
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, platform::Animated::Yes);
}

void RQTripDetailsViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::optional<int> RQTripDetailsViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    // Fixed even when some sections are empty, so that section numbers keep matching the breakdown
    // groups.
    return kSectionCount;
}

int RQTripDetailsViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    // These two hold one cell each whatever the receipt says; the other sections take their row
    // count from the breakdown.
    if (section == kSpacerSection || section == kCardSection)
        return 1;
    if (section < kSectionCount)
        return RQTripReceiptBreakdownRowCount(*m_tripReceipt, detailsGroupOfSection(section));
    return 0;
}

std::shared_ptr<platform::CollectionViewCell> RQTripDetailsViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    if (path.section == kCardSection) {
        auto card = std::static_pointer_cast<RQTripDetailsCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQTripDetailsCollectionViewCell::identifier(), path));
        card->updateWithTripReceipt(*m_tripReceipt);
        // A reused card still carries the action from its last use. Without this, one tap would
        // open the support screen several times.
        card->button()->removeTarget(nullptr);
        card->button()->addTarget(
            this, [](RQTripDetailsViewController& self, platform::Control&) { self.reportIssueButtonTouchUpInside(); },
            platform::ControlEvent::TouchUpInside);
        return card;
    }
    auto row = std::static_pointer_cast<RQTripReceiptBreakdownCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQTripReceiptBreakdownCollectionViewCell::identifier(), path));
    // The spacer borrows a breakdown cell, filled with an empty row and stripped of its background
    // and separators so that the map shows through.
    if (path.section == kSpacerSection) {
        RQFillTripReceiptBreakdownCell(*row, {});
        row->setBackgroundColor(RQColor::clearColor());
        row->selectedBackgroundView()->setBackgroundColor(RQColor::clearColor());
        row->topSeparatorView()->setHidden(true);
        row->bottomSeparatorView()->setHidden(true);
        row->setAccessibilityIdentifier("tripDetails.mapArea");
        return row;
    }
    RQFillTripReceiptBreakdownCell(
        *row, RQTripReceiptBreakdownRowAt(*m_tripReceipt, detailsGroupOfSection(path.section), path.item));
    // Clears the identifier a reused cell may have kept from serving as the spacer.
    row->setAccessibilityIdentifier({});
    return row;
}

std::optional<std::string> RQTripDetailsViewController::collectionViewTitleForHeaderInSection(RQCollectionView&, int section)
{
    // Only the first fare section has a title, made of the vehicle type and the localized word for
    // a receipt.
    if (section != kPrimaryChargesSection)
        return std::nullopt;
    return capitals(m_tripReceipt->vehicleType().value_or("") + " " + localized("receipt"));
}

std::optional<platform::Size> RQTripDetailsViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath& path)
{
    const double width = list.bounds().width();
    const double titleBarHeight = titleBarHidden() ? 0 : RQTitleBar::height();
    switch (path.section) {
    case kSpacerSection:
        // Takes up the height left by the title bar and the card, so the unscrolled list shows the
        // card at the bottom of the screen. A view without a size yet would give -160 or less,
        // hence the floor of zero.
        return platform::Size { width,
            std::max(0.0, view()->bounds().height() - (RQTripDetailsCollectionViewCell::cellHeight() + titleBarHeight)) };
    case kCardSection:
        return platform::Size { width, RQTripDetailsCollectionViewCell::cellHeight() };
    default:
        return platform::Size { width, RQTripReceiptBreakdownCollectionViewCell::cellHeight() };
    }
}

// The surge, subtotal and split deduction sections get style 2 only if the receipt has the lines
// tested here, and otherwise 0, the value the spacer and the card get. The subtotal depends on the
// charge modifiers.
std::optional<int> RQTripDetailsViewController::collectionViewStyleForHeaderInSection(RQCollectionView&, int section)
{
    switch (section) {
    case kPrimaryChargesSection:
        return 1;
    case kSurgeSection:
        return m_tripReceipt->surgeLine() ? 2 : 0;
    case kSubtotalSection:
        return m_tripReceipt->chargeModifierLines().empty() ? 0 : 2;
    case kSplitDeductionsSection:
        return m_tripReceipt->splitDeductionLines().empty() ? 0 : 2;
    case kChargedSection:
        return 2;
    default:
        return 0;
    }
}

std::optional<bool> RQTripDetailsViewController::collectionViewShouldSelectItemAtIndexPath(
    RQCollectionView&, const platform::IndexPath& path)
{
    // Only the map area reacts to taps. The selection handler can therefore take its path to be
    // the spacer's.
    return path.section == kSpacerSection && !tripWasCanceled();
}

void RQTripDetailsViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // The flag holds what the last tap asked for. When set, the card is scrolled to the top; when
    // not, the spacer is, which uncovers the map. Each tap then flips it.
    if (m_showingMap)
        list.scrollToItemAtIndexPath(platform::IndexPath::forItem(0, kCardSection), platform::CollectionViewScrollPosition::Top, platform::Animated::Yes);
    else
        list.scrollToItemAtIndexPath(path, platform::CollectionViewScrollPosition::Top, platform::Animated::Yes);
    m_showingMap = !m_showingMap;
    // The spacer acts as a button, so it does not stay selected.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
}

void RQTripDetailsViewController::collectionViewDidScroll(RQCollectionView& list)
{
    // The list cannot be pulled down past its top: the map stays where it is.
    const auto offset = list.contentOffset();
    // Only the vertical offset is corrected. If setting it reports another scroll, that pass finds
    // 0 and stops.
    if (offset.y < 0)
        list.setContentOffset({ offset.x, 0 });
}

std::optional<double> RQTripDetailsViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    // The list is clear, so any spacing would let the map show between the fare rows.
    return 0;
}

} // namespace rider
