/*
 * Sends a fare split invitation as soon as its view loads and shows the outcome in a table of
 * three sections. Three participant lists are the state from which rows and action rows are worked
 * out. They change in one place, _setFareSplitClients(), which the answer, a failure and later
 * changes of the shared RQFareSplit all go through. Action rows lead to another screen of this
 * kind or to a contact picker, while a row's removal request goes to the service and shows up as a
 * change of the shared fare split. The numbers must be set before the view loads.
 */
#include "rider/FareSplit/RQFareSplitConfirmFriendsViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQChangedKeys.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/RQTableViewCell.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kConfirmFriendsIconSide = 24;

std::string confirmFriendsUpper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// Size and order count, and each pair must be the same object, which covers two nulls, or equal by
// isEqual(). Passing both ends to std::equal makes lists of different length unequal.
bool confirmFriendsSameLists(const RQFareSplitConfirmFriendsViewController::Participants& a,
    const RQFareSplitConfirmFriendsViewController::Participants& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x == y || (x && y && x->isEqual(*y)); });
}

void confirmFriendsLogTap(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

std::optional<std::string> confirmFriendsToken()
{
    const auto rider = RQSharedRider();
    return rider ? rider->token() : std::nullopt;
}

} // namespace

// Sorts a copy, so the caller's order stays. Nulls are removed first, since the comparison reads
// each entry. The stable sort keeps the incoming order within a status, and a missing status
// counts as 0. Statuses 4, 7, 2, 5 sort to 2, 4, 5, 7 and end up as failed {7}, noAccount {5} and
// invited {2, 4}.
RQFareSplitOutcomeLists RQFareSplitOutcomeListsOf(const std::vector<std::shared_ptr<RQFareSplitRider>>& clients)
{
    auto sorted = clients;
    std::erase(sorted, nullptr);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a->fareSplitStatus().value_or(0) < b->fareSplitStatus().value_or(0); });
    RQFareSplitOutcomeLists lists;
    for (const auto& client : sorted) {
        if (client->isInitiator())
            continue;
        const auto status = client->fareSplitStatus().value_or(0);
        (status == 7 ? lists.failed : status == 5 ? lists.noAccount : lists.invited).push_back(client);
    }
    return lists;
}

// Builds entries in the shape updateWithPingResponse() takes, so the status text is read by the
// same code as a ping's. A repeated number gets an entry each time, and the country is empty if
// the locale has none.
std::vector<std::shared_ptr<RQFareSplitRider>> RQFareSplitFailedInvitees(const std::vector<std::string>& mobileNumbers)
{
    std::vector<std::shared_ptr<RQFareSplitRider>> failed;
    const std::string country = platform::Locale::current().countryCode().value_or("");
    for (const auto& number : mobileNumbers) {
        auto client = std::make_shared<RQFareSplitRider>();
        const platform::Json entry { { "mobileDigits", number }, { "mobileCountryIso2", country }, { "status", "InviteFailed" } };
        client->updateWithPingResponse(&entry);
        failed.push_back(std::move(client));
    }
    return failed;
}

// Only a string that is exactly "Error" counts. An answer without JSON, without the field or with
// a value of another type is no refusal.
bool RQFareSplitAnswerIsRefusal(const RQDispatchResponse& response)
{
    const platform::Json* type = response.json ? platform::jsonFind(*response.json, "messageType") : nullptr;
    return type && type->is_string() && type->get<std::string>() == "Error";
}

std::shared_ptr<RQFareSplitConfirmFriendsViewController> RQFareSplitConfirmFriendsViewController::create()
{
    return std::make_shared<RQFareSplitConfirmFriendsViewController>();
}

RQFareSplitConfirmFriendsViewController::RQFareSplitConfirmFriendsViewController() = default;
RQFareSplitConfirmFriendsViewController::~RQFareSplitConfirmFriendsViewController() = default;

// sendInvitation() comes last because its blocks use m_spinner and m_tableView. The observer is
// added before the table exists, which is why _fareSplitPropertiesChanged() checks m_tableView.
// shared_from_this() needs an owning shared_ptr, which create() provides.
void RQFareSplitConfirmFriendsViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    m_fareSplitObserver = platform::NotificationCenter::defaultCenter().addObserver(kFareSplitPropChangedNotification, nullptr,
        platform::weakBlock(this, [](RQFareSplitConfirmFriendsViewController& self, const platform::Notification& n) {
            self._fareSplitPropertiesChanged(n);
        }));
    const auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    const auto& bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setTitle(confirmFriendsUpper(localized("fare_split_trip_actions_title")), false);
    bar->setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
    if (auto done = bar->rightButton())
        done->setTitle(confirmFriendsUpper(localized("done")));
    bar->setRightButtonVisible(true);

    const auto bounds = root->bounds();
    m_spinner = RQSpinnerView::create({ (bounds.width() - 24) / 2, (bounds.height() - 24) / 2, 24, 24 });
    m_spinner->setSpinnerSchema(1);
    m_spinner->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin | platform::AutoresizingMask::FlexibleRightMargin
        | platform::AutoresizingMask::FlexibleTopMargin | platform::AutoresizingMask::FlexibleBottomMargin);
    root->addSubview(m_spinner);
    m_spinner->startAnimating();

    const double top = RQTitleBar::height();
    m_tableView = RQGroupedTableView::create({ 0, top, bounds.width(), bounds.height() - top });
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setDataSource(std::dynamic_pointer_cast<RQGroupedTableViewDataSource>(shared_from_this()));
    m_tableView->setDelegate(std::dynamic_pointer_cast<RQGroupedTableViewDelegate>(shared_from_this()));
    m_tableView->setHidden(true);
    root->addSubview(m_tableView);
    root->bringSubviewToFront(*bar);

    confirmFriendsLogTap("fare_split_send");
    sendInvitation();
}

void RQFareSplitConfirmFriendsViewController::viewWillAppear(bool animated)
{
    // Set at each appearance rather than once at load, so the title is right again after a screen
    // pushed on top is left.
    RQViewController::viewWillAppear(animated);
    if (auto modal = presentingModalViewController())
        modal->setTitle(confirmFriendsUpper(localized("fare_split_trip_actions_title")));
}

// The first block swaps the spinner for the table, the second takes an answer and the third a
// failure. invitationAnswered() and invitationFailed() only fill the lists, so the table becomes
// visible through the first block alone. All three hold the screen weakly: if it is gone by then,
// the outcome is dropped.
void RQFareSplitConfirmFriendsViewController::sendInvitation()
{
    auto weak = weakAs<RQFareSplitConfirmFriendsViewController>();
    RQServiceRider::sharedInstance()->fareSplitInviteWithMobileNumbers(m_mobileNumbers, confirmFriendsToken(),
        RQUserLocation::sharedInstance()->location(),
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock()) {
                self->m_spinner->stopAnimating();
                self->m_spinner->setHidden(true);
                self->m_tableView->setHidden(false);
            }
        },
        [weak](const RQDispatchResponse& response) {
            if (auto self = weak.lock())
                self->invitationAnswered(response);
        },
        [weak](const RQDispatchResponse&) {
            if (auto self = weak.lock())
                self->invitationFailed();
        });
}

void RQFareSplitConfirmFriendsViewController::invitationAnswered(const RQDispatchResponse& response)
{
    // A refusal reaches the success block too; it fails the invitation like a lost answer.
    if (RQFareSplitAnswerIsRefusal(response)) {
        invitationFailed();
        return;
    }
    // The participants are read from the shared fare split, not from `response`; if it has none,
    // the lists become empty.
    _setFareSplitClients(RQFareSplit::sharedInstance()->clients().value_or(Participants {}));
}

// Lists the numbers just sent along with the participants already there: two invited friends and
// two failed numbers give two rows under invited and two under failed. `clients` is a copy, so the
// shared fare split does not gain the failed entries.
void RQFareSplitConfirmFriendsViewController::invitationFailed()
{
    Participants clients = RQFareSplit::sharedInstance()->clients().value_or(Participants {});
    for (auto& failed : RQFareSplitFailedInvitees(m_mobileNumbers))
        clients.push_back(std::move(failed));
    _setFareSplitClients(clients);
}

// Equal lists return early, because a reload asks cellForRow() for new cells and would drop what a
// row is showing, such as a failure text.
void RQFareSplitConfirmFriendsViewController::_setFareSplitClients(const Participants& clients)
{
    auto lists = RQFareSplitOutcomeListsOf(clients);
    if (confirmFriendsSameLists(lists.failed, m_failed) && confirmFriendsSameLists(lists.noAccount, m_noAccount)
        && confirmFriendsSameLists(lists.invited, m_invited))
        return;
    // All three change before the reload, since the place of the invite-another row depends on two
    // lists at once.
    m_failed = std::move(lists.failed);
    m_noAccount = std::move(lists.noAccount);
    m_invited = std::move(lists.invited);
    m_tableView->reloadData();
}

void RQFareSplitConfirmFriendsViewController::_fareSplitPropertiesChanged(const platform::Notification& notification)
{
    if (m_tableView && RQChangedKeysContain(notification, kFareSplitPropChangedKey, { "clients" }))
        _setFareSplitClients(RQFareSplit::sharedInstance()->clients().value_or(Participants {}));
}

// Any section other than the first two gives m_invited, so callers check the range first.
const RQFareSplitConfirmFriendsViewController::Participants& RQFareSplitConfirmFriendsViewController::participantsOfSection(
    int section) const
{
    return section == kSectionFailed ? m_failed : section == kSectionNoAccount ? m_noAccount : m_invited;
}

// The conditions for the last two sections are exact opposites, so there is always one
// invite-another row. With two friends lacking an account and nobody invited, it follows those
// two; with anyone invited, or both lists empty, it sits in the invited section.
std::optional<const char*> RQFareSplitConfirmFriendsViewController::actionRowOfSection(int section) const
{
    switch (section) {
    case kSectionFailed:
        return m_failed.empty() ? std::nullopt : std::optional(kSendAgainIdentifier);
    case kSectionNoAccount:
        return !m_noAccount.empty() && m_invited.empty() ? std::optional(kInviteAnotherIdentifier) : std::nullopt;
    case kSectionInvited:
        return !m_invited.empty() || m_noAccount.empty() ? std::optional(kInviteAnotherIdentifier) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// Participants come first, then the action row if there is one: two failed friends make three
// rows.
int RQFareSplitConfirmFriendsViewController::numberOfRowsInSection(RQGroupedTableView&, int section)
{
    if (section < kSectionFailed || section > kSectionInvited)
        return 0;
    return static_cast<int>(participantsOfSection(section).size()) + (actionRowOfSection(section) ? 1 : 0);
}

// Null means the path is not a participant. With two participants, rows 0 and 1 give them and row
// 2, the action row, gives null; cellForRow() and didSelectRow() tell the two kinds apart by this.
std::shared_ptr<RQFareSplitRider> RQFareSplitConfirmFriendsViewController::_fareSplitClientAtIndexPath(
    const platform::IndexPath& path) const
{
    if (path.section < kSectionFailed || path.section > kSectionInvited)
        return nullptr;
    const auto& list = participantsOfSection(path.section);
    return path.row() >= 0 && path.row() < static_cast<int>(list.size()) ? list[path.row()] : nullptr;
}

std::shared_ptr<platform::TableViewCell> RQFareSplitConfirmFriendsViewController::cellForRow(
    RQGroupedTableView&, const platform::IndexPath& path)
{
    if (auto client = _fareSplitClientAtIndexPath(path)) {
        // No list-wide spinner to keep in step with, and the no-account section's header already
        // says why those friends wait.
        auto cell = RQFareSplitRidersTableViewCell::initWithClient(client, nullptr, false);
        cell->setDelegate(std::dynamic_pointer_cast<RQFareSplitRidersTableViewCellDelegate>(shared_from_this()));
        cell->setModalPresentationView(view());
        return cell;
    }
    const char* identifier = actionRowOfSection(path.section).value_or(kInviteAnotherIdentifier);
    // A full fare split dims only the invite-another row. The identifiers are compared as pointers
    // here and in makeActionCell(), so pass the class constants, not another string with the same
    // text.
    const bool full = identifier == kInviteAnotherIdentifier && RQFareSplit::sharedInstance()->fareSplitIsFull();
    return makeActionCell(identifier, full);
}

std::shared_ptr<platform::TableViewCell> RQFareSplitConfirmFriendsViewController::makeActionCell(
    const char* identifier, bool full) const
{
    const double height = RQGroupedTableView::kRowHeight;
    auto cell = RQTableViewCell::create(platform::TableViewCellStyle::Default, {});
    cell->setFrame({ 0, 0, m_tableView->bounds().width(), height });
    cell->contentView()->setFrame(cell->bounds());
    cell->setAccessibilityIdentifier(identifier);
    // The icon has the same space on every side, so the label starts at x = `height`: in a
    // 45-point row the inset is 10.5 and x is 21 + 24 = 45.
    const double inset = (height - kConfirmFriendsIconSide) / 2;
    auto icon = platform::ImageView::create(platform::Image::named("fare_split_invite_another"));
    icon->setHighlightedImage(platform::Image::named("fare_split_invite_another_down"));
    icon->setFrame({ inset, inset, kConfirmFriendsIconSide, kConfirmFriendsIconSide });
    const double x = inset * 2 + kConfirmFriendsIconSide;
    // Tall enough for the font's whole line, centred as the 13-point text it holds.
    auto label = platform::Label::create({ x, (height - 17) / 2, cell->bounds().width() - x - inset, 17 });
    label->setFont(RQFont::narrowMedium13());
    label->setTextColor(RQColor::tavoBlack90());
    label->setHighlightedTextColor(platform::Color::white());
    label->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    const bool sendAgain = identifier == kSendAgainIdentifier;
    const char* key = sendAgain ? "fare_split_invite_send_again"
        : full                  ? "fare_split_maximum_message"
                                : "fare_split_invite_another_friend_title";
    label->setText(confirmFriendsUpper(localized(key)));
    // Measured while the label still has one line. 34 is twice the 17-point line, so in a 45-point
    // row the taller label starts at 5.5 and stays centred.
    if (full && label->sizeThatFits({ 0, 0 }).width > label->bounds().width()) {
        // The longer message takes a second line rather than lose its end on a narrow phone.
        constexpr double kTwoLines = 34;
        auto frame = label->frame();
        frame.origin.y = (height - kTwoLines) / 2;
        frame.size.height = kTwoLines;
        label->setFrame(frame);
        label->setNumberOfLines(2);
    }
    if (full) {
        // Every seat is taken: the row only says so.
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        icon->setAlpha(0.4);
        label->setAlpha(0.4);
    } else {
        auto selected = platform::View::create();
        selected->setBackgroundColor(RQColor::tavoAccentBlue100());
        cell->setSelectedBackgroundView(std::move(selected));
    }
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(label);
    return cell;
}

// `keys` is indexed by section, so its order must follow the Section enum; the range check keeps
// the index inside it.
std::optional<std::string> RQFareSplitConfirmFriendsViewController::titleForHeaderInSection(RQGroupedTableView&, int section)
{
    static const char* const keys[] = { "fare_split_invite_send_error_message", "fare_split_waiting_for_sign_up", "fare_split_invited" };
    if (section < kSectionFailed || section > kSectionInvited)
        return std::nullopt;
    return confirmFriendsUpper(localized(keys[section]));
}

std::optional<platform::Color> RQFareSplitConfirmFriendsViewController::titleColorForHeaderInSection(RQGroupedTableView&, int section)
{
    return section == kSectionFailed ? std::optional(RQColor::redColor()) : std::nullopt;
}

std::optional<std::string> RQFareSplitConfirmFriendsViewController::titleForFooterInSection(RQGroupedTableView&, int section)
{
    if (section == kSectionNoAccount) {
        // Only a count of 1 takes the singular text; 0 takes the plural. Both get the count as
        // their argument.
        const auto count = m_noAccount.size();
        return localized(count == 1 ? "fare_split_no_account_message" : "fare_split_no_account_message_plural", { std::to_string(count) });
    }
    if (section == kSectionInvited)
        return localized("fare_split_invited_informative_description");
    return std::nullopt;
}

// Participant rows do nothing when selected. Send-again is handled before the check for a full
// fare split, so it works with every seat taken, while invite-another stops there, in line with
// its dimmed row.
void RQFareSplitConfirmFriendsViewController::didSelectRow(RQGroupedTableView&, const platform::IndexPath& path)
{
    if (_fareSplitClientAtIndexPath(path))
        return;
    auto navigation = navigationController();
    if (!navigation)
        return;
    if (actionRowOfSection(path.section) == std::optional(kSendAgainIdentifier)) {
        // Everything first sent goes again, from a screen of its own.
        auto again = create();
        // Numbers and modal go in before the push, because the new screen sends from its
        // viewDidLoad().
        again->setMobileNumbers(m_mobileNumbers);
        again->setPresentingModalViewController(m_presentingModal);
        navigation->pushViewController(again, platform::Animated::Yes);
        return;
    }
    if (RQFareSplit::sharedInstance()->fareSplitIsFull())
        return;
    // Null both when the modal is gone and when it does not offer a contact picker; either way the
    // tap is only logged.
    auto stack = std::dynamic_pointer_cast<RQFareSplitInvitationStack>(presentingModalViewController());
    if (!stack) {
        platform::logDiagnostic("fare split: no invitation modal to offer another contact picker");
        return;
    }
    navigation->pushViewController(stack->addressBookSelectionViewController(), platform::Animated::Yes);
}

// The service is given the friend's digits, so a row without them fails at once and no request is
// sent. A refusal arrives in the first block and counts as a failure. On success the row is left
// alone: the changed participants reach _fareSplitPropertiesChanged(), which rebuilds the lists.
void RQFareSplitConfirmFriendsViewController::fareSplitClientsTableViewCellUninviteButtonTouchUpInside(
    RQFareSplitRidersTableViewCell& cell)
{
    confirmFriendsLogTap("fare_split_remove_recipient");
    const auto digits = cell.client() ? cell.client()->mobileDigits().value_or("") : std::string();
    if (digits.empty()) {
        cell.hideUninviteButtonSpinner();
        cell.showUninviteFailureMessage();
        return;
    }
    // The change itself comes with the answer, processed as a ping.
    auto weakCell = std::weak_ptr<RQFareSplitRidersTableViewCell>(
        std::static_pointer_cast<RQFareSplitRidersTableViewCell>(cell.shared_from_this()));
    // The row is held weakly, since a reload can replace it while the request runs; then there is
    // no row left to update.
    const auto failed = [weakCell] {
        if (auto row = weakCell.lock()) {
            row->hideUninviteButtonSpinner();
            row->showUninviteFailureMessage();
        }
    };
    RQServiceRider::sharedInstance()->fareSplitUninviteWithMobileNumber(digits, confirmFriendsToken(),
        RQUserLocation::sharedInstance()->location(), {},
        [failed](const RQDispatchResponse& response) {
            if (RQFareSplitAnswerIsRefusal(response))
                failed();
        },
        [failed](const RQDispatchResponse&) { failed(); });
}

void RQFareSplitConfirmFriendsViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto modal = presentingModalViewController())
        modal->closeModalViewController();
}

} // namespace rider
