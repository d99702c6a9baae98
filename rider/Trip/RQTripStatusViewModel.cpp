/*
 * Turns the trip's match state, promo text and legs into the strip's state number, line and
 * discount. updateProperties does the reading, once on creation and again for each trip
 * notification that names a relevant key. The three setters ignore a value already in place and
 * pass the rest to report, which either merges it into m_collected or calls the handler at once. A
 * setter called from outside therefore reports by itself, while a whole update reports at most
 * once.
 */
#include "rider/Trip/RQTripStatusViewModel.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Trip/RQLeg.h"
#include "rider/Models/Trip/RQLegAction.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace rider {

namespace {

// The leading whole number of a text, as the service writes a percentage ("20", " 15%"): 0 when
// there is none or it is negative, the largest value when it is too long.
std::uint32_t leadingInteger(const std::optional<std::string>& text)
{
    if (!text)
        return 0;
    std::size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i])))
        ++i;
    if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-')) {
        if ((*text)[i] == '-')
            return 0;
        ++i;
    }
    std::uint64_t value = 0;
    // Checking after each digit keeps the sum from overflowing: at most 4294967295 goes into the
    // next round, and ten times that plus 9 fits in 64 bits. "4294967296" gives 4294967295;
    // "12.5%" stops at the point with 12.
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])); ++i) {
        value = value * 10 + static_cast<std::uint64_t>((*text)[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

platform::TextAttributes lineAttributes(const platform::Color& color)
{
    return { .font = RQFont::h6(), .color = color };
}

} // namespace

std::shared_ptr<RQTripStatusViewModel> RQTripStatusViewModel::create(std::shared_ptr<RQTripRider> trip)
{
    auto model = std::make_shared<RQTripStatusViewModel>(Passkey {}, std::move(trip));
    // Must wait until make_shared is done, since report calls shared_from_this, which needs an
    // owner. No handler is set yet, so this first reading is told to nobody.
    model->updateProperties();
    if (model->m_trip) {
        model->m_tripObserver = platform::NotificationCenter::defaultCenter().addObserver(kTripPropChangedNotification,
            model->m_trip, platform::weakMethod(model.get(), &RQTripStatusViewModel::tripPropertiesChanged));
    }
    return model;
}

// The rider's id is read through m_trip because the parameter has been moved from by then; this
// relies on m_trip being declared before m_riderUUID.
RQTripStatusViewModel::RQTripStatusViewModel(Passkey, std::shared_ptr<RQTripRider> trip)
    : m_discountHeader(localizedCapitals("trip_status_saving"))
    , m_discountPercentageSymbol("%")
    , m_matchedMessage(localizedCapitals("trip_status_matched"))
    , m_trip(std::move(trip))
    , m_riderUUID(m_trip ? m_trip->accountUserUuid() : std::nullopt)
{
}

RQTripStatusViewModel::~RQTripStatusViewModel() = default;

void RQTripStatusViewModel::report(const Change& change)
{
    if (m_collected) {
        // Only the first state change sets oldState, so a merged change still tells where the
        // state began.
        if (change.stateChanged && !m_collected->stateChanged)
            m_collected->oldState = change.oldState;
        m_collected->stateChanged |= change.stateChanged;
        m_collected->statusStringChanged |= change.statusStringChanged;
        m_collected->discountPercentageChanged |= change.discountPercentageChanged;
        return;
    }
    auto protector = shared_from_this(); // The handler may drop the last hold on us.
    if (m_changeHandler)
        m_changeHandler(change);
}

void RQTripStatusViewModel::setState(std::uint32_t state)
{
    if (m_state == state)
        return;
    Change change;
    change.oldState = std::exchange(m_state, state);
    change.stateChanged = true;
    report(change);
}

void RQTripStatusViewModel::setStatusString(std::optional<platform::AttributedString> line)
{
    if (m_statusString == line)
        return;
    m_statusString = std::move(line);
    Change change;
    change.oldState = m_state;
    change.statusStringChanged = true;
    report(change);
}

void RQTripStatusViewModel::setDiscountPercentage(std::uint32_t discount)
{
    if (m_discountPercentage == discount)
        return;
    m_discountPercentage = discount;
    Change change;
    change.oldState = m_state;
    change.discountPercentageChanged = true;
    report(change);
}

void RQTripStatusViewModel::tripPropertiesChanged(const platform::Notification& notification)
{
    // User info that is no object, or keys that are no array, count as nothing changed.
    const auto& keys = notification.userInfo().is_object() ? notification.userInfo().value(kTripPropChangedKey, platform::Json())
                                                            : platform::Json();
    if (!keys.is_array())
        return;
    const bool relevant = std::any_of(keys.begin(), keys.end(), [](const platform::Json& key) {
        return key.is_string() && (key.get_ref<const std::string&>() == "ridePoolMatchState" || key.get_ref<const std::string&>() == "currentLeg");
    });
    if (relevant)
        updateProperties();
}

void RQTripStatusViewModel::updateProperties()
{
    const auto matchState = m_trip ? m_trip->ridePoolMatchState() : 0;
    const auto discount = leadingInteger(m_trip ? m_trip->promoString() : std::nullopt);
    const auto state = stateFromMatchState(matchState);
    // From here on the setters' reports land in m_collected. It has to be emptied before the final
    // report, which would otherwise be merged again and never reach the handler. Going from
    // matching to matched with a new line gives one change: oldState 1, state and line flags set.
    m_collected = Change { m_state };
    setStatusString(statusStringForState(state));
    setDiscountPercentage(discount);
    setState(state);
    const auto change = *std::exchange(m_collected, std::nullopt);
    if (change.stateChanged || change.statusStringChanged || change.discountPercentageChanged)
        report(change);
}

std::uint32_t RQTripStatusViewModel::stateFromMatchState(std::uint32_t matchState) const
{
    // Match states 1 to 3 share the strip's numbers. 4 is derived here: a matched trip (2) becomes
    // 4 when the current leg is a drop-off, the account user is in the vehicle and no other rider
    // is. A 4 from the trip itself falls to the default and gives 0.
    switch (matchState) {
    case kRQTripStatusStateMatching:
    case kRQTripStatusStateNotMatched:
        return matchState;
    case kRQTripStatusStateMatched: {
        const auto& leg = m_trip ? m_trip->currentLeg() : nullptr;
        const bool droppingOff = leg && leg->action() && leg->action()->type() == kRQLegActionTypeDropoff;
        if (droppingOff && m_trip->isAccountUserInVehicle() && !m_trip->isOtherRiderInVehicle())
            return kRQTripStatusStateOnlyRiderRemained;
        return kRQTripStatusStateMatched;
    }
    default:
        return kRQTripStatusStateNone;
    }
}

std::optional<platform::AttributedString> RQTripStatusViewModel::statusStringForState(std::uint32_t state) const
{
    const auto plain = [](const std::string& key) {
        return platform::AttributedString(localizedCapitals(key), lineAttributes(RQColor::tavoBlack80()));
    };
    switch (state) {
    case kRQTripStatusStateNotMatched:
    case kRQTripStatusStateOnlyRiderRemained:
        return plain("trip_status_all_yours");
    case kRQTripStatusStateMatching:
        return plain("trip_status_matching");
    case kRQTripStatusStateMatched: {
        const auto name = otherRiderName();
        // otherRiderName can return an empty title, which is treated like no name at all.
        if (!name || name->empty())
            return plain("trip_status_pooling_with_generic_rider");
        const auto line = capitals(RQSharedLocalizationRider()->localizationForStringKey("trip_status_pooling_with_rider", { *name }));
        platform::AttributedString text(line, lineAttributes(RQColor::tavoBlack60()));
        // The name stands out only where the translation shows it; a line without it stays plain.
        const auto at = line.find(capitals(*name));
        // Line and name are both in capitals, so the search can match. In "WITH ANNA" the name is
        // found at 5, and its 4 characters get their own colour over the line's.
        if (at != std::string::npos)
            text.setAttributes(at, capitals(*name).size(), lineAttributes(RQColor::tavoBlack80()));
        return text;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> RQTripStatusViewModel::otherRiderName() const
{
    if (!m_trip || !m_trip->legs())
        return std::nullopt;
    for (const auto& leg : *m_trip->legs()) {
        const auto& entity = leg && leg->action() ? leg->action()->displayEntity() : nullptr;
        // Skips the account user and entries without a title or id. If m_riderUUID is not set, no
        // id equals it, and the first complete entry counts as the other rider.
        if (!entity || !entity->title() || !entity->uuid() || entity->uuid()->empty() || entity->uuid() == m_riderUUID)
            continue;
        return entity->title();
    }
    return std::nullopt;
}

} // namespace rider
