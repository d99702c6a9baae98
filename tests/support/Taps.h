#pragma once

// A rider's taps and reads for screen tests: a tap goes through the window's hit-testing and a
// view the rider could not tap fails the assertion with the reason; a read gives what is drawn.
//
//   ASSERT_TRUE(tap(*screen->doneButton()));
//   EXPECT_EQ(read(*screen->titleLabel()), "Payment");

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Finger.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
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

// A drag on `view` along `path` (in its coordinates); `beforeEachStep` as for Finger::drag.
inline testing::AssertionResult drag(const platform::View& view, const std::vector<platform::Point>& path,
    const std::function<void()>& beforeEachStep = {})
{
    if (auto refusal = platform::Finger::drag(view, path, beforeEachStep))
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

inline std::string read(const platform::View& view)
{
    return platform::Finger::read(view);
}

} // namespace tavo::test
