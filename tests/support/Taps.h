#pragma once

// A rider's taps and reads for screen tests: a tap goes through the window's hit-testing and a
// view the rider could not tap fails the assertion with the reason; a read gives what is drawn.
//
//   ASSERT_TRUE(tap(*screen->doneButton()));
//   EXPECT_EQ(read(*screen->titleLabel()), "Payment");

#include "platform/foundation/Clock.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Finger.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavo::test {

inline testing::AssertionResult tap(const platform::View& view)
{
    if (auto refusal = platform::Finger::tap(view))
        return testing::AssertionFailure() << "the tap was refused: " << *refusal;
    return testing::AssertionSuccess();
}

inline testing::AssertionResult tap(std::string_view identifierOrLabel)
{
    if (auto refusal = platform::Finger::tap(identifierOrLabel))
        return testing::AssertionFailure() << "the tap was refused: " << *refusal;
    return testing::AssertionSuccess();
}

// A rider's tap at `point` of the screen, through the window's hit-testing like any touch: for a
// place that the middle of no single view stands for, such as the backdrop around a card or a
// button drawn in a page. Fails when nothing there takes the touch, or when `target` is given and
// something else, not inside it, does.
inline testing::AssertionResult tapAt(platform::Point point, const platform::View* target = nullptr)
{
    platform::Window::layoutVisibleWindows();
    const auto window = platform::Window::windowAtScreenPoint(point);
    if (!window)
        return testing::AssertionFailure() << "the tap was refused: no window there";
    const auto local = window->layer()->transformToSuperlayer().inverted().apply(point);
    const auto hit = window->hitTest(local, nullptr);
    if (!hit)
        return testing::AssertionFailure() << "the tap was refused: nothing takes a touch there";
    if (target && hit.get() != target && !hit->isDescendantOf(*target))
        return testing::AssertionFailure() << "the tap was refused: " << platform::Finger::describe(*target) << " is covered by "
                                           << platform::Finger::describe(*hit);
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Began, point);
    platform::Window::sendScreenTouch(platform::Finger::kTouchIdentifier, platform::TouchPhase::Ended, point);
    return testing::AssertionSuccess();
}

// A drag on `view` along `path` (in its coordinates); `afterEachMove` as for Finger::drag.
inline testing::AssertionResult drag(const platform::View& view, const std::vector<platform::Point>& path,
    const std::function<void()>& afterEachMove = {})
{
    if (auto refusal = platform::Finger::drag(view, path, afterEachMove))
        return testing::AssertionFailure() << "the drag was refused: " << *refusal;
    return testing::AssertionSuccess();
}

// A tap on the row at `path` of `table` as it is on screen; a row not on screen refuses it.
inline testing::AssertionResult tapRow(platform::TableView& table, const platform::IndexPath& path)
{
    const auto cell = table.cellForRow(path);
    if (!cell)
        return testing::AssertionFailure() << "the tap was refused: row " << path << " is not on screen";
    return tap(*cell);
}

// A tap on the item at `path` of `list` as it is on screen; an item not on screen refuses it.
inline testing::AssertionResult tapItem(platform::CollectionView& list, const platform::IndexPath& path)
{
    const auto cell = list.cellForItem(path);
    if (!cell)
        return testing::AssertionFailure() << "the tap was refused: item " << path << " is not on screen";
    return tap(*cell);
}

// A rider's drag on `view`, a list say: the finger lands where a tap would, moves by `by` in five
// steps 16 ms apart, holds still until nothing would be flung, and lifts, so the content stays
// where the finger left it. Refused where a tap would be.
inline testing::AssertionResult drag(const platform::View& view, platform::Point by, platform::ManualClock& clock)
{
    using namespace std::chrono_literals;
    platform::Window::layoutVisibleWindows();
    const auto found = platform::Finger::touchPoint(view);
    if (auto refusal = std::get_if<std::string>(&found))
        return testing::AssertionFailure() << "the drag was refused: " << *refusal;
    const platform::Point from = std::get<platform::Point>(found);
    constexpr int kId = platform::Finger::kTouchIdentifier;
    platform::Window::sendScreenTouch(kId, platform::TouchPhase::Began, from);
    platform::Point at = from;
    for (int step = 1; step <= 5; ++step) {
        clock.advance(16ms);
        at = { from.x + by.x * step / 5, from.y + by.y * step / 5 };
        platform::Window::sendScreenTouch(kId, platform::TouchPhase::Moved, at);
    }
    clock.advance(400ms);
    platform::Window::sendScreenTouch(kId, platform::TouchPhase::Moved, at);
    platform::Window::sendScreenTouch(kId, platform::TouchPhase::Ended, at);
    return testing::AssertionSuccess();
}

inline std::string read(const platform::View& view)
{
    return platform::Finger::read(view);
}

} // namespace tavo::test
