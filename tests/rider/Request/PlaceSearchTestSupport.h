#pragma once

// The place search as a rider uses it, against a local server standing in for the service's
// place predictions: the server answers the typed text with the places a test gives, and the
// rider empties the search field, types key by key, waits until the place's row shows and taps it.

#include "rider/Location/RQLocationSearch.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQLocation.h"
#include "support/LocalHttpServer.h"
#include "support/Taps.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/location/Location.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// A place as the service predicts it: its name, where it is and the kind of result it is
// ("cache", "backfill" or none, an address the service looked up).
struct SearchedPlace {
    std::string title;
    platform::Coordinate2D at;
    std::optional<std::string> serviceType;
};

// Where the service answers searches: each family of place endpoints has its own path.
inline std::string placePredictionsPath(const rider::RQLocationSearch& search)
{
    return search.endpoint() == 1 ? "/rt/locations/predictions" : "/locations/search/v1/predictions";
}

// The service's answer to a search: `places` in order.
inline std::string predictionsAnswer(const std::vector<SearchedPlace>& places)
{
    auto predictions = platform::Json::array();
    for (const auto& place : places) {
        platform::Json prediction { { "title", place.title }, { "subtitle", "Berlin" }, { "short_address", place.title },
            { "long_address", place.title + ", Berlin" }, { "latitude", place.at.latitude }, { "longitude", place.at.longitude } };
        if (place.serviceType)
            prediction["service_type"] = *place.serviceType;
        predictions.push_back(prediction);
    }
    return platform::Json { { "predictions", predictions } }.dump();
}

// Whether the screen's place is the searched one: its name and, to the precision the answer
// carries, where it is.
inline bool isSearchedPlace(const std::shared_ptr<rider::RQLocation>& location, const SearchedPlace& place)
{
    if (!location)
        return false;
    const auto at = location->locationCoordinate2D();
    return location->title() == place.title && std::abs(at.latitude - place.at.latitude) < 1e-9
        && std::abs(at.longitude - place.at.longitude) < 1e-9;
}

// The rider types `title` into the open search screen `search`, key by key, and taps the first
// row once it shows a place of that name, whichever service answers the search. `waitUntil` runs
// the main queue until its condition holds (a fixture's runUntil) and the clock moves the search's
// delay after the last key. `beforeTyping` runs once the field is empty; `askedService` says, when
// no row shows, what the service heard.
inline testing::AssertionResult typeAndTapPlace(rider::RQLocationSearchViewController& search, const std::string& title,
    platform::ManualClock& clock, const std::function<bool(const std::function<bool()>&)>& waitUntil,
    const std::function<void()>& beforeTyping = {}, const std::function<std::string()>& askedService = {})
{
    const auto window = search.view()->window();
    if (!window)
        return testing::AssertionFailure() << "the search screen is in no window";
    platform::Window::layoutVisibleWindows();
    if (!search.searchField()->isFirstResponder())
        return testing::AssertionFailure() << "the search field does not take the keys";
    // What the field shows of the place the rider searches from goes first.
    while (!search.searchField()->text().empty()) {
        if (!window->deleteBackward())
            return testing::AssertionFailure() << "the search field took no delete key";
    }
    if (beforeTyping)
        beforeTyping();
    for (const char c : title) {
        if (!window->insertText(std::string(1, c)))
            return testing::AssertionFailure() << "the search field took no \"" << c << "\"";
    }
    clock.advance(rider::RQLocationSearchViewController::kSearchDelay);
    auto& list = *search.collectionView();
    const auto shown = [&]() -> std::shared_ptr<platform::CollectionViewCell> {
        platform::Window::layoutVisibleWindows();
        if (list.numberOfSections() == 0 || list.numberOfItemsInSection(0) == 0)
            return nullptr;
        const auto cell = list.cellForItem({ 0, 0 });
        return cell && read(*cell).starts_with(title) ? cell : nullptr;
    };
    if (!waitUntil([&] { return shown() != nullptr; })) {
        return testing::AssertionFailure() << "no row of " << title << " showed; the search field holds \""
                                           << search.searchField()->text() << "\", " << (askedService ? askedService() + ", " : "")
                                           << "the screen has " << search.searchResults().size() << " results in "
                                           << list.numberOfSections() << " sections, searches " << search.latestSearchIndex();
    }
    // The list scrolls back to its top with the answer: the row is tapped once it has stopped.
    clock.advance(std::chrono::seconds(1));
    waitUntil([] { return true; });
    return tapItem(list, { 0, 0 });
}

// The rider finds `place` on the open search screen `search` and taps its row. The server answers
// the search with it; `waitUntil` runs the main queue until its condition holds (a fixture's
// runUntil) and the clock moves the search's delay after the last key.
inline testing::AssertionResult searchAndTapPlace(LocalHttpServer& server, rider::RQLocationSearchViewController& search,
    const SearchedPlace& place, platform::ManualClock& clock, const std::function<bool(const std::function<bool()>&)>& waitUntil)
{
    const auto path = placePredictionsPath(*search.locationSearch());
    return typeAndTapPlace(
        search, place.title, clock, waitUntil,
        [&] { server.script("GET", path, LocalHttpServer::Answer::json(200, predictionsAnswer({ place }))); },
        [&] { return "the service was asked " + std::to_string(server.requestCount(path)) + " times"; });
}

} // namespace tavo::test
