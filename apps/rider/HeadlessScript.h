#pragma once

// The script the headless host runs: one step per line, blank lines and "#" comments ignored.
// Text in double quotes may hold spaces (\" and \\ escape); durations take "s" or "ms".
//
//   screen 375x667            the screen's size in points (first step only; scale stays 2)
//   tap "Request"             taps the visible view with this accessibility identifier,
//                             or else with this accessibility label, at its centre, through
//                             the window's hit-testing; refused, with the reason, where a
//                             rider could not tap it (cut off, covered, disabled...: Finger.h)
//   tap-at 120 300            taps a point of the screen
//   hold "dispatch.cancel" 1.5s  presses the visible view (as tap finds it) and lifts the finger
//                             after that long on the clock, for what takes a press and hold
//   drag 187 400 187 300      drags a finger from one point of the screen to another, in ten
//                             moves 16 ms apart on the clock (a map follows it)
//   type "hello"              types text into the first responder
//   key backspace             presses backspace (or: key return)
//   advance 1.5s              lets the clock run that long
//   wait "Done" 5s            lets the clock run until the view (identifier or label) is visible,
//                             failing after 5 s
//   wait-tap "Done" 5s        as wait, until the view would also take a tap: nothing covers it
//                             (a loading panel, a flashed failure) and it has stopped moving in
//   wait-status Looking 20s   lets the clock run until the rider has this status ("Looking",
//                             "Dispatching", "WaitingForPickup", "OnTrip"), failing after 20 s
//   snapshot "screen.png"     writes the screen as a PNG (relative to the script's folder)
//   read "pickup"             writes what a screen reader gets of what is drawn of the visible
//                             view (identifier or label): `read "pickup": TEXT`, its labels as
//                             drawn (truncated, or cut off by the screen's edge) joined by ", "
//   rate 5                    on the receipt, taps that star (1 to 5), lets SUBMIT rise and taps it
//   sign-out                  signs the rider out as the account screens' log out does, and lets
//                             the welcome screen come
//
// The network answers in real time: while a wait lets the clock run, it also gives each answer
// under way a moment of real time to arrive, and while time advances, the pictures and map tiles
// under way, so that a snapshot shows them as a person would see them by then.

#include "platform/graphics/Geometry.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavo::app {

struct HeadlessScript {
    struct SetScreen {
        platform::Size size;
    };
    struct TapView {
        std::string identifierOrLabel;
    };
    struct Hold {
        std::string identifierOrLabel;
        std::chrono::nanoseconds duration;
    };
    struct TapPoint {
        platform::Point point;
    };
    struct Drag {
        platform::Point from;
        platform::Point to;
    };
    struct Type {
        std::string text;
    };
    struct Key {
        enum class Name { Backspace, Return } name;
    };
    struct Advance {
        std::chrono::nanoseconds duration;
    };
    struct Wait {
        std::string identifierOrLabel;
        std::chrono::nanoseconds limit;
    };
    struct WaitTap {
        std::string identifierOrLabel;
        std::chrono::nanoseconds limit;
    };
    struct WaitStatus {
        std::string status;
        std::chrono::nanoseconds limit;
    };
    struct Snapshot {
        std::filesystem::path path;
    };
    struct Read {
        std::string identifierOrLabel;
    };
    struct Rate {
        int stars { 0 };
    };
    struct SignOut { };
    using Action = std::variant<SetScreen, TapView, Hold, TapPoint, Drag, Type, Key, Advance, Wait, WaitTap, WaitStatus,
        Snapshot, Read, Rate, SignOut>;

    struct Step {
        int line { 0 };
        Action action;
    };

    std::vector<Step> steps;
    // Where relative snapshot paths start.
    std::filesystem::path baseDirectory;

    // Parses script text; on error, the message names the line.
    static std::variant<HeadlessScript, std::string> parse(
        std::string_view text, std::filesystem::path baseDirectory = {});
    static std::variant<HeadlessScript, std::string> load(const std::filesystem::path& file);
};

} // namespace tavo::app
