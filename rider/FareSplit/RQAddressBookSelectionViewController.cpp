/*
 * Lets a rider pick friends from the address book, from recent splitters or by typing a number,
 * with the tokens in the token field as the one record of what is chosen. Tapping a row or
 * committing typed digits adds or removes a token; the field's delegate calls then lead to
 * tokensDidChange, which redraws check marks, the right button, the placeholder and the layout.
 * Typed text fills m_searchResults and uncovers a second table that lies over the full list. Both
 * tables share the data source methods, which tell them apart by address. The views must exist
 * before contacts are loaded, because both outcomes of a load change them.
 */
#include "rider/FareSplit/RQAddressBookSelectionViewController.h"

#include "rider/FareSplit/RQNoContactsAccessView.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/KSHighlightableAttributedLabel.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQKeyboardVisibilityProviderSeam.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <chrono>

namespace rider {

namespace {

using namespace std::chrono_literals;

// Contact rows and message rows of both tables share this identifier, so a reused cell can arrive
// with the marks, picture and colours of another kind of row.
constexpr const char* kAddressBookSelectionCellIdentifier = "fare_split_list_cell";
constexpr double kAddressBookSelectionHeaderHeight = 22;
// Also the starting height of the token field and the height of the placeholder, which keeps the
// placeholder level with the field's first line.
constexpr double kAddressBookSelectionMessageHeight = 40;
// The token area follows the field's height up to this limit and scrolls beyond it: a field 160
// high shows 100 at a time.
constexpr double kAddressBookSelectionTokenAreaMaximumHeight = 100;
// Three bytes in UTF-8, which is the 3 that potentialPhoneNumber and searchText erase when the
// field's text starts with it.
constexpr const char* kAddressBookSelectionZeroWidthSpace = "\xE2\x80\x8B";
// The picture that stands in for the check mark in the hidden picture mode: 38 by 38 pixels.
constexpr const char* kAddressBookSelectionHiddenPicture
    = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACYAAAAmCAYAAACoPemuAAAAqUlEQVR42u3YwQ2AIAwFUDZx/xUcxHX05MWotJ/f5qNt4q2RF4UCba0iMZZ1298eKUw6EgWFAlkoGo4NogCjUTBOEpaFcuGyUWZc7wVnWAe05lNQ1sG8+RDsKVj588E88yXqV97i2JMZzZcpEwUr2HV1oQPCJYO9uqhbU9RXC638KC58r/RWc0rVH8X1IuU85gFOf4qtW9L0d8vvtQjkmyrSbSj5xt3v4wCoxQxT3N+d7QAAAABJRU5ErkJggg==";

// Decodes the picture on the first call and hands out the same image afterwards. A failed decode
// gives null, and that null is kept as well.
std::shared_ptr<platform::Image> addressBookSelectionHiddenPicture()
{
    static const auto picture = [] {
        const std::string_view url = kAddressBookSelectionHiddenPicture;
        // Base64 starts after the comma; what stands before it is the data URL's prefix and would
        // not decode.
        const auto bytes = platform::base64Decode(url.substr(url.find(',') + 1));
        return bytes ? platform::Image::fromPngData(*bytes, 2) : nullptr; // Shown at half its size.
    }();
    return picture;
}

// The values are the search table's section numbers and so their order on screen. The typed-number
// section has to stay 0, because without contacts access the table has just that one section.
enum AddressBookSearchSection { kAddTypedNumberSection = 0, kMatchesSection = 1, kNoResultsSection = 2 };

// Tells a name from a number: "(415) 555" has no letter, "Ann 5" has. The zero-width space counts
// as a letter here, its bytes being past ASCII, so the caller strips a leading one first.
bool addressBookSelectionHasLetter(const std::string& text)
{
    // Any letter, of any script: bytes past ASCII belong to characters that are not digits.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed, and then a byte such as 0xC3 would be negative and fail the
        // test against 0x80.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    });
}

// Laid out for a width of 320 with a margin of 10 on both sides; the flexible label keeps the
// margins when the table makes the header wider.
std::shared_ptr<platform::View> addressBookSelectionHeader(const std::string& title)
{
    auto header = platform::View::create({ 0, 0, 320, kAddressBookSelectionHeaderHeight });
    header->setBackgroundColor(RQColor::tavoBlack60());
    auto label = platform::Label::create({ 10, 0, 300, kAddressBookSelectionHeaderHeight });
    label->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    label->setTextColor(platform::Color::white(1));
    label->setFont(RQFont::narrowMedium10());
    label->setText(title);
    header->addSubview(label);
    return header;
}

// Marks every match of `pattern` in `text` with the search highlight.
void addressBookSelectionHighlight(platform::AttributedString& text, const std::optional<platform::RegularExpression>& pattern,
    std::size_t from, std::size_t length, bool firstOnly)
{
    // Without a pattern the text stays as it is.
    if (!pattern)
        return;
    const auto part = text.string().substr(from, length);
    // The name pattern is lowercased, so the text is too. Match positions are applied to the
    // original text, though, and some letters change their byte length when lowercased ("İ" grows
    // from two bytes to three), so a result of another size is dropped and the original text is
    // searched.
    auto matches = pattern->matches(platform::Locale::current().lowercaseString(part).size() == part.size()
            ? platform::Locale::current().lowercaseString(part)
            : part);
    for (const auto& match : matches) {
        const auto& bytes = match.whole().bytes;
        // An empty match has nothing to colour, and skipping it here keeps it from counting as the
        // first one.
        if (bytes.length == 0)
            continue;
        // Matches are counted from the start of the part, so `from` is added back: with `from` 4,
        // a match at byte 2 is marked from byte 6.
        text.updateAttributes(from + bytes.location, bytes.length,
            [](platform::TextAttributes& a) { a.backgroundColor = RQColor::tavoAccentBlue20(); });
        if (firstOnly)
            break;
    }
}

} // namespace

// The observers are added here and not in the constructor because they refer to the picker weakly,
// which needs a shared_ptr that already owns it.
std::shared_ptr<RQAddressBookSelectionViewController> RQAddressBookSelectionViewController::create()
{
    auto picker = std::make_shared<RQAddressBookSelectionViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    picker->m_keyboardDidShowObserver = center.addObserver(platform::kKeyboardDidShowNotification, nullptr,
        platform::weakMethod(picker.get(), &RQAddressBookSelectionViewController::keyboardDidShow));
    picker->m_keyboardWillHideObserver = center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(picker.get(), &RQAddressBookSelectionViewController::keyboardWillHide));
    // Contacts, or the permission to read them, may have changed while the application was in the
    // background, so they are read again. Before the view is loaded there is nothing to refresh,
    // and the load's callbacks would touch views that do not exist yet.
    picker->m_foregroundObserver = center.addObserver(platform::kApplicationWillEnterForegroundNotification, nullptr,
        [weak = picker->weakAs<RQAddressBookSelectionViewController>()](const platform::Notification&) {
            if (auto self = weak.lock(); self && self->isViewLoaded())
                self->reloadAllContacts();
        });
    return picker;
}

RQAddressBookSelectionViewController::RQAddressBookSelectionViewController()
    : m_store(RQAddressBookEntries::create())
{
}

RQAddressBookSelectionViewController::~RQAddressBookSelectionViewController() = default;

// The flag lives in two places: the store gets it, and the picker's own copy decides in
// configureContactCell whether a row has a number line. Set both together, or rows and entries
// disagree.
void RQAddressBookSelectionViewController::setBreakUpContactsByPhoneNumber(bool breakUp)
{
    m_breakUpContactsByPhoneNumber = breakUp;
    m_store->setBreakUpContactsByPhoneNumber(breakUp);
}

// Gives the digits and "+" of the typed text, or nothing when it cannot be a number: "(415) 555"
// gives "415555", while "Ann 5" gives nothing because of its letters. The typed-number row, the
// number search and commitTypedNumber all depend on this one answer.
std::optional<std::string> RQAddressBookSelectionViewController::potentialPhoneNumber(const std::string& typed)
{
    std::string text = typed;
    // rfind with position 0 tests for a prefix without searching the rest of the text. The mark
    // must go before the letter test, which would take it for a letter.
    if (text.rfind(kAddressBookSelectionZeroWidthSpace, 0) == 0)
        text.erase(0, 3);
    if (addressBookSelectionHasLetter(text))
        return std::nullopt;
    auto digits = RQAddressBookEntry::unformattedPhoneNumber(text);
    // Punctuation alone, such as "(-)", leaves nothing behind.
    if (digits.empty())
        return std::nullopt;
    return digits;
}

// Builds a pattern that finds typed digits inside a formatted number. "415" becomes
// "[(+]?4([^0-9]*?)1([^0-9]*?)5", which matches "(415" in "(415) 555-0101"; the optional first
// class takes an opening bracket or plus sign into the highlight.
std::string RQAddressBookSelectionViewController::typedDigitsPattern(const std::string& digits)
{
    // Each typed character literally, with anything but digits allowed between them.
    std::string pattern = "[(+]?";
    bool first = true;
    for (char c : digits) {
        if (!first)
            pattern += "([^0-9]*?)";
        first = false;
        // A bare "+" would be read as a repeat sign, not as the character.
        if (c == '+')
            pattern += "\\+";
        else
            pattern += c;
    }
    return pattern;
}

// The rider's text without the leading zero-width space, so a field that holds just that mark
// counts as empty. Before the view is loaded there is no field and the text is empty too.
std::string RQAddressBookSelectionViewController::searchText() const
{
    std::string text = m_tokenField ? m_tokenField->text() : std::string();
    if (text.rfind(kAddressBookSelectionZeroWidthSpace, 0) == 0)
        text.erase(0, 3);
    return text;
}

// Adds the views from back to front, since later subviews cover earlier ones. Many frames set here
// are provisional: resizeViews places the parts that move with tokens, keyboard and footer.
void RQAddressBookSelectionViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto self = sharedAs<RQAddressBookSelectionViewController>();
    auto& root = *view();
    const double width = root.bounds().width();
    root.setBackgroundColor(platform::Color::white(1));
    // Set before the tables get their data source, because the number of sections and the store's
    // letter lookups come from these titles.
    m_sectionTitles = RQAddressBookEntry::collationSectionTitles();

    // The footer is optional. Without a text no footer view is made, and resizeViews counts its
    // height as 0.
    if (m_footerString) {
        m_footerView = platform::View::create({ 0, 0, width, 0 });
        m_footerView->setBackgroundColor(RQColor::tavoBlack100());
        m_footerLabel = platform::Label::create({ 5, 0, width - 10, 0 });
        m_footerLabel->setTextColor(RQColor::tavoGrey40());
        m_footerLabel->setFont(RQFont::book11());
        m_footerLabel->setTextAlignment(platform::TextAlignment::Center);
        m_footerLabel->setNumberOfLines(0);
        m_footerLabel->setText(*m_footerString);
        // Measured after the line limit is lifted, so the text may wrap within the width. The
        // footer adds 12 above and 12 below: text 30 high gives a footer of 54.
        const auto fitted = m_footerLabel->sizeThatFits({ width - 10, 1000 });
        m_footerLabel->setFrame({ 5, 12, width - 10, fitted.height });
        m_footerView->setFrame({ 0, root.bounds().height() - fitted.height - 24, width, fitted.height + 24 });
        root.addSubview(m_footerView);
        m_footerView->addSubview(m_footerLabel);
    }

    m_allContactsTableView = platform::TableView::create(root.bounds());
    m_allContactsTableView->setAccessibilityIdentifier("addressBook.contacts");
    // Stays hidden behind the spinner until contactsDidLoad.
    m_allContactsTableView->setHidden(true);
    m_allContactsTableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight);
    m_allContactsTableView->setDataSource(self);
    m_allContactsTableView->setDelegate(self);
    root.addSubview(m_allContactsTableView);

    m_noContactsAccessView = RQNoContactsAccessView::create({ 0, 0, width, root.bounds().height() });
    m_noContactsAccessView->setHidden(true);
    root.addSubview(m_noContactsAccessView);

    // Added after the contacts table and the no-access view, so with its white ground it covers
    // either of them while there is text to search for; they need not be hidden for that.
    m_searchResultsTableView = platform::TableView::create(root.bounds());
    m_searchResultsTableView->setAccessibilityIdentifier("addressBook.searchResults");
    m_searchResultsTableView->setBackgroundColor(platform::Color::white(1));
    m_searchResultsTableView->setHidden(true);
    m_searchResultsTableView->setDataSource(self);
    m_searchResultsTableView->setDelegate(self);
    root.addSubview(m_searchResultsTableView);

    const double barHeight = m_showTitleBar ? RQTitleBar::height() : 0;
    // Starts with its lower edge at the bar's lower edge, tucked behind the bar. resizeViews
    // slides it down when the limit is reached.
    m_maximumMessageLabel = platform::Label::create({ 0, barHeight - kAddressBookSelectionMessageHeight, width, kAddressBookSelectionMessageHeight });
    m_maximumMessageLabel->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_maximumMessageLabel->setTextColor(platform::Color::white(1));
    m_maximumMessageLabel->setFont(RQFont::narrowNews13());
    m_maximumMessageLabel->setTextAlignment(platform::TextAlignment::Center);
    m_maximumMessageLabel->setText(localized("fare_split_maximum_message"));
    m_maximumMessageLabel->setAccessibilityIdentifier("addressBook.maximumMessage");
    root.addSubview(m_maximumMessageLabel);

    // The scroll view above is clear, so the white ground and the shadow of the token area come
    // from this view. resizeViews has to give both the same frame.
    m_tokenShadowView = platform::View::create();
    m_tokenShadowView->setBackgroundColor(platform::Color::white(1));
    m_tokenShadowView->layer()->setShadowColor(platform::Color::black());
    m_tokenShadowView->layer()->setShadowOpacity(0.3);
    m_tokenShadowView->layer()->setShadowRadius(3);
    m_tokenShadowView->layer()->setShadowOffset({ 0, 2.5 });
    root.addSubview(m_tokenShadowView);
    m_tokenScrollView = platform::ScrollView::create();
    m_tokenScrollView->setBackgroundColor(platform::Color::clear());
    root.addSubview(m_tokenScrollView);
    // The height is a starting value. From here on the field's own frame is read by resizeViews
    // and not set by it.
    m_tokenField = platform::TokenField::create({ 0, 0, width, kAddressBookSelectionMessageHeight });
    m_tokenField->setFont(RQFont::narrowNews13());
    m_tokenField->setAccessibilityIdentifier("addressBook.tokens");
    m_tokenField->textField()->setAccessibilityIdentifier("addressBook.search");
    m_tokenField->setDelegate(self);
    // A picker without a token field still builds one and hides it, because the selection lives in
    // its tokens and the other methods use it without a check.
    m_tokenField->setHidden(!m_showTokenField);
    m_tokenScrollView->addSubview(m_tokenField);
    m_tokenShadowView->setHidden(!m_showTokenField);

    m_placeholderLabel = platform::Label::create({ 13, 0, width - 26, kAddressBookSelectionMessageHeight });
    m_placeholderLabel->setText(localized("fare_split_friend_search_placeholder"));
    m_placeholderLabel->setFont(RQFont::narrowNews13());
    m_placeholderLabel->setTextColor(RQColor::tavoGrey120());
    // The label lies over the field, so touches have to pass through it for the rider to start
    // typing.
    m_placeholderLabel->setUserInteractionEnabled(false);
    m_placeholderLabel->setHidden(!m_showTokenField);
    root.addSubview(m_placeholderLabel);

    // Spins until the load reports either contacts or refused access.
    m_spinner = RQSpinnerView::create({ 0, 0, 20, 20 });
    m_spinner->setSpinnerSchema(1);
    m_spinner->startAnimating();
    root.addSubview(m_spinner);

    auto bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setDelegate(self);
    bar->setTitle(platform::Locale::current().uppercaseString(title()), false);
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(localizedCapitals("cancel"));
        left->setAccessibilityIdentifier("addressBook.cancel");
    }
    bar->setRightButtonVisible(true);
    if (auto right = bar->rightButton()) {
        right->setTitle(platform::Locale::current().uppercaseString(m_rightButtonTitle.value_or("")));
        if (m_rightButtonTitleColor)
            right->setTitleColor(*m_rightButtonTitleColor);
        // Nothing is chosen yet; tokensDidChange enables the button with the first token.
        right->setEnabled(false);
        right->setAccessibilityIdentifier("addressBook.done");
    }
    setTitleBarHidden(!m_showTitleBar);
    // The bar has to cover the maximum message, which waits behind it.
    root.bringSubviewToFront(*bar);

    // Ten taps on the title switch the hidden picture mode on.
    const double buttonsWidth = 90;
    // Lies above the bar, so it leaves 90 free at both ends for the buttons to receive their taps:
    // on a width of 320 it is 140 wide.
    m_titleTapView = platform::View::create({ buttonsWidth, 0, width - 2 * buttonsWidth, RQTitleBar::height() });
    m_titleTapView->setAccessibilityIdentifier("addressBook.title");
    m_titleTapView->setHidden(!m_showTitleBar);
    m_titleTapRecognizer = platform::TapGestureRecognizer::create();
    m_titleTapRecognizer->setNumberOfTapsRequired(10);
    m_titleTapRecognizer->addTarget(this, [](RQAddressBookSelectionViewController& picker, platform::GestureRecognizer&) {
        picker.titleAreaWasTappedTenTimes();
    });
    m_titleTapView->addGestureRecognizer(m_titleTapRecognizer);
    root.addSubview(m_titleTapView);

    // Comes after the last view is made because the layout touches nearly all of them. This first
    // call places them without animation.
    resizeViews();
    // Last, so that the callbacks find finished views even if the store answers at once.
    reloadAllContacts();
}

// Raises the bar and then the tap area, in that order, so that the tap area ends on top. The null
// checks cover a layout pass that comes before these views are made.
void RQAddressBookSelectionViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    if (auto bar = titleBar())
        view()->bringSubviewToFront(*bar);
    if (m_titleTapView)
        view()->bringSubviewToFront(*m_titleTapView);
}

// The reload makes chosen contacts already on screen swap their check mark. Search rows pick up
// the mode when they are next configured.
void RQAddressBookSelectionViewController::titleAreaWasTappedTenTimes()
{
    m_hiddenPictureMode = true;
    m_allContactsTableView->reloadData();
}

// Contacts and typed numbers count alike towards the limit. Before the view is loaded there is no
// field, and the answer is false.
bool RQAddressBookSelectionViewController::hasMaximumNumberOfClients() const
{
    return m_tokenField && m_tokenField->tokens().size() >= m_maximumNumberOfEntriesToSelect;
}

// Stacks the message, the token area and the tables from the top, and the footer and keyboard from
// the bottom. Call it after a change to the tokens, the field's height, the keyboard or the
// contacts access; before the view is loaded it does nothing.
void RQAddressBookSelectionViewController::resizeViews()
{
    if (!isViewLoaded())
        return;
    // Held in a lambda so that the same steps can run at once or inside an animation.
    const auto layout = [this] {
        auto& root = *view();
        const double width = root.bounds().width();
        const double height = root.bounds().height();
        const double barHeight = m_showTitleBar ? RQTitleBar::height() : 0;
        // With a bar 64 high the message sits at 24, behind the bar, and the tokens start at 64.
        // At the limit the message moves to 64 and pushes the tokens and the tables down to 104.
        const double messageTop = hasMaximumNumberOfClients() ? barHeight : barHeight - kAddressBookSelectionMessageHeight;
        m_maximumMessageLabel->setFrame({ 0, messageTop, width, kAddressBookSelectionMessageHeight });
        const double tokenTop = messageTop + kAddressBookSelectionMessageHeight;
        double tokenBottom = tokenTop;
        if (m_showTokenField) {
            const auto fieldSize = m_tokenField->frame().size;
            // The frame is capped but the content size is the field's full size, so the remaining
            // lines can be scrolled to.
            const double areaHeight = std::min(fieldSize.height, kAddressBookSelectionTokenAreaMaximumHeight);
            m_tokenScrollView->setFrame({ 0, tokenTop, width, areaHeight });
            m_tokenScrollView->setContentSize(fieldSize);
            m_placeholderLabel->setFrame({ 13, tokenTop, width - 26, kAddressBookSelectionMessageHeight });
            m_tokenShadowView->setFrame(m_tokenScrollView->frame());
            tokenBottom = tokenTop + areaHeight;
        }
        // The keyboard counts while the application says it shows it.
        const auto& keyboardVisible = RQKeyboardVisibilityProviderSeam::shared().keyboardVisible;
        // A remembered height counts for nothing unless the provider is set and reports a visible
        // keyboard.
        const double keyboardHeight = keyboardVisible && keyboardVisible() ? m_keyboardHeight : 0;
        const double footerHeight = m_footerView ? m_footerView->frame().height() : 0;
        const double footerTop = height - keyboardHeight - footerHeight;
        // The contacts table runs on behind the keyboard, which goes away when that list is
        // dragged; the search table ends above it, since typing goes on. With height 568, keyboard
        // 216, footer 54 and tokens ending at 104, contacts get 410, search results 248 and the
        // no-access view 194. The lower bound of 0 prevents negative heights when space runs out.
        m_allContactsTableView->setFrame({ 0, tokenBottom, width, std::max(0.0, height - footerHeight - tokenBottom) });
        m_spinner->setCenter({ width / 2, tokenBottom + (height - footerHeight - tokenBottom) / 2 });
        m_searchResultsTableView->setFrame({ 0, tokenBottom, width, std::max(0.0, height - keyboardHeight - tokenBottom) });
        m_noContactsAccessView->setFrame({ 0, tokenBottom, width, std::max(0.0, footerTop - tokenBottom) });
        if (m_footerView)
            m_footerView->setFrame({ 0, footerTop, width, footerHeight });
    };
    // The first layout is immediate, so views do not slide in from their provisional frames.
    // Without contacts access the layout is not animated either.
    if (!m_allContactsTablePlaced || m_noAccess) {
        layout();
        m_allContactsTablePlaced = true;
    } else {
        platform::Animation::animate(300ms, layout);
    }
}

// Takes the height from the end frame, the one the keyboard has once it has arrived, and not from
// where it started.
void RQAddressBookSelectionViewController::keyboardDidShow(const platform::Notification& notification)
{
    m_keyboardHeight = platform::Keyboard::frameFromUserInfo(notification.userInfo(), platform::kKeyboardFrameEndUserInfoKey).height();
    resizeViews();
}

// The height is cleared before the layout, because the keyboard may still be reported as visible
// at this moment.
void RQAddressBookSelectionViewController::keyboardWillHide(const platform::Notification&)
{
    m_keyboardHeight = 0;
    resizeViews();
}

// Runs at the first load and again on each return to the foreground, so both outcomes can follow
// each other in any order and have to undo what the other showed or hid. The weak references let
// the picker go away while a load is running.
void RQAddressBookSelectionViewController::reloadAllContacts()
{
    auto weak = weakAs<RQAddressBookSelectionViewController>();
    m_store->updateWithSuccess(
        [weak] {
            if (auto self = weak.lock())
                self->contactsDidLoad();
        },
        [weak] {
            if (auto self = weak.lock())
                self->contactsAccessWasRefused();
        });
}

// The counterpart of contactsAccessWasRefused: swaps the no-access view for the contacts table,
// which also matters when access is granted after an earlier refusal.
void RQAddressBookSelectionViewController::contactsDidLoad()
{
    m_noAccess = false;
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    m_noContactsAccessView->setHidden(true);
    m_allContactsTableView->setHidden(false);
    m_allContactsTableView->reloadData();
}

// Turns the picker into one for typed numbers: no contacts table, a number pad, another
// placeholder and a search table with a single section.
void RQAddressBookSelectionViewController::contactsAccessWasRefused()
{
    m_noAccess = true;
    m_spinner->stopAnimating();
    m_spinner->setHidden(true);
    m_allContactsTableView->setHidden(true);
    m_noContactsAccessView->setHidden(false);
    auto& field = *m_tokenField->textField();
    // A later refusal, such as after another return to the foreground, finds the number pad in
    // place and leaves the rider's typing alone.
    if (field.keyboardType() != platform::KeyboardType::NumberPad) {
        // Digits typed so far become a token before the keyboard changes.
        commitTypedNumber();
        // Read before the focus is given up, since afterwards it would be false. The field takes
        // the focus back only if it had it, so the keyboard does not appear unasked.
        const bool editing = field.isFirstResponder();
        field.resignFirstResponder();
        field.setKeyboardType(platform::KeyboardType::NumberPad);
        if (editing)
            field.becomeFirstResponder();
    }
    m_placeholderLabel->setText(localized("fare_split_friend_search_phone_placeholder"));
    // m_noAccess has changed the number of sections, so the table has to ask for them again.
    m_searchResultsTableView->reloadData();
    resizeViews();
}

// Table contents.

std::shared_ptr<RQAddressBookEntry> RQAddressBookSelectionViewController::entryAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) const
{
    // Section 0 holds the recent splitters and the letters follow one later, so section 3 is
    // m_sectionTitles[2]. A path without an entry gives null instead of reading past a list;
    // callers have to allow for that.
    if (&table == m_allContactsTableView.get()) {
        if (path.section == 0)
            return path.row() < static_cast<int>(m_fareSplitRecents.size()) ? m_fareSplitRecents[path.row()] : nullptr;
        const int letter = path.section - 1;
        if (letter < 0 || letter >= static_cast<int>(m_sectionTitles.size()))
            return nullptr;
        auto entries = m_store->addressBookEntriesForLetter(m_sectionTitles[letter]);
        return entries && path.row() < static_cast<int>(entries->size()) ? (*entries)[path.row()] : nullptr;
    }
    // The other two search sections hold message rows, which have no entry.
    if (path.section == kMatchesSection && m_searchResults && path.row() < static_cast<int>(m_searchResults->size()))
        return (*m_searchResults)[path.row()];
    return nullptr;
}

// The extra section is for the recent splitters. Without contacts access the search table keeps
// just its first section, so neither matches nor the "no results" row appear.
int RQAddressBookSelectionViewController::numberOfSections(platform::TableView& table)
{
    if (&table == m_allContactsTableView.get())
        return static_cast<int>(m_sectionTitles.size()) + 1;
    return m_noAccess ? 1 : 3;
}

// Letters without entries keep their section with 0 rows, which keeps section numbers in step with
// the index titles.
int RQAddressBookSelectionViewController::numberOfRowsInSection(platform::TableView& table, int section)
{
    if (&table == m_allContactsTableView.get()) {
        if (section == 0)
            return static_cast<int>(m_fareSplitRecents.size());
        auto entries = m_store->addressBookEntriesForLetter(m_sectionTitles.at(section - 1));
        return entries ? static_cast<int>(entries->size()) : 0;
    }
    // The sections are counted independently: typing "415" without a match gives 1, 0 and 1 rows,
    // so the offer to add the number stands above "no results".
    switch (section) {
    case kAddTypedNumberSection:
        return potentialPhoneNumber(searchText()) ? 1 : 0;
    case kMatchesSection:
        return m_searchResults ? static_cast<int>(m_searchResults->size()) : 0;
    case kNoResultsSection:
        return !m_searchResults || m_searchResults->empty() ? 1 : 0;
    default:
        return 0;
    }
}

// The contacts table alone has an index strip. The recent splitters have no title in it, which is
// why a title's section is its index plus one.
std::vector<std::string> RQAddressBookSelectionViewController::sectionIndexTitles(platform::TableView& table)
{
    return &table == m_allContactsTableView.get() ? m_sectionTitles : std::vector<std::string> {};
}

int RQAddressBookSelectionViewController::sectionForSectionIndexTitle(platform::TableView&, const std::string&, int index)
{
    return index + 1; // Section 0 holds the recent splitters.
}

// Empty sections get height 0, so unused letters leave no gap. viewForHeaderInSection makes a
// header under the same conditions; change the two together.
std::optional<double> RQAddressBookSelectionViewController::heightForHeaderInSection(platform::TableView& table, int section)
{
    if (&table == m_allContactsTableView.get())
        return numberOfRowsInSection(table, section) > 0 ? kAddressBookSelectionHeaderHeight : 0;
    return section == kMatchesSection && numberOfRowsInSection(table, section) > 0 ? kAddressBookSelectionHeaderHeight : 0;
}

std::shared_ptr<platform::View> RQAddressBookSelectionViewController::viewForHeaderInSection(platform::TableView& table, int section)
{
    const auto& locale = platform::Locale::current();
    if (&table == m_allContactsTableView.get()) {
        if (numberOfRowsInSection(table, section) == 0)
            return nullptr;
        return addressBookSelectionHeader(section == 0 ? locale.uppercaseString(localized("recent_title")) : m_sectionTitles.at(section - 1));
    }
    if (section == kMatchesSection && numberOfRowsInSection(table, section) > 0)
        return addressBookSelectionHeader(locale.uppercaseString(localized("fare_split_search_results_title")));
    return nullptr;
}

// This text does more than fill a row: chooseEntry stores it in the token and
// tokenCarriesFormattedNumber compares it, so a change of format while tokens exist would make
// chosen rows look unchosen.
std::string RQAddressBookSelectionViewController::displayNumber(const RQAddressBookEntry& entry)
{
    return m_store->formattedPhoneNumberForAddressBookEntry(entry);
}

// A row is disabled when its number is among those already selected or is the rider's own. Only
// the entry's first number is looked at, and numbers are compared as plain text: "+14155550101"
// and "4155550101" are different here.
bool RQAddressBookSelectionViewController::rowIsDisabled(const RQAddressBookEntry& entry) const
{
    const auto number = entry.firstUnformattedPhoneNumber();
    if (std::find(m_alreadySelectedMobileNumbers.begin(), m_alreadySelectedMobileNumbers.end(), number)
        != m_alreadySelectedMobileNumbers.end())
        return true;
    try {
        const auto own = RQSharedRider()->mobileDigits();
        return own && !own->empty() && *own == number;
    } catch (const std::logic_error&) {
        return false; // Nobody is signed in as a rider: no number of one's own.
    }
}

// Identity is the formatted number and not the entry, so a contact row shows as chosen when a
// typed number reads the same. A token that carries another kind of object makes any_cast return
// null and is skipped.
bool RQAddressBookSelectionViewController::tokenCarriesFormattedNumber(const std::string& formatted) const
{
    for (const auto& token : m_tokenField->tokens()) {
        const auto* object = std::any_cast<RQAddressBookSelectionToken>(&token.representedObject);
        if (object && object->formattedPhoneNumber == formatted)
            return true;
    }
    return false;
}

// Serves new rows as well as rows already on screen whose choice has changed, so it works out the
// marks and colours afresh from the tokens and the entry and remembers no earlier state.
void RQAddressBookSelectionViewController::configureContactCell(KSHighlightableAttributedCell& cell, RQAddressBookEntry& entry, bool inSearchResults)
{
    const auto number = displayNumber(entry);
    const bool disabled = rowIsDisabled(entry);
    const auto font = RQFont::narrowNews13();
    const auto lineColor = disabled ? RQColor::tavoGrey120() : platform::Color::black();

    platform::AttributedString name(entry.fullName(), { .font = font, .color = lineColor });
    std::optional<platform::RegularExpression> namePattern;
    const auto typed = searchText();
    if (inSearchResults && !typed.empty()) {
        // The rider's text is matched as it was typed: ".", "*" or "(" are characters, not a pattern.
        namePattern = platform::RegularExpression::create(platform::Locale::current().lowercaseString(typed),
            platform::RegularExpression::Options::IgnoreMetacharacters);
        addressBookSelectionHighlight(name, namePattern, 0, name.string().size(), false);
    }
    cell.textLabel()->setAttributedText(name);

    if (auto detail = cell.detailTextLabel()) {
        // The second line belongs to entries that stand for a single number. An entry with all
        // numbers of a contact leaves it blank.
        if (m_breakUpContactsByPhoneNumber) {
            const auto numberColor = disabled ? RQColor::tavoGrey120() : RQColor::tavoBlack40();
            platform::AttributedString line(number, { .font = font, .color = numberColor });
            // An entry without numbers reads from an empty object, so the label comes out empty
            // and the bullet is left out, as it is for records without a label.
            const auto& record = entry.phoneNumbers().empty() ? platform::Json::object() : entry.phoneNumbers().front();
            const auto label = record.value(kRQAddressBookEntryPhoneNumberDisplayTypeKey, std::string());
            if (!label.empty()) {
                line.append("  \xE2\x80\xA2  ", { .font = font, .color = RQColor::tavoGrey40() });
                line.append(label, { .font = font, .color = numberColor });
            }
            if (inSearchResults) {
                // The search is limited to number.size() bytes, which keeps the label out of it.
                // Typing "(415) 5" gives the digits "4155" and marks "(415) 5" in "(415)
                // 555-0101".
                if (auto digits = potentialPhoneNumber(typed))
                    addressBookSelectionHighlight(line, platform::RegularExpression::create(typedDigitsPattern(*digits)), 0, number.size(), true);
            }
            detail->setAttributedText(line);
            // shouldHighlightRow refuses disabled rows, so they need no white version of the line.
            if (!disabled) {
                platform::AttributedString highlighted(number, { .font = font, .color = platform::Color::white(1) });
                if (!label.empty()) {
                    highlighted.append("  \xE2\x80\xA2  ", { .font = font, .color = RQColor::tavoGrey40().withAlpha(0.5) });
                    highlighted.append(label, { .font = font, .color = platform::Color::white(1) });
                }
                detail->setHighlightedAttributedText(highlighted);
            }
        } else {
            detail->setAttributedText(platform::AttributedString());
        }
    }

    const bool checked = tokenCarriesFormattedNumber(number);
    auto mark = cell.imageView();
    // Disabled is tested before chosen, so a row that is both shows the disabled mark.
    mark->setImage(platform::Image::named(disabled ? "check_disabled.png" : checked ? "check.png" : "check_empty.png"));
    mark->setHighlightedImage(platform::Image::named(disabled ? "check_disabled.png" : checked ? "check_selected.png" : "check_empty_selected.png"));
    mark->setAccessibilityLabel(disabled ? "unavailable" : checked ? "chosen" : "not chosen");
    // Has to follow the normal marks, which it replaces. The highlighted image is cleared because
    // this picture has no version for it; disabled rows keep their mark.
    if (m_hiddenPictureMode && checked && !disabled) {
        mark->setImage(addressBookSelectionHiddenPicture());
        mark->setHighlightedImage(nullptr);
    }

    cell.setBackgroundColor(disabled ? RQColor::tavoGrey20() : platform::Color::white(1));
    if (cell.selectedBackgroundView())
        cell.selectedBackgroundView()->setBackgroundColor(disabled ? RQColor::tavoGrey20() : RQColor::tavoAccentBlue100());

    // A recent splitter shows its picture, or a silhouette when it cannot be loaded.
    const auto& picture = entry.pictureURL();
    if (picture && !picture->empty()) {
        auto frame = platform::ImageView::create();
        frame->setFrame({ 0, 0, 24, 24 });
        frame->layer()->setCornerRadius(12);
        frame->layer()->setBorderWidth(2.0 / 2);
        frame->layer()->setBorderColor(RQColor::tavoBlack100());
        frame->setClipsToBounds(true);
        // Invisible until the load answers; then the picture or silhouette fades in while growing
        // from 0.9 to full size.
        frame->setAlpha(0);
        cell.setAccessoryView(frame);
        const std::string seed = entry.fullName() + entry.firstUnformattedPhoneNumber();
        // Derived from the first byte of the name, or of the number when the name is empty, so the
        // same person keeps the same silhouette. "A" is 65, and 65 % 3 gives silhouette 2. The
        // unsigned cast keeps the result within 0 to 2 for bytes past ASCII.
        const int silhouette = seed.empty() ? 0 : static_cast<unsigned char>(seed[0]) % 3;
        // Each configuration makes a new image view, so a late answer reaches the view it was
        // meant for. If the cell has moved on to another row and that view is gone, the answer is
        // dropped.
        std::weak_ptr<platform::ImageView> weakFrame = frame;
        platform::ImageLoader::shared()->load(*picture, {}, [weakFrame, silhouette](const platform::ImageLoadResult& result) {
            auto shown = weakFrame.lock();
            if (!shown)
                return;
            shown->setImage(result.outcome == platform::ImageLoadResult::Outcome::Loaded
                    ? result.image
                    : platform::Image::named("faresplit_silhouette_" + std::to_string(silhouette) + ".png"));
            shown->setTransform(platform::AffineTransform::scale(0.9, 0.9));
            platform::Animation::animate(150ms, [shown] {
                shown->setAlpha(1);
                shown->setTransform(platform::AffineTransform::identity());
            });
        });
    } else {
        cell.setAccessoryView(nullptr);
    }
}

// Message rows are finished here, while contact rows go on to configureContactCell.
std::shared_ptr<platform::TableViewCell> RQAddressBookSelectionViewController::cellForRow(platform::TableView& table, const platform::IndexPath& path)
{
    auto reused = std::dynamic_pointer_cast<KSHighlightableAttributedCell>(table.dequeueReusableCell(kAddressBookSelectionCellIdentifier));
    auto cell = reused ? reused : KSHighlightableAttributedCell::create(platform::TableViewCellStyle::Subtitle, kAddressBookSelectionCellIdentifier);
    // Made once per cell; configureContactCell just changes its colour later.
    if (!reused) {
        auto selected = platform::View::create();
        selected->setBackgroundColor(RQColor::tavoAccentBlue100());
        cell->setSelectedBackgroundView(selected);
    }
    // Clears what a reused cell may still show. Message rows and rows without an entry return
    // before configureContactCell and would otherwise keep an old picture or check mark.
    cell->setAccessoryView(nullptr);
    cell->imageView()->setImage(nullptr);
    cell->imageView()->setHighlightedImage(nullptr);
    cell->setBackgroundColor(platform::Color::white(1));
    const auto font = RQFont::narrowNews13();
    const bool search = &table == m_searchResultsTableView.get();
    if (search && path.section != kMatchesSection) {
        cell->detailTextLabel()->setAttributedText(platform::AttributedString());
        std::string text;
        if (path.section == kAddTypedNumberSection) {
            // The row exists only while the text is a potential number, so the empty fallback
            // covers a text that has changed since the rows were counted.
            text = localized("fare_split_add_phone_number", { RQAddressBookEntry::formattedPhoneNumber(potentialPhoneNumber(searchText()).value_or("")) });
            cell->setAccessibilityIdentifier("addressBook.addTypedNumber");
        } else {
            text = localized("no_results_found");
            cell->setAccessibilityIdentifier("addressBook.noResults");
        }
        cell->textLabel()->setAttributedText(platform::AttributedString(text, { .font = font, .color = platform::Color::black() }));
        return cell;
    }
    // If the lists have changed since the table counted its rows, the row stays blank instead of
    // reading a wrong entry.
    auto entry = entryAtIndexPath(table, path);
    if (!entry)
        return cell;
    // The rename changes the shared entry itself, so a token made from this row later carries the
    // contact's name too. It has to happen before the cell is configured, which reads the name.
    if (&table == m_allContactsTableView.get() && path.section == 0) {
        // The address book's name of a recent splitter's number is the one the rider knows.
        if (auto known = m_store->addressBookEntryForUnformattedPhoneNumber(entry->firstUnformattedPhoneNumber()))
            entry->setFullName(known->fullName());
    }
    cell->setAccessibilityIdentifier("addressBook.contact." + entry->firstUnformattedPhoneNumber());
    configureContactCell(*cell, *entry, search);
    return cell;
}

// Returning no path refuses the tap, for the "no results" row and for disabled contacts. The
// typed-number row has no entry, so it passes the second test.
std::optional<platform::IndexPath> RQAddressBookSelectionViewController::willSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    if (&table == m_searchResultsTableView.get() && path.section == kNoResultsSection)
        return std::nullopt;
    if (auto entry = entryAtIndexPath(table, path); entry && rowIsDisabled(*entry))
        return std::nullopt;
    return path;
}

// Uses the same rule as selection, so a row that cannot be chosen does not light up under the
// finger.
bool RQAddressBookSelectionViewController::shouldHighlightRow(platform::TableView& table, const platform::IndexPath& path)
{
    return willSelectRow(table, path).has_value();
}

void RQAddressBookSelectionViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    // Choosing a row reaches the delegate through tokensDidChange, and the delegate may let go of
    // the picker while this method is still running.
    auto protector = shared_from_this();
    if (&table == m_searchResultsTableView.get() && path.section == kAddTypedNumberSection) {
        // commitTypedNumber does nothing at the limit, so the limit is tested here first to answer
        // the tap with a shake. The row is deselected from the callback given to shake.
        if (hasMaximumNumberOfClients()) {
            if (auto cell = table.cellForRow(path)) {
                shake(*cell->contentView(), [weak = std::weak_ptr<platform::TableView>(m_searchResultsTableView), path] {
                    if (auto shown = weak.lock())
                        shown->deselectRow(path, platform::Animated::Yes);
                });
            }
            return;
        }
        table.deselectRow(path, platform::Animated::Yes);
        commitTypedNumber();
        return;
    }
    if (auto entry = entryAtIndexPath(table, path))
        chooseEntry(table, path, entry);
}

// Dragging the search results leaves the keyboard up; that table is laid out to end above it.
void RQAddressBookSelectionViewController::scrollViewWillBeginDragging(platform::ScrollView& list)
{
    // Looking through the list puts the keyboard away.
    if (&list == m_allContactsTableView.get())
        m_tokenField->textField()->resignFirstResponder();
}

// Works as a switch: an entry whose number is among the tokens is removed, another one is added if
// the limit allows, and at the limit the row shakes and nothing changes.
void RQAddressBookSelectionViewController::chooseEntry(
    platform::TableView& table, const platform::IndexPath& path, const std::shared_ptr<RQAddressBookEntry>& entry)
{
    const auto number = displayNumber(*entry);
    // Editing is off while the tokens change. Each way out has to turn it on again, the early
    // return at the limit included.
    m_tokenField->setEditable(false);
    if (tokenCarriesFormattedNumber(number)) {
        // Goes backwards because removing a token moves the later ones down. With three tokens it
        // visits 2, 1 and 0, and with none it does not run.
        for (std::size_t i = m_tokenField->tokens().size(); i-- > 0;) {
            const auto* object = std::any_cast<RQAddressBookSelectionToken>(&m_tokenField->tokens()[i].representedObject);
            if (object && object->formattedPhoneNumber == number)
                m_tokenField->removeTokenAtIndex(i);
        }
    } else if (hasMaximumNumberOfClients()) {
        m_tokenField->setEditable(true);
        if (auto cell = table.cellForRow(path)) {
            std::weak_ptr<platform::TableView> weakTable = std::static_pointer_cast<platform::TableView>(table.shared_from_this());
            shake(*cell->contentView(), [weakTable, path] {
                if (auto shown = weakTable.lock())
                    shown->deselectRow(path, platform::Animated::Yes);
            });
        }
        return;
    } else {
        // The token keeps the same formatted number that rows are compared by, plus the entry that
        // complete hands to the delegate. The final false marks it as a contact and not a typed
        // number.
        m_tokenField->addToken({ entry->fullName(), RQColor::tavoAccentBlue100(),
            RQAddressBookSelectionToken { number, entry->firstUnformattedPhoneNumber(), entry, false } });
    }
    m_tokenField->setEditable(true);
    if (&table == m_allContactsTableView.get()) {
        m_tokenField->textField()->resignFirstResponder();
    } else {
        // The choice ends the search: the full list is redrawn with its new marks, and the text
        // handler is called directly, so the results are dropped and the search table is hidden
        // whether or not setText tells the delegate.
        m_allContactsTableView->reloadData();
        m_tokenField->setText({});
        tokenFieldTextDidChange(*m_tokenField);
    }
    table.deselectRow(path, platform::Animated::Yes);
}

// Turns the typed digits into a token. Text that is not a number, and any text at the limit, stays
// in the field untouched, so callers may call this without checking first.
void RQAddressBookSelectionViewController::commitTypedNumber()
{
    auto digits = potentialPhoneNumber(searchText());
    if (!digits || hasMaximumNumberOfClients())
        return;
    const auto formatted = RQAddressBookEntry::formattedPhoneNumber(*digits);
    // The formatted number is both the token's title and the text rows are compared by; the plain
    // digits go into the entry. The final true makes tokensDidChange count it as typed.
    m_tokenField->addToken({ formatted, RQColor::tavoAccentBlue100(),
        RQAddressBookSelectionToken { formatted, *digits, RQAddressBookEntry::entryForTypedNumber(*digits), true } });
    m_tokenField->setText({});
    tokenFieldTextDidChange(*m_tokenField);
    resizeViews();
}

void RQAddressBookSelectionViewController::complete()
{
    auto protector = shared_from_this(); // The delegate may dismiss the picker.
    // Digits still standing in the field count as chosen, as if the rider had pressed return, so
    // they have to become a token before the tokens are collected.
    commitTypedNumber();
    std::vector<std::shared_ptr<RQAddressBookEntry>> chosen;
    // The delegate receives the entries in the order of the tokens.
    for (const auto& token : m_tokenField->tokens()) {
        if (const auto* object = std::any_cast<RQAddressBookSelectionToken>(&token.representedObject))
            chosen.push_back(object->addressBookEntry);
    }
    if (auto delegate = m_delegate.lock())
        delegate->addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(*this, chosen);
}

// Cancelling passes no entries. The protector keeps the picker alive in case the delegate
// dismisses it during the call.
void RQAddressBookSelectionViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->addressBookSelectionViewDidCancel(*this);
}

void RQAddressBookSelectionViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    complete();
}

// Token field.

void RQAddressBookSelectionViewController::tokenFieldTextDidChange(platform::TokenField&)
{
    // Besides the field, chooseEntry and commitTypedNumber call this after clearing the text. An
    // empty text drops the results altogether, which uncovers the list below; a search without a
    // match keeps an empty list and shows "no results".
    const auto text = searchText();
    if (!text.empty())
        m_searchResults = m_store->addressBookEntriesForSearchText(text, potentialPhoneNumber(text));
    else
        m_searchResults.reset();
    m_searchResultsTableView->setHidden(text.empty());
    m_searchResultsTableView->reloadData();
    updatePlaceholder();
}

// resizeViews takes the height of the token area from the field's frame, so a field that grows or
// shrinks needs a new layout.
void RQAddressBookSelectionViewController::tokenFieldFrameDidChange(platform::TokenField&)
{
    resizeViews();
}

// Configures the visible cells in place, which avoids a reload of either table. Rows off screen
// get their marks in cellForRow when they scroll in, and message rows are skipped because they
// have no entry.
void RQAddressBookSelectionViewController::refreshVisibleCheckMarks()
{
    for (const auto& table : { m_allContactsTableView, m_searchResultsTableView }) {
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto entry = entryAtIndexPath(*table, path);
            auto cell = std::dynamic_pointer_cast<KSHighlightableAttributedCell>(table->cellForRow(path));
            if (entry && cell)
                configureContactCell(*cell, *entry, table == m_searchResultsTableView);
        }
    }
}

// Nothing is done ahead of a change: tokensDidChange reads the field's token list, so it runs from
// the two calls that follow the change.
void RQAddressBookSelectionViewController::tokenFieldWillAddToken(platform::TokenField&, const std::any&) { }

void RQAddressBookSelectionViewController::tokenFieldWillRemoveToken(platform::TokenField&, const std::any&) { }

void RQAddressBookSelectionViewController::tokenFieldDidAddToken(platform::TokenField&, const std::any&)
{
    tokensDidChange();
}

void RQAddressBookSelectionViewController::tokenFieldDidRemoveToken(platform::TokenField&, const std::any&)
{
    tokensDidChange();
}

// Brings everything that depends on the selection up to date, whichever way a token came or went.
// It reads the field afresh instead of keeping counts, so there is nothing that could drift from
// the tokens.
void RQAddressBookSelectionViewController::tokensDidChange()
{
    refreshVisibleCheckMarks();
    const auto& tokens = m_tokenField->tokens();
    if (auto right = titleBar()->rightButton())
        right->setEnabled(!tokens.empty());
    int contacts = 0;
    int typed = 0;
    for (const auto& token : tokens) {
        // The conditional picks which counter to raise: two contacts and one typed number give 2
        // and 1.
        if (const auto* object = std::any_cast<RQAddressBookSelectionToken>(&token.representedObject))
            ++(object->typed ? typed : contacts);
    }
    if (auto delegate = m_delegate.lock())
        delegate->addressBookSelectionViewDidUpdateSendButtonEnabledStatus(*this, !tokens.empty(), contacts, typed);
    updatePlaceholder();
    // The view fades by alpha and not by its hidden flag, because that flag tells whether contacts
    // access was refused and must survive changes of the tokens.
    m_noContactsAccessView->setAlpha(tokens.empty() ? 1 : 0);
    // The new count may reach or leave the limit, which moves the maximum message and everything
    // below it.
    resizeViews();
}

// Shown only while the field is shown and holds neither tokens nor text. Both kinds of change call
// this, since either can bring the placeholder back.
void RQAddressBookSelectionViewController::updatePlaceholder()
{
    m_placeholderLabel->setHidden(!m_showTokenField || !m_tokenField->tokens().empty() || !searchText().empty());
}

// Return adds a typed number; a name typed as a search stays in the field with its results.
void RQAddressBookSelectionViewController::tokenFieldShouldReturn(platform::TokenField&)
{
    commitTypedNumber();
}

} // namespace rider
