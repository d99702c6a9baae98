#pragma once

// What the tests of the support home, its lists and the trip screen share: help trees as the
// support service sends them, on a support service the test scripts (the trip screens' fixture),
// and reads of the screens as a rider sees them.

#include "rider/Trip/TripHistorySupport.h"

#include "rider/Support/RQSupportListViewController.h"
#include "support/Taps.h"

#include "support/Snapshots.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <functional>
#include <initializer_list>

#include <string>

namespace tavo::test {

// A node of a help tree: `type` is the service's ("category", "faq", "issue", ...).
inline platform::Json supportNodeJson(
    const std::string& id, const std::string& name, const std::string& type, platform::Json children = nullptr)
{
    platform::Json node { { "id", id }, { "labels", { { "en", name } } }, { "type", type } };
    if (!children.is_null())
        node["children"] = std::move(children);
    return node;
}

// The general tree: a plain category holding a plain one (with a form below it) and an issue; a
// question answered on its own; a plain category without children.
inline platform::Json supportHomeTreesJson()
{
    using platform::Json;
    return Json { { "trees",
        Json::array({
            supportNodeJson("cat-trips", "Trips and fares", "category",
                Json::array({
                    supportNodeJson("cat-fares", "Fares", "category",
                        Json::array({ supportNodeJson("prob-fare", "I was charged the wrong fare", "form") })),
                    supportNodeJson("prob-lost", "I lost an item", "issue"),
                })),
            supportNodeJson("prob-card", "Updating a card", "faq"),
            supportNodeJson("cat-empty", "Nothing here yet", "category", Json::array()),
        }) } };
}

inline constexpr const char* kSupportHomePath = "/support/support-home";
inline constexpr const char* kDriverPictureURL = "https://pictures.test/driver.png";
inline constexpr const char* kRouteMapURL = "https://pictures.test/route.png";

class SupportScreensTest : public TripScreensTest {
protected:
    // The screen on top of the stack.
    std::shared_ptr<platform::ViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }
    template <class Screen> std::shared_ptr<Screen> topAs() const { return std::dynamic_pointer_cast<Screen>(top()); }
    // Lets the push or pop in flight end.
    void settleMoves()
    {
        clock().advance(1s);
        runPending();
        window->layoutIfNeeded();
    }
    // The cards' pictures, drawn here and found in the picture cache under the addresses the
    // trips of shortTripJson name with these changes.
    static void cacheTripPictures()
    {
        auto photo = platform::Image::draw({ 64, 64 }, 2, [](platform::Context& context) {
            context.fillRect({ 0, 0, 64, 64 }, platform::Color::rgb(0.55, 0.4, 0.3));
        });
        auto map = platform::Image::draw({ 300, 120 }, 2, [](platform::Context& context) {
            context.fillRect({ 0, 0, 300, 120 }, platform::Color::rgb(0.91, 0.9, 0.86));
            context.fillRect({ 0, 60, 300, 6 }, platform::Color::rgb(1, 1, 1));
        });
        platform::ImageLoader::shared()->cacheImage(photo, kDriverPictureURL);
        platform::ImageLoader::shared()->cacheImage(map, kRouteMapURL);
    }
    static void withTripPictures(platform::Json& trip)
    {
        trip["driver_picture_url"] = kDriverPictureURL;
        trip["route_map_url"] = kRouteMapURL;
    }
    // Runs `body` in a new window of each phone size, named "375x667" and "320x568".
    void forEachPhoneSize(const std::function<void(const std::string& name)>& body)
    {
        for (const auto& [size, name] : { std::pair { platform::Screen::kSize375x667, "375x667" },
                 std::pair { platform::Screen::kSize320x568, "320x568" } }) {
            SCOPED_TRACE(name);
            platform::Screen::main().setSize(size);
            window = platform::Window::create(platform::Screen::main().bounds());
            window->makeKeyAndVisible();
            body(name);
        }
    }
    // Compares the window with the review snapshot `name` beside these tests.
    void snapshot(const std::string& name)
    {
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name + ".png");
    }
    // The pictures the cards asked for as the list was laid out come in.
    void picturesArrive()
    {
        platform::Window::layoutVisibleWindows();
        runPending();
        platform::Window::layoutVisibleWindows();
    }
    // What the rider reads on `view` once the screens have been laid out.
    static std::string shown(const platform::View& view)
    {
        platform::Window::layoutVisibleWindows();
        return read(view);
    }
    // The service answers the problem of each of `ids` once, with a paragraph to read.
    void scriptProblems(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids) {
            const platform::Json paragraph { { "id", "about" }, { "type", "body" }, { "is_required", false },
                { "is_hidden", false }, { "is_half_width", false }, { "form_key_id", "fk-about" }, { "form_key", "about" },
                { "localized_content", { { "en", { { "text", "What went wrong?" } } } } } };
            const platform::Json problem { { "id", id }, { "labels", { { "en", id } } }, { "type", "form" },
                { "components", platform::Json::array({ paragraph }) } };
            http.script("GET", std::string("/support/nodes/") + id, LocalHttpServer::Answer::json(200, problem.dump()));
        }
    }
    // The rider taps the back button `identifier` and the screen below moves in.
    void back(const char* identifier)
    {
        window->layoutIfNeeded();
        ASSERT_TRUE(tap(identifier));
        settleMoves();
    }
    // The rider taps the item at `path` of `list`, and what it opens moves in.
    void tapAndSettle(rider::RQCollectionView& list, const platform::IndexPath& path)
    {
        window->layoutIfNeeded();
        ASSERT_TRUE(tapItem(*list.collectionView(), path));
        settleMoves();
    }
};

} // namespace tavo::test
