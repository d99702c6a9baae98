/*
 * Runs the place search screen: a search bar, a row that offers to search for the typed text, a
 * sectioned table and an empty state. A request without a query fills m_noQueryResults; a
 * submitted query fills m_queryResults from the rider service and the geocoder at once. Answers,
 * failures and typing end in reloadTable, which picks the results for m_searchMode, filters them
 * and rebuilds the section keys that the table callbacks index. layoutViewsAnimated derives the
 * frames from a few flags, so the handlers set flags first and lay out afterwards. Request
 * callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "rider/Location/RQSearchViewController.h"

#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Location/RQLocationSearchResults.h"
#include "rider/Location/RQLocationTableViewCell.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/location/Location.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <cmath>

namespace rider {

using namespace std::chrono_literals;

namespace {

constexpr platform::Duration kLayoutAnimation = 300ms;
constexpr double kHeaderHeight = 20;
constexpr double kQueryLabelHeight = 20;

std::string upper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// An unknown key reads the places list, as there is no error case. The reference points into
// `results`, so it must be used or copied before that list is replaced.
const std::optional<RQLocationSearchResults::Places>& listFor(const RQLocationSearchResults& results, const std::string& key)
{
    if (key == RQSearchViewController::kRecentResults)
        return results.recentResults();
    if (key == RQSearchViewController::kNearbyResults)
        return results.nearbyResults();
    if (key == RQSearchViewController::kAddresses)
        return results.addresses();
    return results.places();
}

// Mirrors listFor branch by branch. A new section key has to be added to both, or it would
// silently read and write the places list.
void setListFor(RQLocationSearchResults& results, const std::string& key, RQLocationSearchResults::Places places)
{
    if (key == RQSearchViewController::kRecentResults)
        results.setRecentResults(std::move(places));
    else if (key == RQSearchViewController::kNearbyResults)
        results.setNearbyResults(std::move(places));
    else if (key == RQSearchViewController::kAddresses)
        results.setAddresses(std::move(places));
    else
        results.setPlaces(std::move(places));
}

// Whether `haystack` holds `needle`, both lower-cased by the rider's language.
bool containsIgnoringCase(const std::string& haystack, const std::string& needle)
{
    // An empty needle is found in every string; reloadTable only asks when the search text is not
    // empty.
    const auto locale = platform::Locale::current();
    return locale.lowercaseString(haystack).find(locale.lowercaseString(needle)) != std::string::npos;
}

// An invalid coordinate becomes no location at all, so that a search request goes out without a
// position rather than with a meaningless one.
std::optional<platform::Location> systemLocation(const RQLocation& location)
{
    const auto coordinate = location.locationCoordinate2D();
    if (!platform::isValidCoordinate(coordinate))
        return std::nullopt;
    return platform::Location(coordinate);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The search-for row

std::shared_ptr<RQSearchForQueryButton> RQSearchForQueryButton::create(const platform::Rect& frame)
{
    auto button = std::make_shared<RQSearchForQueryButton>(frame);
    button->buildParts();
    return button;
}

RQSearchForQueryButton::RQSearchForQueryButton(const platform::Rect& frame)
    : platform::View(frame)
{
}

void RQSearchForQueryButton::buildParts()
{
    const auto frame = this->frame();
    const double width = frame.size.width;
    const double height = frame.size.height;
    m_searchIcon = platform::Layer::create();
    // Centres the icon in the row: a height of 44 puts its top at 14. The label starts at 40 and
    // keeps the same margin of 12 on the right, hence width - 52.
    m_searchIcon->setFrame({ 12, std::round((height - 16) / 2), 16, 16 });
    layer()->addSublayer(m_searchIcon);
    // Tall enough for the descenders of a 16-point font: "Ferry" keeps its "y" whole.
    m_queryLabel = platform::Label::create({ 40, std::round((height - kQueryLabelHeight) / 2), width - 52, kQueryLabelHeight });
    m_queryLabel->setFont(RQFont::narrowMedium16());
    m_queryLabel->setBackgroundColor(platform::Color::clear());
    m_queryLabel->setAdjustsFontSizeToFitWidth(true);
    // Long queries shrink to 0.5625 of the 16-point font, which is 9 points, before the tail is
    // cut.
    m_queryLabel->setMinimumScaleFactor(0.5625);
    m_queryLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    addSubview(m_queryLabel);
    setActive(false);
}

// The target is kept weakly and only as a sign of life: touchesEnded runs the action while the
// target still exists, but does not pass it on.
void RQSearchForQueryButton::addTarget(std::weak_ptr<platform::Object> target, Action action)
{
    m_target = std::move(target);
    m_action = std::move(action);
}

void RQSearchForQueryButton::setQuery(const std::string& query)
{
    m_queryLabel->setText(localized("search_for") + " \u201C" + query + "\u201D");
}

void RQSearchForQueryButton::draw(platform::Context& context, const platform::Rect& rect)
{
    // The base class draws first, so that it cannot paint over the one-point line along the bottom
    // edge.
    platform::View::draw(context, rect);
    const double height = bounds().size.height;
    context.fillRect({ 0, height - 1, bounds().size.width, 1 }, platform::Color::rgb(188 / 255.0, 188 / 255.0, 188 / 255.0));
}

void RQSearchForQueryButton::setActive(bool active)
{
    // A finger moving inside the row calls this again and again; an unchanged state stops here
    // instead of loading the image each time.
    if (active == m_active)
        return;
    m_active = active;
    setBackgroundColor(active ? RQColor::tavoAccentBlue100() : platform::Color::white());
    m_queryLabel->setTextColor(active ? platform::Color::white() : RQColor::tavoBlack60());
    // The zero duration swaps the icon at once, in step with the colours, instead of letting the
    // layer fade from one image to the other.
    platform::Transaction::begin();
    platform::Transaction::setAnimationDuration(0s);
    m_searchIcon->setContents(platform::Image::named(active ? "search_icon_white.png" : "search_icon_up.png"));
    platform::Transaction::commit();
}

// Accepts a first touch inside the circle through the row's corners, not just inside the row. For
// a row of 320 by 44 the radius is about 161.5, so a finger may stray far above or below the
// centre but hardly past the left or right end. No touches count as outside.
bool RQSearchForQueryButton::isWithinRange(const platform::TouchSet& touches) const
{
    if (touches.empty())
        return false;
    const auto point = touches.front()->locationInView(this);
    const auto size = bounds().size;
    const double dx = point.x - size.width / 2;
    const double dy = point.y - size.height / 2;
    return std::hypot(dx, dy) <= std::hypot(size.width, size.height) / 2;
}

void RQSearchForQueryButton::touchesBegan(const platform::TouchSet&, const platform::Event&)
{
    setActive(true);
}

// Sliding out of range removes the highlight and sliding back restores it, matching what lifting
// the finger there would do.
void RQSearchForQueryButton::touchesMoved(const platform::TouchSet& touches, const platform::Event&)
{
    setActive(isWithinRange(touches));
}

void RQSearchForQueryButton::touchesEnded(const platform::TouchSet& touches, const platform::Event&)
{
    // The place where the finger is lifted decides, not where it went down.
    if (isWithinRange(touches) && m_action && m_target.lock())
        m_action(*this);
    setActive(false);
}

void RQSearchForQueryButton::touchesCancelled(const platform::TouchSet&, const platform::Event&)
{
    setActive(false);
}

// ------------------------------------------------------------------------------------------------
// The empty state

std::shared_ptr<RQSearchNoResultsFoundView> RQSearchNoResultsFoundView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQSearchNoResultsFoundView>(frame);
    view->buildParts();
    return view;
}

RQSearchNoResultsFoundView::RQSearchNoResultsFoundView(const platform::Rect& frame)
    : platform::View(frame)
{
}

void RQSearchNoResultsFoundView::buildParts()
{
    const auto frame = this->frame();
    setBackgroundColor(RQColor::tavoGrey20());
    // The vertical positions given here are provisional; layoutParts sets them once both labels
    // exist.
    m_iconView = platform::View::create({ std::round((frame.size.width - 84) / 2), 0, 84, 90 });
    m_iconView->layer()->setContents(platform::Image::named("search_no_results_icon.png"));
    addSubview(m_iconView);
    auto makeLabel = [&] {
        auto label = platform::Label::create({ 12, 0, frame.size.width - 24, 16 });
        label->setFont(RQFont::book16());
        label->setTextColor(RQColor::tavoGrey120());
        label->setBackgroundColor(platform::Color::clear());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5625);
        addSubview(label);
        return label;
    };
    m_noResultsLabel = makeLabel();
    m_noResultsLabel->setText(upper(localized("no_results_found")));
    m_emptyStatePlaceholderLabel = makeLabel();
    // Zero lifts the limit on lines, so a long hint wraps; its height is then measured in
    // setEmptyStatePlaceholderString.
    m_emptyStatePlaceholderLabel->setNumberOfLines(0);
    layoutParts();
}

// The optional is kept beside the label because setNoResultsLabelVisible needs to know whether a
// hint was given at all. The label is resized before layoutParts runs, since that method reads its
// height to centre the contents.
void RQSearchNoResultsFoundView::setEmptyStatePlaceholderString(std::optional<std::string> text)
{
    m_emptyStatePlaceholderString = std::move(text);
    m_emptyStatePlaceholderLabel->setText(m_emptyStatePlaceholderString.value_or(""));
    auto frame = m_emptyStatePlaceholderLabel->frame();
    // The huge height leaves the width as the only limit, so the answer is the full height of the
    // wrapped text.
    frame.size.height = std::ceil(m_emptyStatePlaceholderLabel->sizeThatFits({ frame.size.width, 1e6 }).height);
    m_emptyStatePlaceholderLabel->setFrame(frame);
    layoutParts();
}

void RQSearchNoResultsFoundView::layoutSubviews()
{
    platform::View::layoutSubviews();
    layoutParts();
}

// Centres the icon, a gap and the text in the part of the view that is not covered. With 400
// points free, an icon of 90 and text of 16, the icon goes to 135 and the text to 249. With 120
// free the usual gap of 24 does not fit, so it drops to 5, the icon goes to 5 and the text to 100.
void RQSearchNoResultsFoundView::layoutParts()
{
    const double width = bounds().size.width;
    const double height = std::max(0.0, bounds().size.height - m_coveredBottomHeight);
    const double icon = m_iconView->frame().size.height;
    // Both labels occupy the same place. Measuring with the taller one keeps the icon still when
    // one label gives way to the other.
    const double tallest = std::max(m_noResultsLabel->frame().size.height, m_emptyStatePlaceholderLabel->frame().size.height);
    double gap = 24;
    double iconY = std::round((height - icon - gap - tallest) / 2);
    if (iconY + icon + gap + tallest >= height) {
        gap = 5;
        iconY = std::round((height - icon - gap - tallest) / 2);
    }
    m_iconView->setFrame({ std::round((width - 84) / 2), iconY, 84, icon });
    for (const auto& label : { m_noResultsLabel, m_emptyStatePlaceholderLabel }) {
        auto frame = label->frame();
        frame.origin = { 12, iconY + icon + gap };
        frame.size.width = width - 24;
        label->setFrame(frame);
    }
}

void RQSearchNoResultsFoundView::setCoveredBottomHeight(double height)
{
    m_coveredBottomHeight = std::max(0.0, height);
    layoutParts();
}

// Shows either the no-results text or the hint, never both. Without a hint, passing false leaves
// the icon alone on the view.
void RQSearchNoResultsFoundView::setNoResultsLabelVisible(bool visible, bool animated)
{
    layoutParts();
    platform::Animation::animate(animated ? platform::Duration(200ms) : platform::Duration(0s), [this, visible] {
        m_noResultsLabel->setAlpha(visible ? 1 : 0);
        m_emptyStatePlaceholderLabel->setAlpha(!visible && m_emptyStatePlaceholderString ? 1 : 0);
    });
}

// ------------------------------------------------------------------------------------------------
// The screen

std::shared_ptr<RQSearchViewController> RQSearchViewController::create(const RQLocation& location,
    std::optional<std::int64_t> vehicleViewId, platform::Json noQuerySearchTypes, bool kickOffNoQuerySearch)
{
    auto screen = std::make_shared<RQSearchViewController>(location, vehicleViewId, std::move(noQuerySearchTypes), kickOffNoQuerySearch);
    // Done after construction, because a weak reference to an object cannot be had while its
    // constructor is still running.
    observeKeyboard(screen);
    return screen;
}

void RQSearchViewController::observeKeyboard(const std::shared_ptr<RQSearchViewController>& screen)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    screen->m_keyboardObservers.push_back(center.addObserver(
        platform::kKeyboardWillShowNotification, nullptr, platform::weakMethod(screen.get(), &RQSearchViewController::keyboardWillShow)));
    screen->m_keyboardObservers.push_back(center.addObserver(
        platform::kKeyboardWillHideNotification, nullptr, platform::weakMethod(screen.get(), &RQSearchViewController::keyboardWillHide)));
}

// The screen searches around its own copy of the location, so later changes to the caller's object
// do not move the search.
RQSearchViewController::RQSearchViewController(const RQLocation& location, std::optional<std::int64_t> vehicleViewId,
    platform::Json noQuerySearchTypes, bool kickOffNoQuerySearch)
    : m_kickOffNoQuerySearch(kickOffNoQuerySearch)
    , m_location(std::static_pointer_cast<RQLocation>(location.copy()))
    , m_vehicleViewId(vehicleViewId)
    , m_noQuerySearchTypes(std::move(noQuerySearchTypes))
{
}

// The table may be held elsewhere for longer than the screen, so its links back are cut first, and
// then whatever is still being requested is cancelled. The checks matter: the table exists only
// after viewDidLoad, and the operations and the geocoder only once a search has used them.
RQSearchViewController::~RQSearchViewController()
{
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
    if (m_noQueryRequestOperation)
        m_noQueryRequestOperation->cancel();
    if (m_queryRequestOperation)
        m_queryRequestOperation->cancel();
    if (m_googleService)
        m_googleService->cancelRequestOperation();
}

// May be called before the view is loaded. The text is then only stored, and viewDidLoad hands it
// to the new search bar.
void RQSearchViewController::setSearchBarPlaceholderString(std::optional<std::string> text)
{
    m_searchBarPlaceholderString = std::move(text);
    if (m_searchBar)
        m_searchBar->setPlaceholder(m_searchBarPlaceholderString.value_or(""));
}

void RQSearchViewController::setEmptyStatePlaceholderString(std::optional<std::string> text)
{
    m_emptyStatePlaceholderString = std::move(text);
    if (m_searchNoResultsFoundView)
        m_searchNoResultsFoundView->setEmptyStatePlaceholderString(m_emptyStatePlaceholderString);
}

void RQSearchViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    auto root = view();
    const auto bounds = root->bounds();

    m_searchView = platform::View::create(bounds);
    m_searchView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_searchView->setBackgroundColor(RQColor::tavoBlack60());
    root->addSubview(m_searchView);
    auto barFrame = titleBar()->frame();
    barFrame.origin.y = 0;
    titleBar()->setFrame(barFrame);
    m_searchView->addSubview(titleBar());

    // Added to the view before the search bar, so that it lies beneath the bar and appears to
    // slide out from under it. Its starting position is replaced by layoutViewsAnimated below.
    m_searchForQueryButton = RQSearchForQueryButton::create({ 0, -44, bounds.size.width, 44 });
    m_searchForQueryButton->setBackgroundColor(platform::Color::white());
    // The screen owns the button and the button owns its action, so a strong reference captured
    // here would keep all of them alive for good.
    std::weak_ptr<RQSearchViewController> weak = std::static_pointer_cast<RQSearchViewController>(shared_from_this());
    m_searchForQueryButton->addTarget(weak, [weak](RQSearchForQueryButton& button) {
        if (auto self = weak.lock())
            self->queryAction(button);
    });
    m_searchView->addSubview(m_searchForQueryButton);

    m_searchBar = RQSearchBar::create({ 0, titleBar()->frame().size.height, bounds.size.width, RQSearchBar::kSearchBarHeight });
    m_searchBar->setDelegate(weak);
    m_searchBar->setPlaceholder(m_searchBarPlaceholderString.value_or(""));
    m_searchView->addSubview(m_searchBar);

    m_searchNoResultsFoundView = RQSearchNoResultsFoundView::create({ 0, 0, bounds.size.width, 0 });
    m_searchNoResultsFoundView->setAlpha(0);
    m_searchNoResultsFoundView->setEmptyStatePlaceholderString(m_emptyStatePlaceholderString);
    m_searchView->addSubview(m_searchNoResultsFoundView);

    m_tableView = platform::TableView::create({ 0, 0, bounds.size.width, 0 }, platform::TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setDelegate(weak);
    m_tableView->setDataSource(weak);
    m_tableView->setBackgroundColor(platform::Color::white());
    m_tableView->setHidden(true);
    m_searchView->addSubview(m_tableView);

    // Needs the search bar, the row, the empty state and the table, so it follows their creation.
    // It also gives the table and the empty state their first real height.
    layoutViewsAnimated(false);
    if (m_kickOffNoQuerySearch) {
        // The overlay goes up before the request starts, because performNoQueryRequestOperation
        // ends by removing it if nothing turns out to be pending.
        showLoading();
        performNoQueryRequestOperation();
    } else {
        // With no request on its way, nothing else would bring up the empty state.
        reloadTable();
    }
}

void RQSearchViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

// Reads the text from the field each time instead of keeping a copy. Before the view is loaded, or
// without a field, the answer is empty.
std::string RQSearchViewController::searchText() const
{
    if (!m_searchBar)
        return {};
    auto field = RQSearchBar::textFieldInView(*m_searchBar);
    return field ? field->text() : std::string {};
}

bool RQSearchViewController::isSearchFieldEditing() const
{
    if (!m_searchBar)
        return false;
    auto field = RQSearchBar::textFieldInView(*m_searchBar);
    return field && field->isFirstResponder();
}

// The operation pointers double as flags for a pending request. This is why the callbacks reset
// their pointer before calling reloadTable: a finished request would otherwise still count as busy
// and hold back the empty state.
bool RQSearchViewController::isBusy() const
{
    return m_noQueryRequestOperation || m_queryRequestOperation || (m_googleService && m_googleService->isLoading());
}

// Fetches the lists shown before anything is searched for. m_noQueryRequestOperation has room for
// one request, so an earlier one is cancelled before the new one takes its place.
void RQSearchViewController::performNoQueryRequestOperation()
{
    m_hasPerfomedNoQuerySearch = true;
    cancelNoQueryRequestOperation();
    std::weak_ptr<RQSearchViewController> weak = std::static_pointer_cast<RQSearchViewController>(shared_from_this());
    m_noQueryRequestOperation = RQServiceRider::sharedInstance()->locationSearchWithQuery(std::nullopt, m_noQuerySearchTypes,
        systemLocation(*m_location), RQSharedRider()->token(), {},
        [weak](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_noQueryRequestOperation.reset();
            const auto* json = response.json.get();
            // Only an object whose message type is "OK" replaces the stored results. After any
            // other answer the previous lists stay and are shown again.
            if (json && json->is_object() && json->value("messageType", "") == "OK") {
                self->m_noQueryResults = std::make_shared<RQLocationSearchResults>();
                self->m_noQueryResults->updateWithPingResponse(json);
            }
            self->reloadTable();
        },
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock()) {
                self->m_noQueryRequestOperation.reset();
                self->reloadTable();
            }
        });
    updateNetworkActivityIndicator();
}

// Sends the text to two sources side by side: the rider service for places and the geocoder for
// addresses. Either may answer first, and each answer reloads the table, so the sections can
// appear one after the other.
void RQSearchViewController::performQueryRequestOperation()
{
    cancelQueryRequestOperation();
    if (m_googleService)
        m_googleService->cancelRequestOperation();
    // Results of the previous query are dropped at the start, since the two answers are merged
    // into one object and could otherwise mix with old lists.
    m_queryResults.reset();
    const std::string text = searchText();
    std::weak_ptr<RQSearchViewController> weak = std::static_pointer_cast<RQSearchViewController>(shared_from_this());
    m_queryRequestOperation = RQServiceRider::sharedInstance()->locationSearchWithQuery(text, platform::Json::array({ kPlaces }),
        systemLocation(*m_location), RQSharedRider()->token(), {},
        [weak](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_queryRequestOperation.reset();
            const auto* json = response.json.get();
            if (json && json->is_object() && json->value("messageType", "") == "OK") {
                // The geocoder may have answered already; creating a new object regardless would
                // lose its addresses.
                if (!self->m_queryResults)
                    self->m_queryResults = std::make_shared<RQLocationSearchResults>();
                self->m_queryResults->updateWithPingResponse(json);
            }
            self->reloadTable();
        },
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock()) {
                self->m_queryRequestOperation.reset();
                self->reloadTable();
            }
        });
    if (!m_googleService)
        m_googleService = RQGoogleGeocodeService::create();
    // Mode 0 leaves out the address types unsuited to a pickup; any other mode uses the
    // destination list.
    const auto& filter = m_filterMode == 0 ? RQAddress::pickupFilterOutGoogleTypes() : RQAddress::destinationFilterOutGoogleTypes();
    m_googleService->requestAddressWithIncompleteAddress(text, filter, m_location->locationCoordinate2D(),
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The geocoder's request is closed before reloadTable, whose isBusy check asks the
            // service whether it is still loading.
            self->m_googleService->cancelRequestOperation();
            if (!self->m_queryResults)
                self->m_queryResults = std::make_shared<RQLocationSearchResults>();
            self->m_queryResults->setAddresses(self->m_googleService->locations());
            self->reloadTable();
        },
        [weak] {
            // A failed geocoder leaves m_queryResults alone, so places from the rider service stay
            // on the screen.
            if (auto self = weak.lock()) {
                self->m_googleService->cancelRequestOperation();
                self->reloadTable();
            }
        });
    updateNetworkActivityIndicator();
}

void RQSearchViewController::cancelNoQueryRequestOperation()
{
    if (m_noQueryRequestOperation)
        m_noQueryRequestOperation->cancel();
    m_noQueryRequestOperation.reset();
}

// Clearing the pointer is as important as cancelling, since isBusy looks only at whether it is
// set. Calling this with nothing pending does no harm.
void RQSearchViewController::cancelQueryRequestOperation()
{
    if (m_queryRequestOperation)
        m_queryRequestOperation->cancel();
    m_queryRequestOperation.reset();
}

void RQSearchViewController::searchBarTextDidBeginEditing(RQSearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
}

// Typing sends no request. It reveals or hides the search-for row and, in mode 0, narrows the
// lists already loaded. After a submitted search, in mode 1, the results of that search stay
// unfiltered until the next one.
void RQSearchViewController::searchBarTextDidChange(RQSearchBar&, const std::string& text)
{
    m_showSearchForQueryButton = !text.empty();
    m_searchForQueryButton->setQuery(text);
    std::weak_ptr<RQSearchViewController> weak = std::static_pointer_cast<RQSearchViewController>(shared_from_this());
    // The table is reloaded when the slide has ended. reloadTable reads the field at that moment,
    // so after quick typing it filters by the latest text.
    layoutViewsAnimated(true, [weak] {
        if (auto self = weak.lock())
            self->reloadTable();
    });
}

void RQSearchViewController::searchBarDidClickSearch(RQSearchBar&)
{
    // Cleared before the keyboard is dismissed, because keyboardWillHide lays out the screen from
    // this flag and so tucks the row away in the same movement.
    m_showSearchForQueryButton = false;
    m_searchMode = 1;
    if (auto field = RQSearchBar::textFieldInView(*m_searchBar))
        field->resignFirstResponder();
    // reloadTable does not run until an answer arrives, so an old empty-state message has to be
    // hidden by hand.
    m_searchNoResultsFoundView->setAlpha(0);
    showLoading();
    performQueryRequestOperation();
}

void RQSearchViewController::queryAction(RQSearchForQueryButton&)
{
    searchBarDidClickSearch(*m_searchBar);
}

// Returns to the unsearched state. The flags and the text are reset first, since the layout and
// the final reloadTable both depend on them. The stored no-query results are kept and appear again
// at once, unfiltered.
void RQSearchViewController::searchBarDidClickCancel(RQSearchBar& bar)
{
    m_searchMode = 0;
    m_pushSearchBarToTop = false;
    m_showSearchForQueryButton = false;
    auto field = RQSearchBar::textFieldInView(bar);
    if (field)
        field->setText({});
    m_searchForQueryButton->setQuery({});
    // Dismissing the keyboard leads to a layout through keyboardWillHide. If the field was not
    // being edited no such notification follows, so the layout is started here.
    if (field && field->isFirstResponder())
        field->resignFirstResponder();
    else
        layoutViewsAnimated(true);
    bar.setShowsCancelButton(false, true);
    // All three requests are stopped, so that the reload below sees nothing pending and can show
    // the empty state if there are no lists.
    cancelNoQueryRequestOperation();
    cancelQueryRequestOperation();
    if (m_googleService)
        m_googleService->cancelRequestOperation();
    removeLoadingOverlay();
    reloadTable();
}

// Repeats the kind of search now on show. In mode 1 the query is read from the field again, so
// edits made since the last search take part.
void RQSearchViewController::refresh()
{
    if (m_searchMode == 1)
        performQueryRequestOperation();
    else
        performNoQueryRequestOperation();
}

// Answers a copy of the list, and an empty one when there are no results or the list is unset, so
// callers need no checks. The places themselves are shared, not copied.
std::vector<std::shared_ptr<RQLocation>> RQSearchViewController::filteredResults(const std::string& key) const
{
    if (!m_filteredResults)
        return {};
    return listFor(*m_filteredResults, key).value_or(RQLocationSearchResults::Places {});
}

// Rebuilds m_filteredResults and m_filteredResultsTypes together. The second lists the keys of the
// sections that have rows, in display order, and the table callbacks use a section number as an
// index into it. Both must therefore change in one go, followed by reloadData.
void RQSearchViewController::reloadTable()
{
    updateNetworkActivityIndicator();
    const auto& source = m_searchMode == 1 ? m_queryResults : m_noQueryResults;
    m_filteredResults.reset();
    m_filteredResultsTypes.clear();
    std::vector<std::string> candidates;
    // The order here is the order of the sections. In mode 0 with m_showRecents off there are no
    // candidates, so the table gives way to the empty state.
    if (m_searchMode == 1)
        candidates = { kAddresses, kPlaces };
    else if (m_showRecents)
        candidates = { kRecentResults, kNearbyResults };

    const std::string text = searchText();
    // Only the lists loaded without a query are filtered here; the results of a submitted query
    // already answer its text.
    if (m_searchMode == 0 && !text.empty()) {
        m_filteredResults = std::make_shared<RQLocationSearchResults>();
        for (const auto& key : candidates) {
            RQLocationSearchResults::Places kept;
            if (source) {
                for (const auto& place : listFor(*source, key).value_or(RQLocationSearchResults::Places {})) {
                    // One match is enough. Typing "caf" keeps a place nicknamed "Cafe Milano" even
                    // if its address does not match, and a place without an address can still
                    // match by nickname.
                    const bool inAddress = place->address() && place->address()->containsKeyworkSubstring(text);
                    const bool inNickname = place->nickname() && !place->nickname()->empty() && containsIgnoringCase(*place->nickname(), text);
                    if (inAddress || inNickname)
                        kept.push_back(place);
                }
            }
            // A section without matches gets no key, so no header is drawn above nothing.
            if (!kept.empty()) {
                m_filteredResultsTypes.push_back(key);
                setListFor(*m_filteredResults, key, std::move(kept));
            }
        }
    } else {
        for (const auto& key : candidates) {
            if (source && listFor(*source, key) && !listFor(*source, key)->empty())
                m_filteredResultsTypes.push_back(key);
        }
        // The lists are copied into a new object, so m_filteredResults never shares its container
        // with the stored results. Lists outside the candidates are copied too, but have no
        // section key and are not shown.
        if (source) {
            m_filteredResults = std::make_shared<RQLocationSearchResults>();
            for (const auto& key : { kRecentResults, kNearbyResults, kAddresses, kPlaces }) {
                if (listFor(*source, key))
                    setListFor(*m_filteredResults, key, *listFor(*source, key));
            }
        }
    }

    if (!m_filteredResultsTypes.empty()) {
        m_tableView->setHidden(false);
        m_searchNoResultsFoundView->setAlpha(0);
    } else {
        m_tableView->setHidden(true);
        // With a request still pending it is too early to say that nothing was found; the reload
        // after that request decides. This matters when one of the two query sources fails or
        // comes back empty before the other.
        if (!isBusy()) {
            // The labels cross-fade only if the empty state was already visible, so its alpha has
            // to be read before the next line sets it to 1.
            m_searchNoResultsFoundView->setNoResultsLabelVisible(m_searchMode != 0, m_searchNoResultsFoundView->alpha() == 1);
            m_searchNoResultsFoundView->setAlpha(1);
        }
    }
    m_tableView->reloadData();
}

// The attribution row comes directly after the last place: with three places in rows 0 to 2, it is
// row 3. Indexing the list with it would run past the end, so callers test for it first.
bool RQSearchViewController::isAttributionRow(const std::string& key, int row) const
{
    return (key == kNearbyResults || key == kPlaces) && row == static_cast<int>(filteredResults(key).size());
}

int RQSearchViewController::numberOfSections(platform::TableView&)
{
    return static_cast<int>(m_filteredResultsTypes.size());
}

int RQSearchViewController::numberOfRowsInSection(platform::TableView&, int section)
{
    const auto& key = m_filteredResultsTypes.at(static_cast<std::size_t>(section));
    const int count = static_cast<int>(filteredResults(key).size());
    // Counts the extra row that isAttributionRow recognises. The two conditions on the key must
    // stay the same, or a row would be missing or looked up beyond the list.
    return count + ((key == kNearbyResults || key == kPlaces) && count > 0 ? 1 : 0);
}

std::shared_ptr<platform::TableViewCell> RQSearchViewController::cellForRow(platform::TableView& table, const platform::IndexPath& path)
{
    const auto& key = m_filteredResultsTypes.at(static_cast<std::size_t>(path.section));
    if (isAttributionRow(key, path.row())) {
        auto cell = table.dequeueReusableCell(kAttributionCellIdentifier);
        // The logo is added only to a newly made cell. Adding it on every call would stack another
        // layer on each reused cell.
        if (!cell) {
            cell = platform::TableViewCell::create(platform::TableViewCellStyle::Default, kAttributionCellIdentifier);
            cell->setUserInteractionEnabled(false);
            auto logo = platform::Layer::create();
            logo->setContents(platform::Image::named("powered_by_4sq.png"));
            // Centred across the table: a width of 320 leaves 55 points on either side.
            logo->setFrame({ std::round((table.bounds().size.width - 210) / 2), 0, 210, 24 });
            cell->contentView()->layer()->addSublayer(logo);
        }
        return cell;
    }
    const auto place = filteredResults(key).at(static_cast<std::size_t>(path.row()));
    const auto identifier = RQLocationTableViewCell::reuseIdentifierForSearchLocation(*place);
    // The cast gives null both when no cell is waiting and when the waiting one has another type,
    // so either case leads to a new cell.
    auto cell = std::dynamic_pointer_cast<RQLocationTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell)
        cell = RQLocationTableViewCell::create(RQLocationTableViewCell::cellStyleForSearchLocation(*place), identifier);
    // A reused cell still shows its former place, so the contents are set for new and reused cells
    // alike.
    cell->updateWithSearchLocation(*place);
    return cell;
}

std::optional<double> RQSearchViewController::heightForHeaderInSection(platform::TableView&, int)
{
    return kHeaderHeight;
}

std::shared_ptr<platform::View> RQSearchViewController::viewForHeaderInSection(platform::TableView& table, int section)
{
    // Every key that reloadTable can put in m_filteredResultsTypes needs a title here, because
    // at() throws for a missing one.
    static const std::map<std::string, std::string> kTitleKeys { { kRecentResults, "recent_title" },
        { kNearbyResults, "nearby_title" }, { kAddresses, "addresses_title" }, { kPlaces, "places_title" } };
    auto header = platform::View::create({ 0, 0, table.bounds().size.width, kHeaderHeight });
    header->setBackgroundColor(RQColor::tavoBlack60());
    auto label = platform::Label::create({ 10, 0, table.bounds().size.width - 20, kHeaderHeight });
    label->setText(upper(localized(kTitleKeys.at(m_filteredResultsTypes.at(static_cast<std::size_t>(section))))));
    label->setTextColor(platform::Color::white());
    label->setFont(RQFont::narrowMedium10());
    label->setBackgroundColor(platform::Color::clear());
    header->addSubview(label);
    return header;
}

void RQSearchViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    table.deselectRow(path, platform::Animated::Yes);
    // The key is copied, not referenced: the delegate may do something that reloads the table,
    // which clears m_filteredResultsTypes while the key is still in use.
    const auto key = m_filteredResultsTypes.at(static_cast<std::size_t>(path.section));
    if (isAttributionRow(key, path.row()))
        return;
    auto place = filteredResults(key).at(static_cast<std::size_t>(path.row()));
    // The choice is made, so pending searches are stopped before the delegate is told, and the
    // loading overlay goes with them.
    cancelNoQueryRequestOperation();
    cancelQueryRequestOperation();
    if (m_googleService)
        m_googleService->cancelRequestOperation();
    updateNetworkActivityIndicator();
    if (auto delegate = m_delegate.lock())
        delegate->searchViewControllerDidSelectLocation(*this, place, key);
}

// Marks a drag that began while the keyboard was up. Scrolling caused by code does not come
// through here, so it cannot dismiss the keyboard.
void RQSearchViewController::scrollViewWillBeginDragging(platform::ScrollView&)
{
    if (isSearchFieldEditing())
        m_isDragging = true;
}

// The first movement of such a drag dismisses the keyboard. This is called many times during one
// scroll, and m_alreadyEndedThisDeceleration limits the dismissal to once until deceleration ends.
void RQSearchViewController::scrollViewDidScroll(platform::ScrollView&)
{
    if (isSearchFieldEditing() && m_isDragging && !m_alreadyEndedThisDeceleration) {
        if (auto field = RQSearchBar::textFieldInView(*m_searchBar))
            field->resignFirstResponder();
        m_alreadyEndedThisDeceleration = true;
    }
}

void RQSearchViewController::scrollViewDidEndDecelerating(platform::ScrollView&)
{
    m_isDragging = false;
    m_alreadyEndedThisDeceleration = false;
}

// Replaces any overlay already up, so there is one at most. It begins below the search bar, which
// stays uncovered, and it reads the bar's current frame, so the views must exist by now.
void RQSearchViewController::showLoading()
{
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    const double top = m_searchBar->frame().maxY();
    m_loadingView = RQLoadingView::create({ 0, top, m_searchView->bounds().size.width, m_searchView->bounds().size.height - top },
        RQLoadingView::kStyleSpinner, localized("loading"), false);
    // Touches go through to what lies beneath the overlay.
    m_loadingView->setUserInteractionEnabled(false);
    m_searchView->addSubview(m_loadingView);
}

void RQSearchViewController::removeLoadingOverlay()
{
    // Moving the pointer out leaves m_loadingView empty straight away. A second call during the
    // fade then does nothing, and showLoading can put up a new overlay without touching the fading
    // one.
    auto loading = std::move(m_loadingView);
    if (!loading)
        return;
    // The overlay's superview keeps it until the fade ends; the blocks must not, or an overlay whose
    // fade never finishes (the screen went away first) would keep itself alive through them.
    platform::Animation::animate(kLayoutAnimation, [view = loading.get()] { view->setAlpha(0); },
        [weak = std::weak_ptr(loading)](bool) {
            if (auto view = weak.lock())
                view->removeFromSuperview();
        });
}

// Only ever takes the overlay away; showLoading puts it up. After a submitted query it stays until
// both the rider service and the geocoder are done.
void RQSearchViewController::updateNetworkActivityIndicator()
{
    if (!isBusy())
        removeLoadingOverlay();
}

// Places everything from the bottom of the search bar downwards. With that bottom at 108 and a row
// of 44, the hidden row sits at 64 behind the bar and the table starts at 108; the shown row sits
// at 108 and the table starts at 152. In a view 568 high the table is then 416 high.
void RQSearchViewController::layoutViewsAnimated(bool animated, std::function<void()> completion)
{
    platform::Animation::animate(animated ? kLayoutAnimation : platform::Duration(0s), [this] {
        auto bar = m_searchBar->frame();
        // A static bar keeps its own frame, while the row and the table still line up with its
        // bottom edge.
        if (!m_staticSearchBar) {
            bar.origin.y = m_pushSearchBarToTop ? 20 : titleBar()->frame().size.height;
            m_searchBar->setFrame(bar);
        }
        // The raised search bar lies over the title bar, so the covered buttons are hidden from
        // assistive technology as well.
        titleBar()->setAccessibilityElementsHidden(m_pushSearchBarToTop);
        auto row = m_searchForQueryButton->frame();
        row.origin.y = m_showSearchForQueryButton ? bar.maxY() : bar.maxY() - row.size.height;
        m_searchForQueryButton->setFrame(row);
        auto table = m_tableView->frame();
        table.origin.y = bar.maxY() + (m_showSearchForQueryButton ? row.size.height : 0);
        table.size.height = m_searchView->bounds().size.height - table.origin.y;
        m_tableView->setFrame(table);
        // The empty state fills the table's place down to the bottom; what the keyboard covers
        // only moves its contents up. Cut short instead, it would leave the screen's dark
        // background bare below it wherever no keyboard is drawn there.
        m_searchNoResultsFoundView->setCoveredBottomHeight(m_keyboardHeight);
        m_searchNoResultsFoundView->setFrame(table);
    }, [completion = std::move(completion)](bool) {
        // The completion runs even if the animation was cut short, as its finished flag is
        // ignored; a search text typed meanwhile is still applied.
        if (completion)
            completion();
    });
}

void RQSearchViewController::keyboardWillShow(const platform::Notification& notification)
{
    // The notification is sent for any keyboard in the application, so it is ignored unless this
    // screen's own field is being edited.
    if (!isViewLoaded() || !isSearchFieldEditing())
        return;
    const auto& info = notification.userInfo();
    m_keyboardHeight = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey).size.height;
    m_pushSearchBarToTop = true;
    // The layout takes place inside an animation with the keyboard's own duration and options, so
    // that the bar and the keyboard move together.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), 0s,
        platform::Keyboard::animationOptionsFromUserInfo(info), [this] { layoutViewsAnimated(false); });
}

// Does not ask whether the field is being edited, since it may already have given up the focus.
// m_pushSearchBarToTop is left as it is: the bar stays raised over the results until Cancel lowers
// it.
void RQSearchViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (!isViewLoaded())
        return;
    const auto& info = notification.userInfo();
    m_keyboardHeight = 0;
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), 0s,
        platform::Keyboard::animationOptionsFromUserInfo(info), [this] { layoutViewsAnimated(false); });
}

} // namespace rider
