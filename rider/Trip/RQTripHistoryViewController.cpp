/*
 * Runs a paged list from two pieces of state: the trips held and what follows them. viewDidLoad
 * builds the list, puts up the overlay and asks for offset 0. Each answer goes through
 * pageDidLoad, which appends the trips, picks the list end and normally has updateSectionTitles
 * regroup and reload. The reload calls back into the data source methods, where section n is trip
 * n and the section past the last trip holds the spinner or message. Cards near the end coming
 * into view ask for the next page, unless m_requestingMoreTrips says one is pending. A tap leads
 * to openTrip, which gets its screen through the seam.
 */
#include "rider/Trip/RQTripHistoryViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Trip/RQTripDateText.h"
#include "rider/Trip/RQTripHistoryScreensSeam.h"
#include "rider/Trip/RQTripPictureSlot.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQActivityIndicatorCollectionViewCell.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQButtonCollectionViewCell.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLoadingView.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr double kHistoryMessageHeight = 60;
constexpr const char* kHistoryMessageCell = "RQTripHistoryMessageCell";
constexpr double kDateMinimumScale = 0.6;

// A history card that keeps its two pictures' loads, so that a reused card drops the pictures of
// the trip it showed before.
class RQTripHistoryCardCell final : public RQCardCollectionViewCell {
public:
    static std::shared_ptr<RQTripHistoryCardCell> create() { return make<RQTripHistoryCardCell>({}); }
    using RQCardCollectionViewCell::RQCardCollectionViewCell;

    RQTripPictureSlot photo;
    RQTripPictureSlot map;

protected:
    void setUp() override
    {
        RQCardCollectionViewCell::setUp();
        // The date with its time is long beside the fare on a narrow screen: it shrinks rather
        // than lose its time.
        textLabel()->setAdjustsFontSizeToFitWidth(true);
        textLabel()->setMinimumScaleFactor(kDateMinimumScale);
        // Until this runs the slots are default-made and have no view, so a load would show
        // nothing. Each slot serves one image view of the card and holds it weakly.
        photo = RQTripPictureSlot(imageView());
        map = RQTripPictureSlot(cardImageView());
    }
};

std::string historyStatusText(RQTripReceiptStatus status)
{
    switch (status) {
    case RQTripReceiptStatus::Canceled:
        return localized("canceled");
    case RQTripReceiptStatus::FareSplit:
        return localized("fare_split");
    case RQTripReceiptStatus::DriverCanceled:
        return localized("driver_canceled");
    // Any other status gives an empty text, which also clears the label of a card reused from a
    // canceled or split trip.
    default:
        return {};
    }
}

} // namespace

std::shared_ptr<RQTripHistoryViewController> RQTripHistoryViewController::create(
    std::shared_ptr<RQSupportServer> server, int detailType)
{
    return std::make_shared<RQTripHistoryViewController>(std::move(server), detailType);
}

RQTripHistoryViewController::RQTripHistoryViewController(std::shared_ptr<RQSupportServer> server, int detailType)
    : m_supportServer(std::move(server))
    , m_detailType(detailType)
{
}

RQTripHistoryViewController::~RQTripHistoryViewController() = default;

std::shared_ptr<RQTripHistoryViewControllerRider> RQTripHistoryViewControllerRider::create(
    std::shared_ptr<RQSupportServer> server, int detailType)
{
    return std::make_shared<RQTripHistoryViewControllerRider>(std::move(server), detailType);
}

RQTripHistoryViewControllerRider::RQTripHistoryViewControllerRider(std::shared_ptr<RQSupportServer> server, int detailType)
    : RQTripHistoryViewController(std::move(server), detailType)
{
    // Runs before the view is loaded: there are no trips to count and no list to reload yet, so
    // this only stores the grouping. The titles are worked out when the first page arrives.
    setGroupType(kGroupTypeRecentAndOlder);
}

void RQTripHistoryViewController::setGroupType(int groupType)
{
    m_groupType = groupType;
    updateSectionTitles();
}

void RQTripHistoryViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());

    // A detail type that is neither of the two known values leaves the title empty.
    std::string title;
    if (m_detailType == kDetailTypeSupport)
        title = localized("select_a_trip");
    else if (m_detailType == kDetailTypeTripDetails)
        title = localized("trip_history");
    title = capitals(title);
    const auto& bar = titleBar();
    bar->setTitle(title, false);
    setTitle(title);
    bar->setBackgroundSchema(1);
    bar->setDelegate(sharedAs<RQTripHistoryViewController>());
    RQShowTripScreenBackButton(*bar, "tripHistory.back");

    m_collectionView = RQCollectionView::create(root->bounds(), 1);
    m_collectionView->setDelegate(sharedAs<RQTripHistoryViewController>());
    m_collectionView->setDataSource(sharedAs<RQTripHistoryViewController>());
    m_collectionView->setContentInset({ 0, 0, 15, 0 });
    // Registered under the base card's identifier but creating the subclass. The cast in
    // collectionViewCellForItemAtIndexPath relies on this pairing, so change both together.
    m_collectionView->registerClass(RQCardCollectionViewCell::identifier(), [] { return RQTripHistoryCardCell::create(); });
    m_collectionView->registerClass(
        RQActivityIndicatorCollectionViewCell::identifier(), [] { return RQActivityIndicatorCollectionViewCell::create(); });
    m_collectionView->registerClass(kHistoryMessageCell, [] { return RQCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQButtonCollectionViewCell::identifier(), [] { return RQButtonCollectionViewCell::create(); });
    m_collectionView->setAccessibilityIdentifier("tripHistory.list");
    // updateViewConstraints pins the list with constraints, and constraints derived from its
    // initial frame would conflict with those.
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_collectionView);
    // The list was added last and would otherwise lie over the title bar.
    root->bringSubviewToFront(*bar);
    root->setNeedsUpdateConstraints();

    // The overlay goes up before the request because pageDidLoad takes it down. Shown after an
    // answer that had already come, it would stay on screen.
    showLoadingOverlay();
    requestTripHistoryWithOffset(0);
}

void RQTripHistoryViewController::showLoadingOverlay()
{
    if (!m_loadingView)
        m_loadingView = RQAddTripLoadingOverlay(*view());
}

void RQTripHistoryViewController::updateViewConstraints()
{
    RQViewController::updateViewConstraints();
    // The constraints can be updated before viewDidLoad has made the list, when there is nothing
    // to pin.
    if (!m_collectionView)
        return;
    RQPinTripScreenList(*this, m_collectionView, m_constraints);
}

// Does not check for a pending request itself: the display and retry paths look at
// m_requestingMoreTrips before calling. A second request for the same offset would append the same
// trips twice.
void RQTripHistoryViewController::requestTripHistoryWithOffset(std::uint64_t offset)
{
    // Set before the server is called, so that even an answer delivered at once leaves the flag
    // cleared rather than stuck at true.
    m_requestingMoreTrips = true;
    m_supportServer->requestTripsHistoryWithLimit(kPageSize, offset,
        platform::weakBlock(this, [](RQTripHistoryViewController& self, std::vector<std::shared_ptr<RQTripReceipt>> page,
                                      std::optional<platform::Error> error) {
            // An error becomes nullopt, which keeps a failed page apart from an empty one: the
            // first offers a retry, the second means there is nothing further to show.
            if (error)
                self.pageDidLoad(std::nullopt);
            else
                self.pageDidLoad(std::move(page));
        }));
}

// The count of trips held decides whether more may come. Ten trips after a full first page give 10
// % 10 == 0, so the spinner follows; a next page of seven makes 17, which leaves a remainder and
// ends the list. If that next page is empty instead, the count is still 10, and only pageWasEmpty
// stops the spinner.
void RQTripHistoryViewController::pageDidLoad(std::optional<std::vector<std::shared_ptr<RQTripReceipt>>> page)
{
    // Emptying the member as the overlay is handed over lets showLoadingOverlay create another if
    // the rider retries with no trips held.
    RQFadeOutTripLoadingOverlay(std::exchange(m_loadingView, nullptr));
    const bool pageWasEmpty = page && page->empty();
    // Kept to see whether an empty page changed the end of the list. Going from the spinner to
    // nothing still needs a reload to remove the spinner.
    const auto endBefore = m_listEnd;
    if (page)
        m_tripsArray.insert(m_tripsArray.end(), page->begin(), page->end());
    // Cleared before any reload below, so that cards displayed by that reload can ask for the next
    // page.
    m_requestingMoreTrips = false;

    // The spinner shows only while a page may still bring trips: a failure or a rider without
    // trips is said plainly instead of spinning for ever.
    if (!page)
        m_listEnd = ListEnd::Failed;
    else if (m_tripsArray.empty())
        m_listEnd = ListEnd::NoTrips;
    else if (!pageWasEmpty && m_tripsArray.size() % kPageSize == 0)
        m_listEnd = ListEnd::LoadingMore;
    else
        m_listEnd = ListEnd::None;
    // A page that brings nothing new leaves the list as it is. Reloaded, its last cards would show
    // again and ask for the same empty page at once, round after round, their pictures cleared
    // before they arrive and a tap lost in each reload.
    if (pageWasEmpty && m_listEnd == endBefore && !m_tripsArray.empty())
        return;
    updateSectionTitles();
}

void RQTripHistoryViewController::retryButtonTouchUpInside()
{
    // A second tap while the retry is still loading is ignored, so the same page is not asked for
    // and appended twice.
    if (m_requestingMoreTrips)
        return;
    // With no cards to show, the message and button give way to the full overlay, as in the first
    // load. With cards, they stay and only the end of the list turns into the spinner.
    if (m_tripsArray.empty()) {
        m_listEnd = ListEnd::None;
        showLoadingOverlay();
    } else {
        m_listEnd = ListEnd::LoadingMore;
    }
    // Asked for before the list reloads, so that the spinner coming into view asks for nothing more.
    requestTripHistoryWithOffset(m_tripsArray.size());
    if (m_collectionView)
        m_collectionView->reloadData();
}

void RQTripHistoryViewController::updateSectionTitles()
{
    // Rebuilt from nothing each time, because a new page can move the section where the older
    // trips start.
    m_sectionTitleDictionary.clear();
    if (m_groupType == kGroupTypeRecentAndOlder) {
        // Replaces the bottom inset of 15 set in viewDidLoad. The call from the constructor comes
        // before the list exists, so the change takes effect with the first answer.
        if (m_collectionView)
            m_collectionView->setContentInset({});
        const auto now = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(platform::Clock::current().secondsSince1970())));
        // 604800 seconds is seven days. The comparison below is strict, so a trip exactly that old
        // counts as older, and so does a trip without a date.
        const auto cutoff = now - kRecentAge;
        int recent = 0;
        int older = 0;
        for (const auto& trip : m_tripsArray) {
            if (trip->date() && *trip->date() > cutoff)
                ++recent;
            else
                ++older;
        }
        // The server sends the newest first: the older trips start after the recent ones.
        if (recent > 0)
            m_sectionTitleDictionary[0] = localized("last_7_days");
        // The number of recent trips is also the index of the first older one, since each trip has
        // its own section. Three recent and five older trips put the titles at sections 0 and 3;
        // with no recent trips the older title goes to section 0. This holds only while the recent
        // trips come first in the array.
        if (older > 0)
            m_sectionTitleDictionary[recent] = localized("older_trips");
    }
    if (m_collectionView)
        m_collectionView->reloadData();
}

std::optional<int> RQTripHistoryViewController::endSection() const
{
    if (m_listEnd == ListEnd::None)
        return std::nullopt;
    // One past the last trip: with 10 trips held, the cards take sections 0 to 9 and the end takes
    // 10.
    return static_cast<int>(m_tripsArray.size());
}

void RQTripHistoryViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::optional<int> RQTripHistoryViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    return static_cast<int>(m_tripsArray.size()) + (endSection() ? 1 : 0);
}

int RQTripHistoryViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    if (isTripSection(section))
        return 1;
    // An absent end section compares unequal to any number, so no separate check is needed. After
    // a failure the section has two items, the message at 0 and the retry button at 1.
    if (section == endSection())
        return m_listEnd == ListEnd::Failed ? 2 : 1;
    return 0;
}

std::shared_ptr<platform::CollectionViewCell> RQTripHistoryViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    // Sections below the trip count are cards. Past this branch the path is in the end section,
    // and m_listEnd alone tells which cell belongs there.
    if (isTripSection(path.section)) {
        const auto& trip = m_tripsArray[static_cast<std::size_t>(path.section)];
        auto card = std::static_pointer_cast<RQTripHistoryCardCell>(
            list.dequeueReusableCellWithIdentifier(RQCardCollectionViewCell::identifier(), path));
        card->maskCornersForIndex(0, 1);
        // A reload often gives a card the trip it already shows; the slot then keeps the picture
        // instead of fetching it again.
        card->photo.load(trip->driverImageURL());
        card->map.load(trip->smallMapImageURLString());
        const auto date = RQTripDateText(trip->date());
        card->textLabel()->setText(date);
        card->detailTextLabel()->setText(trip->vehicleMake().value_or("") + " " + trip->vehicleModel().value_or(""));
        card->infoTextLabel()->setText(trip->fareTotal().value_or(""));
        card->otherLabel()->setText(historyStatusText(trip->status()));
        card->setAccessibilityIdentifier("tripHistory.trip." + std::to_string(path.section));
        card->setAccessibilityLabel(date);
        card->setNeedsUpdateConstraints();
        return card;
    }
    if (m_listEnd == ListEnd::LoadingMore) {
        auto spinner = std::static_pointer_cast<RQActivityIndicatorCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQActivityIndicatorCollectionViewCell::identifier(), path));
        spinner->activityIndicator()->startAnimating();
        spinner->setAccessibilityIdentifier("tripHistory.loadingMore");
        return spinner;
    }
    if (m_listEnd == ListEnd::Failed && path.item == 1) {
        auto retry = std::static_pointer_cast<RQButtonCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQButtonCollectionViewCell::identifier(), path));
        retry->setStyle(4);
        retry->button()->setTitle(capitals(localized("try_again")), platform::ControlState::Normal);
        retry->button()->setAccessibilityIdentifier("tripHistory.retry");
        // A reused button cell still carries the target from its earlier use. Without clearing it
        // first, targets would pile up and one tap would call the retry several times.
        retry->button()->removeTarget(nullptr);
        retry->button()->addTarget(
            this, [](RQTripHistoryViewController& self, platform::Control&) { self.retryButtonTouchUpInside(); },
            platform::ControlEvent::TouchUpInside);
        return retry;
    }
    // Reached for the first item after a failure and for a rider without trips; the text below
    // tells the two apart.
    auto message = std::static_pointer_cast<RQCollectionViewCell>(list.dequeueReusableCellWithIdentifier(kHistoryMessageCell, path));
    message->setStyle(4);
    message->textLabel()->setTextAlignment(platform::TextAlignment::Center);
    message->textLabel()->setNumberOfLines(0);
    message->textLabel()->setText(
        localized(m_listEnd == ListEnd::Failed ? "trip_history_failed" : "trip_history_empty"));
    message->setAccessibilityIdentifier("tripHistory.message");
    return message;
}

std::optional<std::string> RQTripHistoryViewController::collectionViewTitleForHeaderInSection(RQCollectionView&, int section)
{
    if (auto found = m_sectionTitleDictionary.find(section); found != m_sectionTitleDictionary.end())
        return found->second;
    return std::nullopt;
}

// Chooses by the same tests, in the same order, as collectionViewCellForItemAtIndexPath. A new
// kind of end cell has to be added to both, or it gets the height of another.
std::optional<platform::Size> RQTripHistoryViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath& path)
{
    const double width = RQCollectionViewCell::cellWidthWithStyle(2, list.bounds().width());
    if (isTripSection(path.section))
        return platform::Size { width, RQCardCollectionViewCell::cellHeight() };
    if (m_listEnd == ListEnd::LoadingMore)
        return platform::Size { width, kSpinnerHeight };
    if (m_listEnd == ListEnd::Failed && path.item == 1)
        return platform::Size { width, RQButtonCollectionViewCell::cellHeight() };
    return platform::Size { width, kHistoryMessageHeight };
}

std::optional<int> RQTripHistoryViewController::collectionViewStyleForHeaderInSection(RQCollectionView&, int)
{
    return 3;
}

void RQTripHistoryViewController::collectionViewWillDisplayCellForItemAtIndexPath(
    RQCollectionView&, platform::CollectionViewCell&, const platform::IndexPath& path)
{
    // After a failure the rider chooses when to try again.
    if (m_requestingMoreTrips || m_listEnd == ListEnd::Failed)
        return;
    const auto held = m_tripsArray.size();
    // With 10 trips held, sections 6 to 9 and the spinner at 10 ask for more, since 6 + 4 reaches
    // 10. Fewer than four trips never ask. The end state None does not stop the request: 17 trips
    // still ask for offset 17, and pageDidLoad absorbs the empty answer without reloading.
    if (held >= kPrefetchDistance && static_cast<std::size_t>(path.section) + kPrefetchDistance >= held)
        requestTripHistoryWithOffset(held);
}

std::optional<bool> RQTripHistoryViewController::collectionViewShouldSelectItemAtIndexPath(
    RQCollectionView&, const platform::IndexPath& path)
{
    // Keeps the spinner, the message and the retry cell from being selected; the retry button
    // handles its own touches.
    return isTripSection(path.section);
}

void RQTripHistoryViewController::collectionViewDidSelectItemAtIndexPath(RQCollectionView& list, const platform::IndexPath& path)
{
    // Guards the index below, as the end section has no trip behind it.
    if (!isTripSection(path.section))
        return;
    openTrip(m_tripsArray[static_cast<std::size_t>(path.section)]);
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
}

void RQTripHistoryViewController::openTrip(const std::shared_ptr<RQTripReceipt>& trip)
{
    std::shared_ptr<platform::ViewController> screen;
    if (m_detailType == kDetailTypeSupport) {
        // Passes this history as the screen to return to once the report is sent.
        screen = RQMakeSupportTripDetailViewController(trip, m_supportServer, sharedAs<platform::ViewController>());
    } else {
        const auto& make = RQTripHistoryScreensSeam::shared().makeTripDetailsViewController;
        // Nothing stands in for the details screen: without a maker, screen stays null and the tap
        // opens nothing.
        if (make)
            screen = make.function()(trip, m_supportServer);
    }
    if (!screen)
        return;
    // Carries the hidden state of the title bar over to the next screen before it is pushed. A
    // screen of another class gives null here and is pushed unchanged.
    if (auto kit = std::dynamic_pointer_cast<RQViewController>(screen))
        kit->setTitleBarHidden(titleBarHidden());
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, platform::Animated::Yes);
}

} // namespace rider
