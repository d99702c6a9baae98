/*
 * Shows the support home as a list of three fixed sections filled by two server requests.
 * viewDidLoad builds the list and then calls requestSupportContent(); each reply stores its
 * result, or clears it on an error, and reports to contentDidArrive(), which reloads the list
 * after the second. tripCount() and categoryCount() read an absent result as zero, and the row
 * counts, headers and selection depend on them. A selected row is turned into a screen, with this
 * one as the completion screen for the trip card and the categories.
 */
#include "rider/Support/RQSupportViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Support/RQSupportListViewController.h"
#include "rider/Support/RQSupportTripDetailViewController.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLoadingView.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// Not a string table's: the service's help topics below the trips are always introduced so.
constexpr const char* kSupportOtherIssuesTitle = "Other issues and questions";

} // namespace

std::shared_ptr<RQSupportViewController> RQSupportViewController::create(std::shared_ptr<RQSupportServer> server)
{
    return std::make_shared<RQSupportViewController>(std::move(server));
}

RQSupportViewController::RQSupportViewController(std::shared_ptr<RQSupportServer> server)
    : m_supportServer(std::move(server))
{
}

RQSupportViewController::~RQSupportViewController() = default;

void RQSupportViewController::dismiss()
{
    if (presentingViewController())
        dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQSupportViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    const auto& bar = titleBar();
    bar->setBackgroundSchema(1);
    RQSupportListViewController::showSupportTitle(*this, localized("support"));
    bar->setDelegate(sharedAs<RQSupportViewController>());
    RQShowTripScreenBackButton(*bar, "support.back");

    m_collectionView = RQCollectionView::create({}, 1);
    m_collectionView->setDataSource(sharedAs<RQSupportViewController>());
    m_collectionView->setDelegate(sharedAs<RQSupportViewController>());
    m_collectionView->setBackgroundColor(root->backgroundColor());
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    // Uses the same card class as the trip screen. The cast in
    // collectionViewCellForItemAtIndexPath depends on this registration.
    m_collectionView->registerClass(
        RQCardCollectionViewCell::identifier(), [] { return RQSupportTripDetailViewController::TripCardCell::create(); });
    m_collectionView->setAccessibilityIdentifier("support.list");
    // The list is created with an empty frame and placed by constraints in
    // updateViewConstraints(); constraints made from its autoresizing mask would conflict with
    // those.
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_collectionView);
    root->bringSubviewToFront(*bar);
    root->setNeedsUpdateConstraints();

    // Comes last because the replies end in a reload of the list, which has to exist by then.
    requestSupportContent();
}

void RQSupportViewController::updateViewConstraints()
{
    RQViewController::updateViewConstraints();
    // The constraints may be updated before viewDidLoad has made the list, and then there is
    // nothing to pin.
    if (m_collectionView)
        RQPinTripScreenList(*this, m_collectionView, m_constraints);
}

void RQSupportViewController::requestSupportContent()
{
    m_loadingView = RQAddTripLoadingOverlay(*view());
    // Set in full before either request goes out. If the first one answered at once, a count
    // raised step by step would reach zero early and show half the content. The number must match
    // the requests below.
    m_pendingRequests = 2;
    m_supportServer->requestTripsHistoryWithLimit(kTripsLimit, 0,
        platform::weakBlock(this, [](RQSupportViewController& self, std::vector<std::shared_ptr<RQTripReceipt>> trips,
                                      std::optional<platform::Error> error) {
            // A failure leaves no value, while a rider without trips gives an empty vector;
            // tripCount() is 0 for both. Either way the reply is counted, or the overlay would
            // never go.
            if (error)
                self.m_tripsArray.reset();
            else
                self.m_tripsArray = std::move(trips);
            self.contentDidArrive();
        }));
    m_supportServer->requestProblemTreesWithCompletionHandler(
        platform::weakBlock(this, [](RQSupportViewController& self, std::vector<std::shared_ptr<RQSupportCategory>> trees,
                                      std::optional<platform::Error> error) {
            if (error)
                self.m_supportCategories.reset();
            else
                self.m_supportCategories = std::move(trees);
            self.contentDidArrive();
        }));
}

// Counts replies without regard to their order: the first takes the count from 2 to 1 and returns,
// the second takes it to 0 and goes on. Each request must therefore get here exactly once, whether
// it succeeded or failed.
void RQSupportViewController::contentDidArrive()
{
    if (--m_pendingRequests > 0)
        return;
    // The member is emptied before the fade, so loadingView() is null by the time the list
    // reloads.
    RQFadeOutTripLoadingOverlay(std::exchange(m_loadingView, nullptr));
    m_collectionView->reloadData();
}

void RQSupportViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::optional<int> RQSupportViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    return 3;
}

// No trips give neither card nor row, one trip gives the card alone, and two give both. As at most
// kTripsLimit trips are asked for, tripCount() tells whether there are more, not how many.
int RQSupportViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    switch (section) {
    case kLastTripSection:
        return tripCount() > 0 ? 1 : 0;
    case kAllTripsSection:
        return tripCount() > 1 ? 1 : 0;
    case kCategoriesSection:
        return static_cast<int>(categoryCount());
    default:
        return 0;
    }
}

std::shared_ptr<platform::CollectionViewCell> RQSupportViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    if (path.section == kLastTripSection) {
        auto card = std::static_pointer_cast<RQSupportTripDetailViewController::TripCardCell>(
            list.dequeueReusableCellWithIdentifier(RQCardCollectionViewCell::identifier(), path));
        // The first trip in the server's answer is taken as the latest; nothing sorts them here.
        // The vector is read unchecked because this row exists only when tripCount() is above
        // zero.
        card->showTrip(*m_tripsArray->front());
        card->maskCornersForIndex(0, 1);
        card->setAccessibilityIdentifier("support.lastTrip");
        return card;
    }
    if (path.section == kAllTripsSection) {
        auto row = std::static_pointer_cast<RQCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
        row->setStyle(2);
        row->setAccessoryStyle(1);
        row->textLabel()->setText(localized("view_all_trips"));
        row->maskCornersForIndex(0, 1);
        row->setAccessibilityIdentifier("support.allTrips");
        return row;
    }
    // Every other section has returned by now, so this is a category row, and such rows exist only
    // when the categories are set. at() throws on an item outside them.
    return RQSupportListViewController::categoryCell(list, path, *m_supportCategories->at(static_cast<std::size_t>(path.item)),
        static_cast<int>(categoryCount()), "support.category." + std::to_string(path.item));
}

std::optional<std::string> RQSupportViewController::collectionViewTitleForHeaderInSection(RQCollectionView&, int section)
{
    // The row to all trips has no heading of its own and so stands under the card's.
    if (section == kLastTripSection && tripCount() > 0)
        return localized("issue_about_your_trip");
    if (section == kCategoriesSection && categoryCount() > 0)
        return std::string(kSupportOtherIssuesTitle);
    return std::nullopt;
}

std::optional<platform::Size> RQSupportViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath& path)
{
    // All rows share the category row's width; only the card replaces the height.
    auto size = RQSupportListViewController::categoryRowSize(list);
    if (path.section == kLastTripSection)
        size.height = RQCardCollectionViewCell::cellHeight();
    return size;
}

std::optional<int> RQSupportViewController::collectionViewStyleForHeaderInSection(RQCollectionView&, int section)
{
    return section == kAllTripsSection ? 0 : 3;
}

void RQSupportViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Done before the section is looked at, so the highlight goes whatever the row leads to.
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    const auto self = sharedAs<platform::ViewController>();
    std::shared_ptr<platform::ViewController> screen;
    // Each branch repeats the condition under which its row is shown, because front() and [] do no
    // checks. With 3 categories, items 0 to 2 open a screen and item 3 matches no branch.
    if (path.section == kLastTripSection && tripCount() > 0) {
        screen = RQSupportTripDetailViewController::create(m_tripsArray->front(), m_supportServer, self);
    } else if (path.section == kAllTripsSection && tripCount() > 1) {
        screen = RQTripHistoryViewControllerRider::create(m_supportServer, RQTripHistoryViewController::kDetailTypeSupport);
    } else if (path.section == kCategoriesSection && path.item >= 0 && static_cast<std::size_t>(path.item) < categoryCount()) {
        // The null receipt marks a general question, tied to no trip, unlike the issues opened
        // from the trip screen.
        screen = RQSupportListViewController::screenForCategory(
            (*m_supportCategories)[static_cast<std::size_t>(path.item)], nullptr, m_supportServer, self);
    }
    RQSupportListViewController::pushSupportScreen(*this, screen);
}

} // namespace rider
