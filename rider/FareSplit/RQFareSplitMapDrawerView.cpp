/*
 * Keeps a bar and a sliding list of fare split participants in step with the shared RQFareSplit
 * model. A change to the model's clients arrives by notification: the list is reloaded if it is
 * open, the bar's title is rewritten, and then it is decided whether the bar shows. Each reload
 * has group sort the model into four lists and add up their height, and _reloadTable compares them
 * with m_shown. The table's callbacks answer from m_shown, not from the model, so it must change
 * together with the table. Bar and list share one panel, whose transform slides it between closed
 * and open.
 */
#include "rider/FareSplit/RQFareSplitMapDrawerView.h"

#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"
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

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <map>

namespace rider {

namespace {

std::string drawerLocalized(const std::string& key, const std::vector<std::string>& args = {})
{
    // With no arguments the template comes back with its placeholders still in it. updateStrings
    // depends on that to find where the number will stand.
    return args.empty() ? RQSharedLocalizationRider()->localizationForStringKey(key)
                        : RQSharedLocalizationRider()->localizationForStringKey(key, args);
}

std::string drawerUppercase(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// Runs `changes` animated for `duration`, or at once (the completion too) when not animated.
void drawerAnimate(bool animated, platform::Duration duration, platform::AnimationCurve curve,
    const std::function<void()>& changes, std::function<void(bool)> completion = {})
{
    if (!animated) {
        platform::Animation::performWithoutAnimation(changes);
        if (completion)
            completion(true);
        return;
    }
    platform::AnimationOptions options;
    options.curve = curve;
    // Callers capture their locals by reference in the changes, which must therefore run before
    // this returns. The completion may run later, so callers give it weak or moved captures
    // instead.
    platform::Animation::animate(duration, platform::Duration::zero(), options, changes, std::move(completion));
}

// A participant without a status counts as 0, in sorting and in grouping alike.
std::int64_t drawerStatus(const RQFareSplitRider& client)
{
    return client.fareSplitStatus().value_or(0);
}

// Whether a shown answer to an uninvite or decline is a refusal: the service says "Error".
bool drawerAnswerIsRefusal(const RQDispatchResponse& response)
{
    // An answer with no JSON, no message type or a type that is not a string is not taken for a
    // refusal.
    const auto* type = response.json ? platform::jsonFind(*response.json, "messageType") : nullptr;
    return type && type->is_string() && type->get_ref<const std::string&>() == "Error";
}

} // namespace

// Construction takes two steps because build hands out shared and weak pointers to the drawer,
// which do not exist until make_shared has returned. A drawer made with the constructor alone has
// no subviews.
std::shared_ptr<RQFareSplitMapDrawerView> RQFareSplitMapDrawerView::initWithFrame(const platform::Rect& frame)
{
    platform::assertMainThread();
    auto drawer = std::make_shared<RQFareSplitMapDrawerView>(frame);
    drawer->build();
    return drawer;
}

RQFareSplitMapDrawerView::RQFareSplitMapDrawerView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQFareSplitMapDrawerView::~RQFareSplitMapDrawerView() = default;

void RQFareSplitMapDrawerView::build()
{
    setHidden(true);
    setBackgroundColor(platform::Color::clear());
    const double w = bounds().width();
    const double h = bounds().height();

    // Stays hidden: it is the common clock of the row spinners. Participant rows receive it, and
    // the waiting row starts its own spinner at this one's current angle.
    m_masterSpinner = RQSpinnerView::create({ 0, 0, 16, 16 });
    m_masterSpinner->setHidden(true);
    addSubview(m_masterSpinner);

    m_dismissButton = RQButton::buttonWithStyle(8);
    m_dismissButton->setHidden(true);
    m_dismissButton->addTarget(this, &RQFareSplitMapDrawerView::_headerButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    addSubview(m_dismissButton);

    // The height of 0 is provisional. The _reloadTable call below reaches layoutPanel, which gives
    // the panel and the table their real sizes.
    m_drawerView = platform::View::create({ 0, h - kDriverCardHeight - RQFareSplitMapDrawerViewHeaderButton::height(), w, 0 });
    m_drawerView->setBackgroundColor(platform::Color::clear());
    addSubview(m_drawerView);

    const double barHeight = RQFareSplitMapDrawerViewHeaderButton::height();
    m_tableView = platform::TableView::create({ bounds().x(), barHeight, w, h - barHeight });
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setBackgroundColor(platform::Color::white());
    m_tableView->setAccessibilityIdentifier(kListIdentifier);
    m_tableView->setDataSource(sharedAs<RQFareSplitMapDrawerView>());
    m_tableView->setDelegate(sharedAs<RQFareSplitMapDrawerView>());
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight);
    m_drawerView->addSubview(m_tableView);

    m_headerButton = RQFareSplitMapDrawerViewHeaderButton::initWithFrame({ 0, 0, w, barHeight });
    m_headerButton->setAccessibilityIdentifier(kBarIdentifier);
    m_headerButton->addTarget(this, &RQFareSplitMapDrawerView::_headerButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    m_drawerView->addSubview(m_headerButton);

    // One device pixel thick: at a screen scale of 2 this is half a point. It takes no touches,
    // since it lies over the top edge of the list.
    auto hairline = platform::View::create({ 0, barHeight, w, 1 / platform::Screen::main().scale() });
    hairline->setBackgroundColor(RQColor::tavoGrey80());
    hairline->setUserInteractionEnabled(false);
    m_drawerView->addSubview(hairline);

    _reloadTable(false);
    updateStrings();
    // Subscribed last, because the handler uses the panel, the table and the bar's label, which
    // must all exist by then. The handler is bound weakly, so the subscription does not keep the
    // drawer alive.
    m_fareSplitObserver = platform::NotificationCenter::defaultCenter().addObserver(kFareSplitPropChangedNotification,
        nullptr, platform::weakMethod(this, &RQFareSplitMapDrawerView::_fareSplitPropertiesChanged));
}

// Uses the card's fixed height, not the live one from driverCardHeight, so the closed bar does not
// move when a card of another height is set.
double RQFareSplitMapDrawerView::panelY() const
{
    return bounds().height() - kDriverCardHeight - RQFareSplitMapDrawerViewHeaderButton::height();
}

// Worked example with a drawer 500 high and a bar of 40: panelY is 500 - 76 - 40 = 384. Three rows
// make a panel of 172, so the shift is 500 - 172 - 384 = -56, upwards. A single row makes a panel
// of 84 and a shift of +32, downwards into the space the driver card leaves. The result depends on
// the panel's current bounds, so those must be set first.
platform::AffineTransform RQFareSplitMapDrawerView::openTransform() const
{
    return platform::AffineTransform::translation(0, bounds().height() - m_drawerView->bounds().height() - panelY());
}

// The distance openDrawer pushes the card down. The card is held weakly, and the fixed height
// stands in when it is gone or was never set.
double RQFareSplitMapDrawerView::driverCardHeight() const
{
    auto card = m_driverView.lock();
    return card ? card->height() : kDriverCardHeight;
}

// Equal entries compare false both ways, as std::stable_sort requires, and so keep the model's
// order. Since group splits the sorted entries by status afterwards, the status comparison can
// only affect the order within the Other list.
bool RQFareSplitMapDrawerView::sortsBefore(const RQFareSplitRider& a, const RQFareSplitRider& b)
{
    if (a.isSelf() != b.isSelf())
        return a.isSelf();
    if (a.isInitiator() != b.isInitiator())
        return a.isInitiator();
    return drawerStatus(a) < drawerStatus(b);
}

// Works on a copy, so neither sorting nor dropping null entries touches the model. A model without
// clients gives four empty lists.
RQFareSplitMapDrawerView::Grouped RQFareSplitMapDrawerView::group(bool initiator)
{
    auto split = RQFareSplit::sharedInstance();
    Clients sorted = split->clients().value_or(Clients {});
    std::erase(sorted, nullptr);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return sortsBefore(*a, *b); });
    Grouped grouped;
    for (const auto& client : sorted) {
        switch (drawerStatus(*client)) {
        case kRQFareSplitStatusAccepted:
            grouped.lists[Accepted].push_back(client);
            break;
        case kRQFareSplitStatusPending:
            grouped.lists[Pending].push_back(client);
            break;
        case kRQFareSplitStatusNoAccount:
            grouped.lists[NoAccount].push_back(client);
            break;
        default:
            grouped.lists[Other].push_back(client);
        }
    }
    // The height must agree with what numberOfRowsInSection and heightForHeaderInSection report.
    // Take 2 accepted, 1 pending and 2 without an account, in a split that is not full. The
    // initiator gets 3 * 44 + 2 * 44 + 44 for the invite row + 23 for the divider = 287. Anyone
    // else gets 3 * 44 + 44 for the single waiting row + 23 = 199.
    const auto count = [&](int section) { return static_cast<double>(grouped.lists[section].size()); };
    double content = kRowHeight * (count(Accepted) + count(Pending) + count(Other));
    content += initiator ? kRowHeight * count(NoAccount) : (count(NoAccount) > 0 ? kRowHeight : 0);
    grouped.showInviteRow = !split->fareSplitIsFull() && initiator;
    if (grouped.showInviteRow)
        content += kRowHeight;
    // The whole divider, so that the last row is not cut by a point.
    if (count(Pending) + count(NoAccount) + count(Other) > 0)
        content += kDividerHeight;
    grouped.contentHeight = content;
    return grouped;
}

// Compares the model with what is shown and touches participant rows only where they differ. The
// panel is laid out in either case, because its height and transform also depend on the drawer's
// own size and on whether it is open.
void RQFareSplitMapDrawerView::_reloadTable(bool animated)
{
    const bool initiator = RQFareSplit::sharedInstance()->selfIsFareSplitInitiator();
    const auto grouped = group(initiator);
    const auto sameList = [](const Clients& a, const Clients& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const auto& x, const auto& y) { return x == y || x->isEqual(*y); });
    };
    bool unchanged = initiator == m_shownAsInitiator;
    for (int s = 0; s < 4 && unchanged; ++s)
        unchanged = sameList(grouped.lists[s], m_shown[s]);
    if (!unchanged) {
        // A change of who started the split changes what the rows offer: every row is made anew.
        if (!animated || initiator != m_shownAsInitiator) {
            // The lists, the role and the invite flag are replaced together before reloadData,
            // because the table's callbacks read all three. As the invite flag is then up to date,
            // the separate invite step below is skipped.
            m_shown = grouped.lists;
            m_shownAsInitiator = initiator;
            m_showInviteRow = grouped.showInviteRow;
            m_tableView->reloadData();
        } else {
            reloadRowsAnimated(grouped);
        }
    }
    // The divider is the header of the Pending section, yet NoAccount and Other can also call for
    // it. An empty Pending section can therefore gain or lose its header without any change to its
    // own rows, so the empty sections are reloaded.
    std::vector<int> emptySections;
    for (int s = Pending; s <= Other; ++s) {
        if (m_shown[s].empty())
            emptySections.push_back(s);
    }
    if (!emptySections.empty())
        m_tableView->reloadSections(emptySections, platform::TableViewRowAnimation::Automatic);
    // Reached with a difference only when the rows were unchanged or updated in a batch. The old
    // flag stays in force during that batch, so the invite section's row count does not change in
    // the middle of it.
    if (grouped.showInviteRow != m_showInviteRow) {
        m_showInviteRow = grouped.showInviteRow;
        m_tableView->reloadSections({ InviteAnother }, platform::TableViewRowAnimation::Automatic);
    }
    layoutPanel(grouped.contentHeight, animated);
}

// Brings the list from the shown lists to the new ones in one batch: a participant found in both
// (by number; one without a number matches nobody) moves to its new place, or, when its entry
// changed, leaves its old row for a new one; the others are deleted or inserted. The rows that
// stand for the waiting no-account friends of a rider who did not start the split count as one.
void RQFareSplitMapDrawerView::reloadRowsAnimated(const Grouped& grouped)
{
    struct Row {
        std::string key;
        std::shared_ptr<RQFareSplitRider> client; // None for the waiting row.
        std::size_t waitingCount { 0 };
    };
    using Rows = std::array<std::vector<Row>, 4>;
    // One role serves both the old and the new rows, since _reloadTable comes here only when the
    // role has not changed.
    const bool initiator = m_shownAsInitiator;
    const auto rowsOf = [initiator](const std::array<Clients, 4>& lists, const char* side) {
        Rows rows;
        // Counts repeats of a number across all sections of one side, which keeps the keys unique:
        // a number 555 listed twice gives 555#0 and 555#1. Entries without a number get #old0 or
        // #new0, and the differing side names keep them from ever matching.
        std::map<std::string, int> seen;
        int unnumbered = 0;
        for (int s = 0; s < 4; ++s) {
            if (s == NoAccount && !initiator) {
                if (!lists[s].empty())
                    rows[s].push_back({ "#waiting", nullptr, lists[s].size() });
                continue;
            }
            for (const auto& client : lists[s]) {
                const auto& digits = client->mobileDigits();
                std::string key = digits && !digits->empty()
                    ? *digits + "#" + std::to_string(seen[*digits]++)
                    : std::string("#") + side + std::to_string(unnumbered++);
                rows[s].push_back({ std::move(key), client, 0 });
            }
        }
        return rows;
    };
    const Rows before = rowsOf(m_shown, "old");
    const Rows after = rowsOf(grouped.lists, "new");
    // Each key leads to its row in the new lists, given as section and row so that a participant
    // can be followed from one section to another.
    std::map<std::string, platform::IndexPath> newPlaces;
    for (int t = 0; t < 4; ++t) {
        for (std::size_t j = 0; j < after[t].size(); ++j)
            newPlaces.emplace(after[t][j].key, platform::IndexPath::forRow(static_cast<int>(j), t));
    }
    // Two waiting rows are the same only if they stand for equally many friends. Going from 2 to 3
    // replaces the row, because its text contains the number.
    const auto sameRow = [](const Row& a, const Row& b) {
        if (!a.client || !b.client)
            return !a.client && !b.client && a.waitingCount == b.waitingCount;
        return a.client == b.client || a.client->isEqual(*b.client);
    };

    std::vector<platform::IndexPath> deletions;
    std::vector<platform::IndexPath> insertions;
    std::vector<std::pair<platform::IndexPath, platform::IndexPath>> moves;
    std::map<std::string, bool> kept;
    // Deletions and the starts of moves use row positions in the old lists; insertions and the
    // ends of moves use positions in the new ones. If old rows A, B become B, C, then row 0 is
    // deleted, row 1 moves to 0 and row 1 is inserted. A row that stays in place is still recorded
    // as a move to itself.
    for (int s = 0; s < 4; ++s) {
        for (std::size_t i = 0; i < before[s].size(); ++i) {
            const auto from = platform::IndexPath::forRow(static_cast<int>(i), s);
            const auto found = newPlaces.find(before[s][i].key);
            if (found != newPlaces.end()) {
                const auto& to = found->second;
                if (sameRow(before[s][i], after[to.section][static_cast<std::size_t>(to.row())])) {
                    moves.emplace_back(from, to);
                    kept[before[s][i].key] = true;
                    continue;
                }
            }
            deletions.push_back(from);
        }
    }
    // Whatever was not kept is inserted: newcomers, and changed entries whose old row was put
    // among the deletions above.
    for (int t = 0; t < 4; ++t) {
        for (std::size_t j = 0; j < after[t].size(); ++j) {
            if (!kept.contains(after[t][j].key))
                insertions.push_back(platform::IndexPath::forRow(static_cast<int>(j), t));
        }
    }

    // The new lists must be in place before the batch ends, because the table's row counts come
    // from m_shown and have to match the deletions and insertions.
    m_shown = grouped.lists;
    m_tableView->beginUpdates();
    if (!deletions.empty())
        m_tableView->deleteRows(deletions, platform::TableViewRowAnimation::Automatic);
    if (!insertions.empty())
        m_tableView->insertRows(insertions, platform::TableViewRowAnimation::Automatic);
    for (const auto& [from, to] : moves)
        m_tableView->moveRow(from, to);
    m_tableView->endUpdates();
}

// Sizes the panel to its content, up to the drawer's full height. In a drawer 400 high with a bar
// of 40, content of 287 gives a panel of 327 and no scrolling. Content of 450 would need 490, so
// the panel stops at 400 and the table scrolls within 360.
void RQFareSplitMapDrawerView::layoutPanel(double contentHeight, bool animated)
{
    const double h = bounds().height();
    const double barHeight = RQFareSplitMapDrawerViewHeaderButton::height();
    const double wanted = barHeight + contentHeight;
    const double panelHeight = std::min(wanted, h);
    m_tableView->setScrollEnabled(wanted > h);
    drawerAnimate(animated, kReloadDuration, platform::AnimationCurve::EaseInOut, [&] {
        // Bounds and centre rather than the frame, which the panel's transform would distort.
        const double width = m_drawerView->bounds().width();
        // The order matters here: openTransform reads the panel's bounds, so the new height has to
        // be set before the transform. Placing the centre half a height below panelY keeps the
        // panel's untransformed top on the bar's resting place.
        m_drawerView->setBounds({ 0, 0, width, panelHeight });
        m_drawerView->setCenter({ width / 2, panelY() + panelHeight / 2 });
        m_tableView->setBounds({ m_tableView->bounds().x(), m_tableView->bounds().y(), width, panelHeight - barHeight });
        m_tableView->setCenter({ width / 2, barHeight + (panelHeight - barHeight) / 2 });
        // Also applied when closed, so each layout puts the panel back at its resting place.
        m_drawerView->setTransform(m_drawerIsOpen ? openTransform() : platform::AffineTransform::identity());
    });
}

void RQFareSplitMapDrawerView::updateStrings()
{
    std::int64_t count = 1; // The initiator, who always splits.
    if (const auto& clients = RQFareSplit::sharedInstance()->clients()) {
        // The initiator is skipped even when accepted, having been counted already. An initiator,
        // two accepted friends and one pending friend make 3.
        for (const auto& client : *clients) {
            if (client && drawerStatus(*client) == kRQFareSplitStatusAccepted && !client->isInitiator())
                ++count;
        }
    }
    const std::string key = count == 1 ? "fare_split_drawer_title_without_other_friends" : "fare_split_drawer_title";
    const std::string countText = std::to_string(count);
    const std::string templateText = drawerLocalized(key);
    const std::string text = drawerUppercase(drawerLocalized(key, { countText }));
    platform::AttributedString attributed(text, { .font = RQFont::narrowNews12(), .color = RQColor::tavoBlack60() });
    if (count != 1) {
        // The number is taken to start where the template's first brace stood, and is set in the
        // medium font. With a template such as "Split {0} ways" the brace is at 6, so a count of
        // 12 marks characters 6 and 7. A template without a brace stays in one font.
        if (const auto brace = templateText.find('{'); brace != std::string::npos)
            attributed.setAttributes(brace, countText.size(), { .font = RQFont::narrowMedium12(), .color = RQColor::tavoBlack60() });
    }
    m_headerButton->textLabel()->setAttributedText(attributed);
}

void RQFareSplitMapDrawerView::repositionCenterButton()
{
    // Only the reported height changes; the bar itself stays where it is. The height remains 0
    // until the bar is next hidden and shown again, since _showDrawerIfNecessary does nothing
    // while its decision stays the same.
    m_barHeight = 0;
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitMapDrawerViewDidChangeBarHeight(*this);
}

void RQFareSplitMapDrawerView::setAllowDrawerToBeShown(bool allow)
{
    // Setting this to false does not hide the bar or close the list. It freezes them as they are:
    // openDrawer and closeDrawer then leave the panel alone, and model changes no longer show or
    // hide the bar.
    m_allowDrawerToBeShown = allow;
    _showDrawerIfNecessary();
}

void RQFareSplitMapDrawerView::_showDrawerIfNecessary()
{
    if (!m_allowDrawerToBeShown)
        return;
    auto split = RQFareSplit::sharedInstance();
    const auto self = split->fareSplitClientSelf();
    const bool show = split->fareSplitIsOccurring() && self && drawerStatus(*self) == kRQFareSplitStatusAccepted;
    // Without this check each change to the clients would start the slide again and notify the
    // delegate anew.
    if (show == m_barShown)
        return;
    auto protector = shared_from_this(); // The delegate may re-lay out the host around us.
    // The list must close before the bar goes, so that the driver card returns to its place and
    // the delegate hears of the closing.
    if (m_drawerIsOpen)
        closeDrawer();
    m_barShown = show;
    const double barHeight = RQFareSplitMapDrawerViewHeaderButton::height();
    if (show) {
        // Start of the slide in: the panel is put one bar height lower while the view is still
        // hidden, so it does not flash at its final place.
        m_drawerView->setTransform(platform::AffineTransform::translation(0, barHeight));
        setHidden(false);
    } else {
        m_drawerView->setTransform(platform::AffineTransform::identity());
    }
    drawerAnimate(
        true, kBarSlideDuration, platform::AnimationCurve::EaseInOut,
        [&] {
            m_drawerView->setTransform(show ? platform::AffineTransform::identity()
                                            : platform::AffineTransform::translation(0, barHeight));
        },
        [weak = weakAs<RQFareSplitMapDrawerView>()](bool) {
            // The flag is read again when the slide ends, because the bar may have been called
            // back in the meantime and must not be hidden then. The weak pointer lets the drawer
            // be destroyed during the slide.
            auto self = weak.lock();
            if (self && !self->m_barShown)
                self->setHidden(true);
        });
    // The host is told the height without the bar's top padding. It is stored before the delegate
    // call so that barHeight already answers with the new value.
    m_barHeight = show ? barHeight - RQFareSplitMapDrawerViewHeaderButton::topPadding() : 0;
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitMapDrawerViewDidChangeBarHeight(*this);
}

void RQFareSplitMapDrawerView::openDrawer()
{
    if (m_drawerIsOpen || !m_allowDrawerToBeShown)
        return;
    auto protector = shared_from_this();
    m_drawerView->setTransform(platform::AffineTransform::identity());
    // Model changes are not applied to the list while it is closed, so it catches up here. This
    // has to come before m_drawerIsOpen is set: layoutPanel would otherwise jump straight to the
    // open position and leave nothing to animate.
    _reloadTable(false);
    m_drawerIsOpen = true;
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitMapDrawerViewWillOpen(*this);
    auto card = m_driverView.lock();
    const double cardHeight = driverCardHeight();
    drawerAnimate(
        true, kDrawerSlideDuration, platform::AnimationCurve::EaseOut,
        [&] {
            m_drawerView->setTransform(openTransform());
            if (card && card->view())
                card->view()->setTransform(platform::AffineTransform::translation(0, cardHeight));
        },
        [weak = weakAs<RQFareSplitMapDrawerView>()](bool) {
            auto self = weak.lock();
            // A close during the slide has already hidden the dismiss button, so it is revealed
            // only if the drawer is still open.
            if (self && self->m_drawerIsOpen)
                self->m_dismissButton->setHidden(false);
        });
}

void RQFareSplitMapDrawerView::closeDrawer(bool animated, std::function<void()> done)
{
    if (!m_drawerIsOpen || !m_allowDrawerToBeShown) {
        // The callback runs even when there is nothing to close, so a caller can chain its next
        // step without checking isOpen first.
        if (done)
            done();
        return;
    }
    auto protector = shared_from_this();
    // Cleared before the delegate is called, so a second close made from within that call returns
    // at once instead of sliding again.
    m_drawerIsOpen = false;
    // Rows present their confirmation over the whole drawer, where pointInside would let it claim
    // every touch. None may outlast the open list.
    for (const auto& cell : m_tableView->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<RQFareSplitRidersTableViewCell>(cell))
            row->removeUninviteButtonModalDeclineButton();
    }
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitMapDrawerViewWillClose(*this);
    m_dismissButton->setHidden(true);
    auto card = m_driverView.lock();
    drawerAnimate(
        animated, kDrawerSlideDuration, platform::AnimationCurve::EaseIn,
        [&] {
            m_drawerView->setTransform(platform::AffineTransform::identity());
            if (card && card->view())
                card->view()->setTransform(platform::AffineTransform::identity());
        },
        [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

void RQFareSplitMapDrawerView::_headerButtonTouchUpInside()
{
    if (m_drawerIsOpen)
        closeDrawer();
    else
        openDrawer();
}

bool RQFareSplitMapDrawerView::pointInside(platform::Point point, const platform::Event*) const
{
    // A remove confirmation's layer takes every touch, so that a tap anywhere cancels it.
    for (const auto& subview : subviews()) {
        // The drawer's own direct subviews are just these three, so any other visible one was put
        // there by a row through its modal presentation view. A further permanent subview would
        // have to be excluded here too, or the map would stop receiving touches.
        if (subview != m_drawerView && subview != m_dismissButton && subview != m_masterSpinner && !subview->isHidden())
            return true;
    }
    // Converted into the panel's coordinates, so the frames of the bar and the list can be tested
    // directly wherever the panel has slid to.
    const auto inPanel = convertPoint(point, m_drawerView.get());
    if (m_headerButton->frame().contains(inPanel))
        return true;
    // While closed, the list begins exactly where the driver card does, 76 points above the
    // bottom, so it must not claim touches there.
    return m_drawerIsOpen && m_tableView->frame().contains(inPanel);
}

void RQFareSplitMapDrawerView::_fareSplitPropertiesChanged(const platform::Notification& notification)
{
    if (!RQChangedKeysContain(notification, kFareSplitPropChangedKey, { "clients" }))
        return;
    auto protector = shared_from_this();
    // Row-by-row animation is used only for the initiator; for the others a changed list is
    // reloaded in one go. The title is updated before the bar is shown, so the bar slides in with
    // the right count.
    if (m_drawerIsOpen)
        _reloadTable(RQFareSplit::sharedInstance()->selfIsFareSplitInitiator());
    updateStrings();
    _showDrawerIfNecessary();
}

// Covers the same three sections as the divider test in group. If the two differed, the panel
// would be 23 points too tall or too short.
bool RQFareSplitMapDrawerView::dividerShown() const
{
    return !m_shown[Pending].empty() || !m_shown[NoAccount].empty() || !m_shown[Other].empty();
}

int RQFareSplitMapDrawerView::numberOfRowsInSection(platform::TableView&, int section)
{
    if (section == InviteAnother)
        return m_showInviteRow ? 1 : 0;
    if (section < 0 || section > Other)
        return 0;
    const auto count = static_cast<int>(m_shown[section].size());
    // All waiting friends share one row for a rider who did not start the split, matching the
    // single row height that group adds.
    if (section == NoAccount && !m_shownAsInitiator)
        return count > 0 ? 1 : 0;
    return count;
}

std::shared_ptr<RQFareSplitRider> RQFareSplitMapDrawerView::_fareSplitClientAtIndexPath(const platform::IndexPath& path) const
{
    if (path.section < 0 || path.section > Other)
        return nullptr;
    const auto& list = m_shown[path.section];
    // A negative row turns into a huge unsigned value, so the one comparison below rejects it
    // together with rows past the end.
    const auto row = static_cast<std::size_t>(path.row());
    return row < list.size() ? list[row] : nullptr;
}

std::shared_ptr<platform::TableViewCell> RQFareSplitMapDrawerView::cellForRow(platform::TableView&, const platform::IndexPath& path)
{
    if (path.section == InviteAnother)
        return inviteAnotherCell();
    if (path.section == NoAccount && !m_shownAsInitiator)
        return waitingForSignUpCell();
    // A new cell is made on each request, so a spinner or failure message does not carry over from
    // one participant to another.
    auto cell = RQFareSplitRidersTableViewCell::initWithClient(_fareSplitClientAtIndexPath(path), m_masterSpinner, true);
    cell->setDelegate(weakAs<RQFareSplitMapDrawerView>());
    cell->setModalPresentationView(weakAs<platform::View>());
    return cell;
}

std::shared_ptr<platform::TableViewCell> RQFareSplitMapDrawerView::inviteAnotherCell()
{
    auto cell = RQTableViewCell::create();
    auto selected = platform::View::create(cell->bounds());
    selected->setBackgroundColor(RQColor::tavoAccentBlue100());
    cell->setSelectedBackgroundView(selected);
    cell->setAccessibilityIdentifier(kInviteAnotherIdentifier);
    const double h = cell->bounds().height();
    // In a cell 44 high the inset is 10, so the picture spans 10 to 34 and the text starts at 44,
    // level with the text of the waiting row.
    const double inset = (h - 24) / 2;
    auto picture = platform::ImageView::create(platform::Image::named("fare_split_invite_another.png"));
    picture->setHighlightedImage(platform::Image::named("fare_split_invite_another_down.png"));
    picture->setFrame({ inset, inset, 24, 24 });
    cell->contentView()->addSubview(picture);
    const double x = picture->frame().maxX() + inset;
    auto label = platform::Label::create({ x, (h - 13) / 2, cell->bounds().width() - x, 13 });
    label->setFont(RQFont::narrowMedium13());
    label->setText(drawerUppercase(drawerLocalized("fare_split_invite_another_friend_title")));
    label->setTextColor(RQColor::tavoBlack90());
    label->setHighlightedTextColor(platform::Color::white());
    label->setBackgroundColor(platform::Color::clear());
    label->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    cell->contentView()->addSubview(label);
    cell->setAccessibilityLabel(label->text());
    return cell;
}

std::shared_ptr<platform::TableViewCell> RQFareSplitMapDrawerView::waitingForSignUpCell()
{
    auto cell = RQTableViewCell::create();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto count = m_shown[NoAccount].size();
    const double h = cell->bounds().height();
    auto label = platform::Label::create({ 44, 0, cell->bounds().width() - 44, h });
    label->setFont(RQFont::narrowMedium13());
    label->setTextColor(RQColor::tavoGrey120());
    label->setBackgroundColor(platform::Color::clear());
    label->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    label->setText(drawerUppercase(drawerLocalized(count == 1 ? "fare_split_waiting_for_friends_to_sign_up"
                                                             : "fare_split_waiting_for_friends_to_sign_up_plural",
        { std::to_string(count) })));
    cell->contentView()->addSubview(label);
    // The spinner is 4 points larger than the 24 point picture of the invite row, so it starts 2
    // points earlier to share its centre. In a cell 44 high it spans 8 to 36, centred on 22.
    const double at = (h - 24) / 2 - 2;
    auto spinner = RQSpinnerView::create({ at, at, 28, 28 });
    spinner->setSpinnerSchema(1);
    // Starting at the master's angle keeps this spinner in step with it, even though the cell may
    // be created at any moment.
    spinner->startAnimatingAtAngle(m_masterSpinner->currentAnimationAngle());
    spinner->setUserInteractionEnabled(false);
    cell->contentView()->addSubview(spinner);
    return cell;
}

std::optional<double> RQFareSplitMapDrawerView::heightForHeaderInSection(platform::TableView&, int section)
{
    return section == Pending && dividerShown() ? kDividerHeight : 0;
}

std::shared_ptr<platform::View> RQFareSplitMapDrawerView::viewForHeaderInSection(platform::TableView& table, int section)
{
    // The same condition as in heightForHeaderInSection, so a header view exists exactly when the
    // table reserves height for it.
    if (section != Pending || !dividerShown())
        return nullptr;
    const double width = table.bounds().width();
    auto header = platform::View::create({ 0, 0, width, kDividerHeight });
    header->setBackgroundColor(RQColor::tavoGrey20());
    auto label = platform::Label::create({ 10, 0, width - 20, kDividerHeight });
    label->setText(drawerUppercase(drawerLocalized("fare_split_drawer_not_splitting_divider_title")));
    label->setFont(RQFont::narrowMedium10());
    label->setTextColor(RQColor::tavoBlack60());
    label->setBackgroundColor(platform::Color::clear());
    header->addSubview(label);
    auto line = platform::View::create({ 0, kDividerHeight - 1, width, 1 });
    line->setBackgroundColor(RQColor::tavoGrey40());
    header->addSubview(line);
    return header;
}

void RQFareSplitMapDrawerView::didSelectRow(platform::TableView& table, const platform::IndexPath& path)
{
    if (path.section != InviteAnother)
        return;
    auto protector = shared_from_this(); // The host presents a screen and may close us.
    table.deselectRow(path, platform::Animated::Yes);
    if (auto delegate = m_delegate.lock())
        delegate->fareSplitMapDrawerViewInviteAnotherTouchUpInside(*this);
}

// Sends the removal and handles only its failure. On success the row is left as it is, and the
// change arrives later through the model's notification.
void RQFareSplitMapDrawerView::fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitRidersTableViewCell& row)
{
    // The row may be gone by the time the answer arrives, since a reload creates new cells. The
    // weak pointer then makes the failure a no-op.
    const auto failed = [weak = row.weakAs<RQFareSplitRidersTableViewCell>()] {
        if (auto row = weak.lock()) {
            row->hideUninviteButtonSpinner();
            row->showUninviteFailureMessage();
        }
    };
    const auto failure = [failed](const RQDispatchResponse&) { failed(); };
    // A refusal comes back as an answer: without this the row would spin for good.
    const auto success = [failed](const RQDispatchResponse& response) {
        if (drawerAnswerIsRefusal(response))
            failed();
    };
    auto rider = RQSharedRider();
    // Without a signed-in rider the request is still sent, with an empty token.
    auto token = rider ? rider->token() : std::nullopt;
    auto location = RQUserLocation::sharedInstance()->location();
    auto service = RQServiceRider::sharedInstance();
    if (RQFareSplit::sharedInstance()->selfIsFareSplitInitiator()) {
        const auto& digits = row.client()->mobileDigits();
        // The uninvite names the participant by number, so without one it fails at once and
        // nothing is sent. A decline concerns the rider's own entry and needs no number.
        if (!digits || digits->empty()) {
            failed();
            return;
        }
        service->fareSplitUninviteWithMobileNumber(*digits, std::move(token), std::move(location), {}, success, failure);
    } else {
        service->fareSplitDeclineInvitationWithToken(std::move(token), std::move(location), {}, success, failure);
    }
}

} // namespace rider
