/*
 * Parses the input as JSON once and gives the same document to several readers of place answers,
 * whatever shape it has, so each reader also meets answers meant for another. Text that is not
 * JSON ends the run early. Results from the details, prefetch and autocomplete readers go through
 * one shared check, while the ping lists and the geocoded places have rules of their own.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Location/RQLocationSearchResult.h"
#include "rider/Location/RQLocationSearchResults.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"

#include <algorithm>
#include <memory>

namespace tavo::fuzz {

namespace {

// Converts the result to a place and compares the two, so that the type, reference and long
// address are known to survive the conversion.
void checkResult(const rider::RQLocationSearchResult& result)
{
    FUZZ_CHECK(result.title().has_value(), "a result without a title");
    FUZZ_CHECK(result.resultType() <= 2, "a result type out of range");
    auto place = result.locationValue();
    FUZZ_CHECK(place->type() == result.resultTypeString(), "a place of another type than its result");
    FUZZ_CHECK(place->reference() == result.reference(), "a place lost its result's reference");
    // The address is tested first because its formatted code is read through it.
    FUZZ_CHECK(place->address() && place->address()->formattedCode() == result.longAddress(),
        "a place lost its result's long address");
}

} // namespace

int fuzzLocationSearchAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto answer = platform::parseJson(asText(data, size));
    if (!answer)
        return 0;

    // A details answer, a prefetch answer and an autocomplete answer.
    if (auto result = rider::RQLocationSearchResult::create(*answer))
        checkResult(*result);
    auto prefetch = rider::RQLocationSearch::parsePrefetchAnswer(&*answer);
    // The tagged list is optional; an absent one is replaced by an empty list, so the loop below
    // simply has nothing to check.
    for (const auto& list : { prefetch.pickups, prefetch.dropoffs, prefetch.tagged.value_or(rider::RQLocationSearch::Results {}) }) {
        for (const auto& result : list)
            checkResult(*result);
    }
    // The emptiness test must come first, as front() on an empty list is undefined. Without a
    // primary pickup, nothing is demanded of the pickups.
    if (prefetch.primaryPickup)
        FUZZ_CHECK(!prefetch.pickups.empty() && prefetch.pickups.front() == prefetch.primaryPickup,
            "the primary pickup is not the first pickup place");
    // Only the key's presence is tested, not its type, so the reader also gets predictions that
    // are a number, a text or null.
    if (answer->is_object() && answer->contains("predictions")) {
        const auto& predictions = (*answer)["predictions"];
        for (const auto& result : rider::RQLocationSearch::parsePrefetchResults(&predictions))
            checkResult(*result);
    }

    // The dispatch server's "LocationSearch" answer: lists are none rather than empty.
    auto results = std::make_shared<rider::RQLocationSearchResults>();
    results->updateWithPingResponse(&*answer);
    // Pointers to the three lists avoid copying them. A list that is none passes on the first half
    // of the condition; one that exists must hold at least one place.
    for (const auto* list : { &results->recentResults(), &results->nearbyResults(), &results->places() })
        FUZZ_CHECK(!*list || !(*list)->empty(), "an empty list of places rather than none");

    // A web geocoding answer: every kept place has types and none of the filtered ones.
    for (const auto& filter : { rider::RQAddress::pickupFilterOutGoogleTypes(),
             rider::RQAddress::destinationFilterOutGoogleTypes() }) {
        // The document is read afresh for each filter, and a place is held only against the filter
        // of its own pass: a type left out for pickups may still appear among destinations if that
        // filter lacks it.
        auto locations = rider::RQGoogleGeocodeService::locationsFromAnswer(&*answer, 200, filter);
        FUZZ_CHECK(!locations || !locations->empty(), "an empty list of geocoded places rather than none");
        for (const auto& place : locations.value_or(rider::RQGoogleGeocodeService::Locations {})) {
            FUZZ_CHECK(place->type() == "google", "a geocoded place of another type");
            const auto& types = place->address()->googleTypes();
            // The types are optional, so this check also guards the loop below, which dereferences
            // them.
            FUZZ_CHECK(types && !types->empty(), "a geocoded place without types");
            for (const auto& type : *types)
                FUZZ_CHECK(std::find(filter.begin(), filter.end(), type) == filter.end(),
                    "a geocoded place of a filtered type");
        }
    }
    return 0;
}

} // namespace tavo::fuzz
