#pragma once

// What assistive technology reads of the screen, and how tests find views the way it does: by
// accessibility identifier or label. Notifications the application posts (screen changed, an
// announcement) are recorded, since there is no screen reader to hear them. Main thread only.
//
//   auto pickup = platform::Accessibility::findByIdentifier(*window, "set pickup location button");
//   platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, titleLabel);

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class View;

namespace AccessibilityTrait {
inline constexpr std::uint64_t None = 0;
inline constexpr std::uint64_t Button = 1ULL << 0;
inline constexpr std::uint64_t Link = 1ULL << 1;
inline constexpr std::uint64_t Image = 1ULL << 2;
inline constexpr std::uint64_t Selected = 1ULL << 3;
inline constexpr std::uint64_t StaticText = 1ULL << 4;
inline constexpr std::uint64_t NotEnabled = 1ULL << 5;
inline constexpr std::uint64_t Header = 1ULL << 6;
inline constexpr std::uint64_t Adjustable = 1ULL << 7;
inline constexpr std::uint64_t UpdatesFrequently = 1ULL << 8;
inline constexpr std::uint64_t SearchField = 1ULL << 9;
inline constexpr std::uint64_t SummaryElement = 1ULL << 10;
} // namespace AccessibilityTrait

enum class AccessibilityNotification { ScreenChanged, LayoutChanged, Announcement, PageScrolled };

class Accessibility final {
public:
    struct Posted {
        AccessibilityNotification notification;
        std::weak_ptr<Object> element;
        std::string text;
    };

    Accessibility() = delete;

    // Records a notification about `element` (the one to move focus to; may be null).
    static void post(AccessibilityNotification, const std::shared_ptr<Object>& element = nullptr);
    static void announce(std::string text);
    static std::vector<Posted> postedNotifications();
    static void clearPostedNotifications();

    // Whether a screen reader runs (never, unless a test says so).
    static bool isScreenReaderRunning();
    static void setScreenReaderRunning(bool);

    // The first visible view under `root` (root included), front to back, with that identifier
    // or label; null when none. Hidden views, views with no alpha and their subviews are skipped.
    static std::shared_ptr<View> findByIdentifier(View& root, std::string_view identifier);
    static std::shared_ptr<View> findByLabel(View& root, std::string_view label);
    // Searches every visible window, front to back: the identifier first, then the label.
    static std::shared_ptr<View> findOnScreen(std::string_view identifierOrLabel);
    // Whether the view and its superviews are shown, in a visible window, and the view lies at
    // least partly within that window's bounds.
    static bool isVisibleOnScreen(const View&);
    // The accessibility elements under `root` in reading order (top to bottom, then left to right).
    static std::vector<std::shared_ptr<View>> elements(View& root);
};

} // namespace platform
