#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Geometry.h"
#include "platform/foundation/Clock.h"
#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/Payment/RQPromotionListView.h"
#include "rider/Promotions/RQTripBalanceListView.h"

#include <string>
#include <vector>

namespace tavo::fuzz {

int fuzzTripBalances(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto parsed = platform::parseJson(asText(data, size));
    if (!parsed)
        return 0;
    // The ping's client object, or the list itself.
    const platform::Json* list = &*parsed;
    if (parsed->is_object()) {
        list = platform::jsonFind(*parsed, "tripBalances");
        if (!list || !list->is_array())
            return 0;
    }
    if (!list->is_array())
        return 0;

    std::vector<std::shared_ptr<rider::RQTripBalance>> balances;
    for (const auto& element : *list) {
        auto balance = rider::RQTripBalance::modelWithJSONDictionary(&element);
        if (!balance)
            continue;
        // Written out and read again, a balance is the same balance, its rides under "count".
        const auto written = balance->JSONDictionary();
        FUZZ_CHECK(written.contains("count") && !written.contains("trips"), written.dump());
        auto again = rider::RQTripBalance::modelWithJSONDictionary(&written);
        FUZZ_CHECK(again && again->JSONDictionary() == written, written.dump());
        balances.push_back(std::move(balance));
    }

    // As the screens show them: the list judges every end date, the summary counts the rides.
    auto listView = rider::RQTripBalanceListView::create(platform::Rect(0, 0, 320, 480), balances);
    const double now = platform::Clock::current().secondsSince1970();
    for (const auto& balance : balances) {
        const bool expiring = listView->isExpiring(balance->endsAt(), now);
        FUZZ_CHECK(balance->endsAt() || expiring, "a balance without an end shown as lasting");
    }
    auto summary = rider::RQPromotionListView::create(platform::Rect(10, 0, 300, 0), balances);
    FUZZ_CHECK(summary->frame().height() == rider::RQPromotionListView::kPromotionListHeight, "summary height");
    return 0;
}

} // namespace tavo::fuzz
