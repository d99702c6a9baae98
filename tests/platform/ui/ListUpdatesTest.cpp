/*
 * Checks how nested list updates share one batch and when that batch is handed out. Opening and
 * closing calls must pair up: inner ends yield nothing, and the outermost end yields the batch
 * unless it is empty. `perform` wraps the same cycle around a closure, applies the result at once
 * and leaves the completion queued until `runPending` drains it.
 */
#include "platform/ui/ListUpdates.h"

#include "support/PlatformTest.h"

#include <stdexcept>

namespace tavo::test {

using platform::IndexPath;
using platform::ListUpdateBatch;
using platform::ListUpdates;

class ListUpdatesTest : public PlatformTest { };

TEST_F(ListUpdatesTest, NestedUpdatesGatherIntoOneBatchForTheOutermostEnd)
{
    ListUpdates updates("table view", "row");
    EXPECT_TRUE(updates.begin());
    EXPECT_FALSE(updates.begin()) << "already open";
    updates.batch().deleteItems({ IndexPath::forRow(0, 0) });
    EXPECT_FALSE(updates.end("inner"));
    updates.batch().insertItems({ IndexPath::forRow(2, 0) });
    auto batch = updates.end("outer");
    ASSERT_TRUE(batch);
    // Old row 1 becomes row 0 once row 0 is deleted. The insertion at row 2 lands behind it and
    // does not shift it.
    EXPECT_EQ(batch->newIndexPath(IndexPath::forRow(1, 0)), IndexPath::forRow(0, 0));
    EXPECT_THROW(updates.batch(), std::logic_error) << "none open any more";
}

TEST_F(ListUpdatesTest, AnEmptyBatchIsNotHandedBackAndAnUnmatchedEndThrows)
{
    ListUpdates updates("collection view", "item");
    updates.begin();
    EXPECT_FALSE(updates.end("CollectionView update"));
    // The empty result above still closed the update, so this second end has no matching begin.
    EXPECT_THROW(updates.end("TableView::endUpdates"), std::logic_error);
}

TEST_F(ListUpdatesTest, PerformAppliesItsBatchAndCompletesOnTheMainQueue)
{
    ListUpdates updates("table view", "row");
    int opened = 0;
    int applied = 0;
    std::optional<bool> finished;
    updates.perform([&] { updates.batch().deleteItems({ IndexPath::forRow(0, 0) }); },
        [&](bool f) { finished = f; }, [&] { ++opened; }, [&](const ListUpdateBatch&) { ++applied; });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(finished) << "not before the call returns";
    runPending();
    EXPECT_EQ(finished, true);
}

TEST_F(ListUpdatesTest, UpdatesThatThrowLeaveNoBatchOpen)
{
    ListUpdates updates("table view", "row");
    bool completed = false;
    EXPECT_THROW(updates.perform([] { throw std::runtime_error("data source failed"); },
                     [&](bool) { completed = true; }, {}, [](const ListUpdateBatch&) {}),
        std::runtime_error);
    runPending();
    EXPECT_FALSE(completed);
    // A true result means this begin is the outermost one, so the exception did not leave the
    // nesting level raised.
    EXPECT_TRUE(updates.begin()) << "the next update opens a fresh batch";
}

} // namespace tavo::test
