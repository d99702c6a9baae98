/*
 * Lets the rider type a place, lists matches and hands the chosen one to a delegate. Typing
 * restarts a short delay before a suggestion search; the Search key or the list's last row starts
 * a full-text search at once. Both go through performSearchWithQuery, which numbers its searches
 * so that only the latest answer fills m_searchResults, the list's data. A picked result goes to
 * the delegate directly, or after its details are fetched when it has no valid coordinate.
 * Callbacks that may outlast the screen hold it weakly, so it must be owned by a shared_ptr, as
 * create() arranges.
 */
#include "rider/Map/RQLocationSearchViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Map/RQMapRegion.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCancelableBlock.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <numbers>

namespace rider {

using namespace std::chrono_literals;

namespace {

constexpr double kTitleBarHeight = 80;
// Equals the bottom of the subtitle label in the notice, 138 + 16; a change to the labels' frames
// has to be matched here.
constexpr double kNoticeHeight = 154;
constexpr platform::Duration kDefaultAnimation = 200ms;
constexpr platform::Duration kSpinnerAnimation = 100ms;

std::string upper(const std::string& text)
{
    // Goes through the locale because the texts are translated, and changing case byte by byte
    // would not handle letters outside ASCII.
    return platform::Locale::current().uppercaseString(text);
}

std::shared_ptr<platform::ImageView> imageView(const char* name)
{
    return platform::ImageView::create(platform::Image::named(name));
}

platform::Size imageSize(const platform::ImageView& view)
{
    // A picture that could not be loaded counts as 0 by 0, so the frames worked out from it are
    // empty and no null image is read.
    return view.image() ? view.image()->size() : platform::Size {};
}

} // namespace

std::shared_ptr<RQLocationSearchViewController> RQLocationSearchViewController::create(
    std::shared_ptr<RQLocationSearch> locationSearch, std::optional<std::string>, std::optional<std::string> query)
{
    auto screen = std::make_shared<RQLocationSearchViewController>(Passkey {}, std::move(locationSearch), std::move(query));
    std::weak_ptr<RQLocationSearchViewController> weak = screen;
    // Observed here and not in the constructor, because a weak pointer to the screen exists only
    // once a shared_ptr owns it. A prefetch that ends before the view is loaded is passed over
    // here; viewWillAppear asks prefetchComplete() and picks it up then.
    screen->m_prefetchObservation = screen->m_locationSearch->observePrefetchComplete([weak] {
        if (auto self = weak.lock(); self && self->isViewLoaded())
            self->loadPrefetchedLocations();
    });
    return screen;
}

RQLocationSearchViewController::RQLocationSearchViewController(
    Passkey, std::shared_ptr<RQLocationSearch> locationSearch, std::optional<std::string> query)
    : m_locationSearch(std::move(locationSearch))
    , m_initialQuery(std::move(query))
{
    // Without a search from the caller, one is made around the centre of the region for the
    // device's locale, with the current rider's token. From here on m_locationSearch is used
    // without a null check.
    if (!m_locationSearch) {
        auto region = RQMapRegion::mapRegionForLocale(platform::Locale::current());
        m_locationSearch = RQLocationSearch::create({ region->latitude(), region->longitude() }, RQSharedRider()->token());
    }
}

RQLocationSearchViewController::~RQLocationSearchViewController()
{
    // Each of the three blocks exists only after its first use, hence the checks.
    if (m_delayedSearch)
        m_delayedSearch->cancel();
    if (m_delayedNotice)
        m_delayedNotice->cancel();
    if (m_pictureRotation)
        m_pictureRotation->cancel();
}

void RQLocationSearchViewController::setSearchMode(int mode)
{
    // Mode 0 is a pickup and 1 a dropoff. The mode also goes along with each search and decides
    // which analytics events are sent, so set it before the screen appears.
    m_searchMode = mode;
    updateSearchFieldPlaceholderText();
}

void RQLocationSearchViewController::setSearchFieldPlaceholderText(std::optional<std::string> text)
{
    m_searchFieldPlaceholderText = std::move(text);
    updateSearchFieldPlaceholderText();
}

void RQLocationSearchViewController::updateSearchFieldPlaceholderText()
{
    // The mode and the text may be set before the view is loaded. They are only stored then, and
    // viewDidLoad calls this method again once the field exists.
    if (!m_searchField)
        return;
    // A text set by the caller wins over the mode's prompt, even when it is empty; only nullopt
    // brings the prompt back.
    m_searchField->setPlaceholder(m_searchFieldPlaceholderText
            ? *m_searchFieldPlaceholderText
            : localized(m_searchMode == 0 ? "location_search_prompt_pickup" : "location_search_prompt_dropoff"));
}

void RQLocationSearchViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    const double width = root->bounds().size.width;

    const auto& bar = titleBar();
    bar->setFrame({ 0, 0, width, kTitleBarHeight });
    bar->layer()->setShadowColor(platform::Color::black());
    bar->layer()->setShadowOpacity(0.3);
    bar->layer()->setShadowRadius(1.5);
    bar->layer()->setShadowOffset({ 0, 0 });
    // The bar's own handling of its right button is switched off; the button is shown and placed
    // by hand below, according to m_hideCancelButton.
    bar->setRightButtonVisible(false);
    auto cancel = bar->rightButton();
    if (cancel) {
        cancel->setTitle(upper(localized("cancel")), platform::ControlState::Normal);
        cancel->setContentEdgeInsets({ 0, 18, 0, 18 });
    }

    // One device pixel in points, for a hairline rule: 0.5 on a screen of scale 2.
    const double pixel = 1.0 / platform::Screen::main().scale();
    const double ruleHeight = 36;
    // The cancel button takes the last 90 points of the bar, with the rule at its left edge. On a
    // view 320 wide the rule stands at 230.
    const double ruleX = width - 90;
    m_verticalRule = platform::View::create({ ruleX, (kTitleBarHeight - ruleHeight) / 2, pixel, ruleHeight });
    m_verticalRule->setBackgroundColor(RQColor::tavoGrey120());
    if (!m_hideCancelButton) {
        bar->addSubview(m_verticalRule);
        if (cancel) {
            cancel->setHidden(false);
            cancel->setAlpha(1);
            cancel->setFrame({ ruleX, 0, width - ruleX, kTitleBarHeight });
        }
    } else if (cancel) {
        cancel->setHidden(true);
    }

    const double fieldHeight = 60;
    const double fieldX = 50;
    // The field ends 10 points before the rule's right edge, or 4 before the screen's edge when
    // there is no cancel button. With a width of 320 and a scale of 2 that is 230 + 0.5 - 10 =
    // 220.5, so the field is 170.5 wide; without the button it is 316 - 50 = 266 wide.
    const double fieldRight = m_hideCancelButton ? width - 4 : ruleX + pixel - 10;
    m_searchField = platform::TextField::create({ fieldX, (kTitleBarHeight - fieldHeight) / 2, fieldRight - fieldX, fieldHeight });
    m_searchField->setFont(RQFont::narrowNews14());
    m_searchField->setBorderStyle(platform::TextBorderStyle::None);
    m_searchField->setAutocorrectionType(platform::TextAutocorrectionType::No);
    m_searchField->setAutocapitalizationType(platform::TextAutocapitalizationType::None);
    m_searchField->setClearButtonMode(platform::TextFieldViewMode::Always);
    m_searchField->setTextAlignment(platform::TextAlignment::Left);
    m_searchField->setReturnKeyType(platform::ReturnKeyType::Search);
    // shared_from_this() needs an owning shared_ptr, so the view must not be loaded from the
    // constructor. The cast is dynamic because it crosses from the controller's base class to a
    // separate interface.
    m_searchField->setDelegate(std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this()));
    m_searchField->addTarget(this, &RQLocationSearchViewController::searchChanged, platform::ControlEvent::EditingChanged);
    bar->addSubview(m_searchField);

    m_searchIcon = imageView("search_icon.png");
    const auto iconSize = imageSize(*m_searchIcon);
    m_searchIcon->setFrame({ 24, m_searchField->center().y - iconSize.height / 2, iconSize.width, iconSize.height });
    bar->addSubview(m_searchIcon);

    m_spinnerImageView = imageView("search_loading_spinner.png");
    const auto spinnerSize = imageSize(*m_spinnerImageView);
    // A plain view holds the spinner picture, so the scaling here acts on the holder while the
    // endless turn acts on the picture's layer, and the two transforms do not overwrite each
    // other.
    m_progressSpinnerView = platform::View::create(
        { 22, std::round((kTitleBarHeight - spinnerSize.height) / 2 + 10), spinnerSize.width, spinnerSize.height });
    m_progressSpinnerView->addSubview(m_spinnerImageView);
    // The idle state, the same as the one stopProgressSpinner() returns to: shrunk to a tenth and
    // transparent.
    m_progressSpinnerView->setTransform(platform::AffineTransform::scale(0.1, 0.1));
    m_progressSpinnerView->setAlpha(0);
    bar->addSubview(m_progressSpinnerView);

    m_providerLogo = imageView("powered_by_google.png");
    m_providerLogo->setAccessibilityLabel(localized("powered_by_google"));
    const auto logoSize = imageSize(*m_providerLogo);
    const double height = root->bounds().size.height;
    m_providerLogo->setFrame({ (width - logoSize.width) / 2, height - 10 - logoSize.height, logoSize.width, logoSize.height });
    // Added before the list, so it lies behind it. The list's background is clear, which lets the
    // logo show wherever no row covers it.
    root->addSubview(m_providerLogo);

    m_collectionView = platform::CollectionView::create(
        { 0, kTitleBarHeight, width, height - kTitleBarHeight }, RQCollectionViewLayout::create(1));
    m_collectionView->setDataSource(std::dynamic_pointer_cast<platform::CollectionViewDataSource>(shared_from_this()));
    m_collectionView->setDelegate(std::dynamic_pointer_cast<platform::CollectionViewDelegate>(shared_from_this()));
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setBackgroundColor(platform::Color::clear());
    m_collectionView->registerCell(kLocationCellIdentifier, [] {
        auto cell = RQCollectionViewCell::create();
        // The row's style sets its picture's width below the pictures' own: they are scaled
        // into it, not a reason to break the row's layout.
        cell->imageView()->setContentCompressionResistancePriority(
            platform::kLayoutPriorityDefaultHigh, platform::LayoutAxis::Horizontal);
        return cell;
    });
    root->addSubview(m_collectionView);

    m_noticeView = platform::View::create({ 0, (height - kNoticeHeight) / 2, width, kNoticeHeight });
    // Starts in the state that setNoticeShown(false) leaves, so the first showing fades and grows
    // from the right values.
    m_noticeView->setAlpha(0);
    m_noticeView->setTransform(platform::AffineTransform::scale(0.9, 0.9));
    auto background = imageView("search_loading_bkg.png");
    const auto backgroundSize = imageSize(*background);
    background->setFrame({ (width - backgroundSize.width) / 2, 0, backgroundSize.width, backgroundSize.height });
    m_noticeView->addSubview(background);
    // A square of 96 with a corner radius of half its side, clipped, gives a round window on the
    // strip of pictures that slides behind it.
    auto window = platform::View::create({ (width - 96) / 2, 2, 96, 96 });
    window->layer()->setCornerRadius(48);
    window->setClipsToBounds(true);
    // Four places of 100 points each. The last picture repeats the first, so rotateLoadingImages()
    // can jump from the fourth place back to the first without a visible change.
    m_pictureStrip = platform::View::create({ 0, 0, 400, 100 });
    const char* pictures[] = { "search_loading_building_1.png", "search_loading_building_2.png",
        "search_loading_building_3.png", "search_loading_building_1.png" };
    for (int i = 0; i < 4; ++i) {
        auto picture = imageView(pictures[i]);
        const auto size = imageSize(*picture);
        // Centres each picture in the 96-point window once the strip has moved by a whole number
        // of places. A picture 60 wide starts at 18, 118, 218 and 318.
        picture->setFrame({ (96 - size.width) / 2 + 100 * i, 10, size.width, size.height });
        m_pictureStrip->addSubview(picture);
    }
    window->addSubview(m_pictureStrip);
    m_noticeView->addSubview(window);
    m_noticeTitleLabel = platform::Label::create({ 10, 116, width - 20, 22 });
    m_noticeTitleLabel->setTextColor(RQColor::tavoBlack60());
    m_noticeTitleLabel->setFont(RQFont::narrowNews14());
    m_noticeTitleLabel->setBackgroundColor(platform::Color::clear());
    m_noticeTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_noticeTitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_noticeTitleLabel->setMinimumScaleFactor(0.7);
    m_noticeTitleLabel->setText(upper(localized("location_search_searching_title")));
    m_noticeView->addSubview(m_noticeTitleLabel);
    m_noticeSubtitleLabel = platform::Label::create({ 10, 138, width - 20, 16 });
    m_noticeSubtitleLabel->setTextColor(RQColor::tavoBlack40());
    m_noticeSubtitleLabel->setFont(RQFont::narrowNews12());
    m_noticeSubtitleLabel->setBackgroundColor(platform::Color::clear());
    m_noticeSubtitleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_noticeSubtitleLabel->setAdjustsFontSizeToFitWidth(true);
    m_noticeSubtitleLabel->setMinimumScaleFactor(0.5);
    m_noticeSubtitleLabel->setText(localized("location_search_searching_subtitle"));
    m_noticeView->addSubview(m_noticeSubtitleLabel);
    // Added last, so the notice lies above the list; setNoticeShown() fades one out while the
    // other fades in.
    root->addSubview(m_noticeView);

    updateSearchFieldPlaceholderText();
}

void RQLocationSearchViewController::viewWillLayoutSubviews()
{
    RQModalViewController::viewWillLayoutSubviews();
    // The base gives the bar its standard height at every pass; this screen's bar is taller.
    if (const auto& bar = titleBar(); bar && !titleBarHidden()) {
        auto frame = bar->frame();
        frame.size.height = kTitleBarHeight;
        bar->setFrame(frame);
    }
    // Placed by its centre and not by its frame, because the spinner is scaled down while idle and
    // its centre does not depend on the scale. It has to sit on the icon, since the two fade into
    // each other.
    if (m_progressSpinnerView && m_searchIcon)
        m_progressSpinnerView->setCenter(m_searchIcon->center());
}

void RQLocationSearchViewController::viewWillAppear(bool animated)
{
    RQModalViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Emptied first, so that appearing twice with no disappearing between leaves one pair of
    // tokens and not two.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(std::make_shared<platform::ObserverToken>(center.addObserver(
        platform::kKeyboardWillShowNotification, nullptr, platform::weakMethod(this, &RQLocationSearchViewController::keyboardWillShow))));
    m_keyboardObservers.push_back(std::make_shared<platform::ObserverToken>(center.addObserver(
        platform::kKeyboardWillHideNotification, nullptr, platform::weakMethod(this, &RQLocationSearchViewController::keyboardWillHide))));
    m_searchField->becomeFirstResponder();
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, animated);
    // Covers a prefetch that was complete before the screen could show it; one that ends later
    // arrives through the observer set in create().
    if (m_locationSearch->prefetchComplete())
        loadPrefetchedLocations();
    // Only the first appearance fills in the initial query, so coming back to the screen does not
    // overwrite what the rider typed. Styles 1 and 2 both put the query in the field and differ in
    // when they select it: style 1 shortly after this call, style 2 in viewDidAppear. Other styles
    // leave the field empty.
    if (m_initialQuery && !m_initialQuery->empty() && !m_viewHasAppeared) {
        const int style = RQSharedAppConfigRider()->locationSearchPresentationStyle();
        if (style == 1 || style == 2)
            m_searchField->setText(*m_initialQuery);
        if (style == 1) {
            std::weak_ptr<platform::TextField> field = m_searchField;
            platform::dispatchAfterMain(10ms, [field] {
                // Selects the whole text, so that the first key typed replaces it. The length is
                // read when the block runs, and the weak pointer lets the field go away before
                // that.
                if (auto f = field.lock())
                    f->setSelectedTextRange({ 0, f->text().size() });
            });
        }
    }
}

void RQLocationSearchViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    // A presented screen is not yet in a window when it is about to appear, so the field may only
    // take the keyboard now.
    if (!m_searchField->isFirstResponder())
        m_searchField->becomeFirstResponder();
    m_collectionView->flashScrollIndicators();
    if (m_initialQuery && !m_initialQuery->empty() && !m_viewHasAppeared
        && RQSharedAppConfigRider()->locationSearchPresentationStyle() == 2)
        m_searchField->setSelectedTextRange({ 0, m_searchField->text().size() });
    // Set last, because the check above and the one in viewWillAppear read it to recognise the
    // first appearance.
    m_viewHasAppeared = true;
}

void RQLocationSearchViewController::viewWillDisappear(bool animated)
{
    RQModalViewController::viewWillDisappear(animated);
    // Stops a waiting step of the notice's pictures, so it does not run for a screen that is no
    // longer seen.
    if (m_pictureRotation)
        m_pictureRotation->cancel();
    m_keyboardObservers.clear();
    view()->endEditing(true);
}

void RQLocationSearchViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Modes other than 0 and 1 close the screen without an event.
    if (m_searchMode == 0)
        registerEvent(2, "search_pickup_cancel");
    else if (m_searchMode == 1)
        registerEvent(2, "search_dropoff_cancel");
    closeModalViewController();
}

void RQLocationSearchViewController::clearSelectionAnimated(bool animated)
{
    // Only the first selected row is cleared; with nothing selected this does nothing.
    auto selected = m_collectionView->indexPathsForSelectedItems();
    if (!selected.empty())
        m_collectionView->deselectItem(selected.front(), animated ? platform::Animated::Yes : platform::Animated::No);
}

void RQLocationSearchViewController::registerEvent(int type, const std::string& name, std::optional<std::int64_t> valuePosition)
{
    // The type is the number of an RQAnalyticsEventType value and is cast without a check. In this
    // class 1 goes with suggestions received and 2 with something the rider did. The position
    // carries the number of suggestions for the first kind.
    auto components = RQAnalyticsEventComponents::componentsWithType(static_cast<RQAnalyticsEventType>(type), name);
    components->setValuePosition(valuePosition);
    RQSharedAnalyticsRider()->registerEvent(components->analyticsDataEvent());
}

void RQLocationSearchViewController::loadPrefetchedLocations()
{
    std::weak_ptr<RQLocationSearchViewController> weak = std::static_pointer_cast<RQLocationSearchViewController>(shared_from_this());
    // An empty query asks for the predicted places. This request takes no number from
    // m_latestSearchIndex, so it does not make a running search stale; the check of the field's
    // text below is what keeps its answer from replacing typed results.
    m_locationSearch->locationsWithQuery("", m_searchMode, false, [weak](const RQLocationSearch::Results& results, const auto&) {
        auto self = weak.lock();
        if (!self)
            return;
        const auto count = static_cast<std::int64_t>(results.size());
        // The count is reported before that check, so an answer that is not shown is still
        // counted.
        if (self->m_searchMode == 1) {
            RQSharedAnalyticsRider()->logDropoffLocationSearchResponseWithResultCount(count);
            self->registerEvent(1, "search_dropoff_suggestions", count);
        } else if (self->m_searchMode == 0) {
            RQSharedAnalyticsRider()->logPickupLocationSearchResponseWithResultCount(count);
            self->registerEvent(1, "search_pickup_suggestions", count);
        }
        // Predicted places that come after the rider has started typing would replace the
        // results of what was typed: they show only while the field is empty.
        if (!self->fieldText().empty())
            return;
        self->m_searchResults = results;
        self->m_collectionView->reloadData();
        self->m_collectionView->layoutIfNeeded();
    });
}

std::string RQLocationSearchViewController::fieldText() const
{
    return m_searchField ? m_searchField->text() : std::string {};
}

void RQLocationSearchViewController::searchChanged(platform::Control&)
{
    // Each change drops the waiting search and starts the delay again, so a quickly typed word
    // leads to one search and not one for each letter.
    if (m_delayedSearch)
        m_delayedSearch->cancel();
    if (m_delayedNotice)
        m_delayedNotice->cancel();
    std::weak_ptr<RQLocationSearchViewController> weak = std::static_pointer_cast<RQLocationSearchViewController>(shared_from_this());
    m_delayedSearch = RQCancelableBlock::dispatchAfter(kSearchDelay, [weak] {
        if (auto self = weak.lock())
            self->performSearchWithQuery(self->fieldText(), false);
    });
}

void RQLocationSearchViewController::performSearchWithQuery(const std::string& query, bool fullTextSearch)
{
    // Set before the answer arrives, because showsFullTextRow() reads it: the row offering a
    // full-text search goes away as soon as one has been started and the list is reloaded.
    m_lastSearchWasFullText = fullTextSearch;
    // A full-text search was asked for, so it shows progress at once. A suggestion search stays
    // quiet unless it lasts until the notice.
    if (fullTextSearch)
        startProgressSpinner();
    if (m_delayedNotice)
        m_delayedNotice->cancel();
    std::weak_ptr<RQLocationSearchViewController> weak = std::static_pointer_cast<RQLocationSearchViewController>(shared_from_this());
    // The notice waits, so a search answered within the delay never flashes it; the answer cancels
    // the block.
    m_delayedNotice = RQCancelableBlock::dispatchAfter(kSearchingNoticeDelay, [weak] {
        if (auto self = weak.lock())
            self->showSearchingNotice();
    });
    // Numbers the searches so that late answers can be told apart. With searches 4 and 5 both
    // running, the answer to 4 finds 5 as the latest and returns without touching the list, the
    // notice or the spinner, which now belong to search 5.
    const auto index = ++m_latestSearchIndex;
    m_locationSearch->locationsWithQuery(query, m_searchMode, fullTextSearch,
        [weak, index, query, fullTextSearch](const RQLocationSearch::Results& results, const auto&) {
            auto self = weak.lock();
            if (!self || self->m_latestSearchIndex != index)
                return;
            self->m_searchResults = results;
            self->m_collectionView->reloadData();
            // Back to the top, since the old scroll position means nothing in a new list.
            self->m_collectionView->setContentOffset({ 0, 0 }, platform::Animated::Yes);
            if (self->m_delayedNotice)
                self->m_delayedNotice->cancel();
            if (self->m_pictureRotation)
                self->m_pictureRotation->cancel();
            // Called for suggestion searches too, as the notice may have started the spinner. If
            // it was not running, the views just animate to the values they already have.
            self->stopProgressSpinner();
            // Only a full-text search says that nothing was found. An empty suggestion list is no
            // dead end, since the list still offers the full-text row for the typed text.
            if (self->m_searchResults.empty() && !query.empty() && fullTextSearch) {
                self->m_noticeTitleLabel->setText(upper(localized("location_search_no_results")));
                self->m_noticeSubtitleLabel->setText({});
                self->setNoticeShown(true);
            } else {
                self->setNoticeShown(false);
            }
        });
}

void RQLocationSearchViewController::setNoticeShown(bool shown)
{
    // The notice and the list trade places in one animation, so at rest just one of them is
    // opaque. Hiding also returns the notice to 0.9 of its size, ready to grow again.
    platform::Animation::animate(kDefaultAnimation, [this, shown] {
        m_noticeView->setAlpha(shown ? 1 : 0);
        m_noticeView->setTransform(shown ? platform::AffineTransform {} : platform::AffineTransform::scale(0.9, 0.9));
        m_collectionView->setAlpha(shown ? 0 : 1);
    });
}

void RQLocationSearchViewController::showSearchingNotice()
{
    // Both texts are written again on each showing, because an earlier full-text search without
    // results may have left its own words in these labels.
    m_noticeTitleLabel->setText(upper(localized("location_search_searching_title")));
    m_noticeSubtitleLabel->setText(localized("location_search_searching_subtitle"));
    setNoticeShown(true);
    rotateLoadingImages();
    startProgressSpinner();
}

bool RQLocationSearchViewController::textFieldShouldReturn(platform::TextField&)
{
    // The key does nothing on an empty field. False is returned in both cases, as the search is
    // started here and no further handling of the key is wanted.
    if (fieldText().empty())
        return false;
    performFullTextSearch();
    registerEvent(2, "search_manual_search_keyboard");
    return false;
}

void RQLocationSearchViewController::performFullTextSearch()
{
    m_searchField->resignFirstResponder();
    // A suggestion search still waiting would start after this one, take a higher number and make
    // the full-text answer stale.
    if (m_delayedSearch)
        m_delayedSearch->cancel();
    performSearchWithQuery(fieldText(), true);
    // Takes the full-text row away at once, without waiting for the answer. The earlier results
    // stay in the list until then.
    m_collectionView->reloadData();
}

bool RQLocationSearchViewController::showsFullTextRow() const
{
    // The row offers to search for exactly what is typed, so it needs some text, and it is
    // pointless right after a full-text search. The next suggestion search brings it back.
    return !m_lastSearchWasFullText && !fieldText().empty();
}

int RQLocationSearchViewController::numberOfSections(platform::CollectionView&)
{
    // Results come first and the full-text row last, each in a section of its own. Three results
    // with typed text give two sections, the same three after a full-text search give one, and no
    // results with an empty field give none.
    return (m_searchResults.empty() ? 0 : 1) + (showsFullTextRow() ? 1 : 0);
}

int RQLocationSearchViewController::numberOfItemsInSection(platform::CollectionView&, int section)
{
    // Without results, section 0 is the full-text row, so the section number alone does not tell
    // what it holds. The same pair of checks is repeated in cellForItem and didSelectItem and must
    // stay in step.
    if (section == 0 && !m_searchResults.empty())
        return static_cast<int>(m_searchResults.size());
    return 1;
}

std::shared_ptr<platform::CollectionViewCell> RQLocationSearchViewController::cellForItem(
    platform::CollectionView& collectionView, const platform::IndexPath& path)
{
    // The static cast holds because the factory registered under this identifier in viewDidLoad
    // makes RQCollectionViewCell objects.
    auto cell = std::static_pointer_cast<RQCollectionViewCell>(collectionView.dequeueReusableCell(kLocationCellIdentifier, path));
    cell->setStyle(2);
    if (path.section == 0 && !m_searchResults.empty()) {
        // at() throws if the list asks for a row that m_searchResults no longer has, so each
        // change of the results is followed by reloadData().
        const auto& result = *m_searchResults.at(static_cast<std::size_t>(path.item));
        cell->textLabel()->setText(result.title().value_or(""));
        cell->detailTextLabel()->setText(upper(result.subtitle().value_or("")));
        // Type 1 gets the recent-location pictures and the others a pin. didSelectItem uses the
        // same number to leave recent places out of the relative rank.
        const bool recent = result.resultType() == 1;
        cell->imageView()->setImage(platform::Image::named(recent ? "recent_location.png" : "pin_gray.png"));
        cell->imageView()->setHighlightedImage(platform::Image::named(recent ? "recent_location_white.png" : "pin_white.png"));
    } else {
        cell->imageView()->setImage(platform::Image::named("search_fulltext_gray.png"));
        cell->imageView()->setHighlightedImage(platform::Image::named("search_fulltext_white.png"));
        cell->textLabel()->setText(RQSharedLocalizationRider()->localizationForStringKey("search_for_fulltext", { fieldText() }));
        // Cells are reused, so a subtitle left from a result row has to be cleared.
        cell->detailTextLabel()->setText({});
    }
    // The cell is given its place and the size of its section, which tells it whether it is at an
    // end. The full-text row is 0 of 1, both first and last.
    cell->maskCornersForIndex(static_cast<unsigned>(path.item),
        static_cast<unsigned>(numberOfItemsInSection(collectionView, path.section)));
    return cell;
}

std::optional<platform::Size> RQLocationSearchViewController::sizeForItem(
    platform::CollectionView& collectionView, platform::CollectionViewLayout&, const platform::IndexPath&)
{
    // The width follows the list's current width and the height is the same for each row, so the
    // path is not needed.
    return platform::Size { RQCollectionViewCell::cellWidthWithStyle(3, collectionView.bounds().size.width),
        RQCollectionViewCell::cellHeightWithStyle(3) };
}

void RQLocationSearchViewController::didSelectItem(platform::CollectionView&, const platform::IndexPath& path)
{
    // Any row that is not a result is the full-text row, including the one in section 0 when there
    // are no results.
    if (path.section != 0 || m_searchResults.empty()) {
        performFullTextSearch();
        registerEvent(2, "search_manual_search_page");
        return;
    }
    const auto row = static_cast<std::size_t>(path.item);
    auto result = m_searchResults.at(row);
    std::int64_t relativeRank = static_cast<std::int64_t>(row);
    // The relative rank of a place that is not recent leaves out the recent ones in the list. With
    // two recent places at the top, row 2 has absolute rank 2 and relative rank 2 - 2 = 0. A
    // recent place keeps its row as both ranks.
    if (result->resultType() != 1) {
        for (const auto& shown : m_searchResults)
            relativeRank -= shown->resultType() == 1 ? 1 : 0;
    }
    const auto absoluteRank = static_cast<std::int64_t>(row);
    // A suggestion may carry only a reference and no valid coordinate; its details are fetched
    // before it can be chosen. Both ranks are captured now, because the list may hold other
    // results when the answer comes.
    if (!platform::isValidCoordinate(result->coordinate()) && result->reference()) {
        std::weak_ptr<RQLocationSearchViewController> weak = std::static_pointer_cast<RQLocationSearchViewController>(shared_from_this());
        m_locationSearch->locationDetailsForAutoCompleteResult(*result, [weak, relativeRank, absoluteRank](const auto& details, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            // No details means no location to hand over. The rider gets the alert, and nothing is
            // logged or selected.
            if (!details) {
                self->showAddressError();
                return;
            }
            self->logLocationSelection(relativeRank, absoluteRank, *details);
            self->selectLocation(details->locationValue());
        });
        return;
    }
    if (!platform::isValidCoordinate(result->coordinate())) {
        // Nowhere to put a pin: the same answer as a place whose details could not be found.
        showAddressError();
        return;
    }
    logLocationSelection(relativeRank, absoluteRank, *result);
    selectLocation(result->locationValue());
}

void RQLocationSearchViewController::showAddressError()
{
    RQAlertController::alertControllerWithTitle(
        localized("location_search_address_error_title"), localized("location_search_address_error_content"), 0)
        ->show();
}

void RQLocationSearchViewController::logLocationSelection(
    std::int64_t relativeRank, std::int64_t absoluteRank, const RQLocationSearchResult& result)
{
    // Title and subtitle stay optional here, so a missing one is reported as missing and not as
    // the empty text that the row shows.
    RQAnalyticsSearchResult reported { result.resultTypeString(), result.coordinate().latitude,
        result.coordinate().longitude, result.title(), result.subtitle() };
    // Other modes log nothing. The reason for opening and the trip's status are passed on as they
    // are held.
    if (m_searchMode == 0)
        RQSharedAnalyticsRider()->logPickupLocationSelection(m_openReason, relativeRank, absoluteRank, reported, m_tripStatus);
    else if (m_searchMode == 1)
        RQSharedAnalyticsRider()->logDropoffLocationSelection(m_openReason, relativeRank, absoluteRank, reported, m_tripStatus);
}

void RQLocationSearchViewController::selectLocation(const std::shared_ptr<RQLocation>& location)
{
    // The location must not be null here, since its type is read for the call. If the delegate has
    // gone, the choice goes no further and only the row's selection is cleared.
    if (auto delegate = m_delegate.lock())
        delegate->locationSearchViewControllerDidSelectLocation(*this, location, location->type());
    for (const auto& path : m_collectionView->indexPathsForSelectedItems())
        m_collectionView->deselectItem(path, platform::Animated::Yes);
}

void RQLocationSearchViewController::keyboardWillShow(const platform::Notification& notification)
{
    // The notification is sent for any keyboard, so one raised for some other field is ignored.
    if (!m_searchField->isFirstResponder())
        return;
    const auto& info = notification.userInfo();
    const double keyboardHeight = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey).size.height;
    const double barBottom = titleBar()->frame().maxY();
    auto frame = m_noticeView->frame();
    // Centres the notice between the bar and the keyboard. With a view 568 high, a keyboard of
    // 216, a bar ending at 80 and a notice frame 154 high, y is 80 + (568 - 216 - 80 - 154) / 2 =
    // 139. Rounding keeps it on whole points.
    frame.origin.y = std::round(barBottom + (view()->bounds().size.height - keyboardHeight - barBottom - frame.size.height) / 2);
    m_noticeView->setFrame(frame);
    // Finishes any pending layout first, so that only the change of insets moves along with the
    // keyboard.
    m_collectionView->layoutIfNeeded();
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), 0s,
        platform::Keyboard::animationOptionsFromUserInfo(info), [this, keyboardHeight] {
            // The list keeps its frame and gains room at the bottom, so the last rows can be
            // scrolled clear of the keyboard. The duration and options come from the notification,
            // which keeps both movements together.
            m_collectionView->setContentInset({ 0, 0, keyboardHeight, 0 });
            m_collectionView->setScrollIndicatorInsets({ 0, 0, keyboardHeight, 0 });
        });
}

void RQLocationSearchViewController::keyboardWillHide(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    // The field is not asked for focus here as it is on showing: performFullTextSearch() gives up
    // focus itself, and the insets must still go back to zero. The notice stays where it was last
    // placed.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), 0s,
        platform::Keyboard::animationOptionsFromUserInfo(info), [this] {
            m_collectionView->setContentInset({});
            m_collectionView->setScrollIndicatorInsets({});
        });
}

void RQLocationSearchViewController::rotateLoadingImages()
{
    std::weak_ptr<RQLocationSearchViewController> weak = std::static_pointer_cast<RQLocationSearchViewController>(shared_from_this());
    // Each step waits a second, slides the strip for 400 ms and then sets up the next step from
    // the completion, so steps follow one another without overlapping.
    m_pictureRotation = RQCancelableBlock::dispatchAfter(1s, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        ++self->m_rotationIndex;
        // The animation holds the screen strongly because it moves the screen's strip; the
        // completion holds it weakly, so the chain of steps does not keep the screen alive.
        platform::Animation::animate(400ms, 0s, {}, [self] {
            auto frame = self->m_pictureStrip->frame();
            frame.origin.x = -100.0 * self->m_rotationIndex;
            self->m_pictureStrip->setFrame(frame);
        }, [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            // Indexes 1, 2 and 3 move the strip to -100, -200 and -300. At -300 the copy of the
            // first picture is in the window, so setting the strip to 0 without animation looks
            // the same, and the next step slides to the second picture.
            if (self->m_rotationIndex > 2) {
                self->m_rotationIndex = 0;
                auto frame = self->m_pictureStrip->frame();
                frame.origin.x = 0;
                self->m_pictureStrip->setFrame(frame);
            }
            self->rotateLoadingImages();
        });
    });
    m_pictureRotation->setCancelOnDealloc(true);
}

void RQLocationSearchViewController::startProgressSpinner()
{
    // The spinner grows in while the search icon shrinks away at the same spot. Calling this again
    // while it is running is harmless, as the views already have these values.
    platform::Animation::animate(kSpinnerAnimation, [this] {
        m_progressSpinnerView->setTransform({});
        m_progressSpinnerView->setAlpha(1);
        m_searchIcon->setTransform(platform::AffineTransform::scale(0.1, 0.1));
        m_searchIcon->setAlpha(0);
    });
    const auto& layer = m_spinnerImageView->layer();
    // The turn is added once under a key. stopProgressSpinner() only hides the spinner and leaves
    // the turn in place, so without this check each new search would restart the rotation.
    if (!layer->animationForKey("spin")) {
        auto spin = platform::BasicAnimation::create("transform.rotation.z", 0.0, 2 * std::numbers::pi);
        spin->setDuration(1400ms);
        spin->setRepeatCount(platform::LayerAnimation::kRepeatForever);
        layer->addAnimation(spin, "spin");
    }
}

void RQLocationSearchViewController::stopProgressSpinner()
{
    // The reverse of the start: the icon returns to full size as the spinner shrinks to the idle
    // state set in viewDidLoad.
    platform::Animation::animate(kSpinnerAnimation, [this] {
        m_progressSpinnerView->setTransform(platform::AffineTransform::scale(0.1, 0.1));
        m_progressSpinnerView->setAlpha(0);
        m_searchIcon->setTransform({});
        m_searchIcon->setAlpha(1);
    });
}

} // namespace rider
