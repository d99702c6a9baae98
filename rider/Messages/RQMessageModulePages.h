#pragma once

// Loads every page of an in-app message into a web view of its own, off screen at the message's
// width (280 points), and measures each module by the laid-out height of its pages, so that a
// message is shown only once it can be laid out at once. The web views stay with their modules
// (RQMessageModule::webviewForPage) for the message view that later shows them.
//
//   RQMessageModulePages::install();     // once, at start: RQMessage::createWebviewsWithCallback loads here
//
// A page that fails to load, or that has not finished after kPageLoadTimeLimit, counts as loaded
// with the height it has (0 with no page): one bad page never keeps its message, or any other,
// from being shown. Main thread only.

#include "platform/foundation/Clock.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {
class WebView;
}

namespace rider {

class RQMessage;
class RQMessageModule;

class RQMessageModulePages {
public:
    static constexpr platform::Duration kPageLoadTimeLimit = std::chrono::seconds(20);

    // Makes RQMessage load its pages here.
    static void install();

    // Loads every page of every module of `message`; runs `loaded` on a later turn of the main
    // queue once each page is measured (at once for a message without pages).
    static void createWebviews(RQMessage& message, std::function<void()> loaded);
    // Makes, loads and measures that page of `module` at `width`, then runs `measured`. A page
    // that already has a web view is not made again: `measured` runs once it is measured.
    static void createWebviewForPage(
        RQMessageModule& module, std::size_t page, double width, std::function<void()> measured);
    // The page's web view, none before createWebviewForPage.
    static std::shared_ptr<platform::WebView> webviewForPage(const RQMessageModule& module, std::size_t page);
};

} // namespace rider
