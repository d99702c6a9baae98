/*
 * Exercises a list's selection and its pressed row without any list view. Calls that select,
 * deselect, press or release take a callback, and the recorder here appends each reported path and
 * new state to a log. Tests can therefore check both which rows end up selected and the exact
 * order in which the changes were announced. The last test passes the selection through an update
 * batch, where the same row ends up under a different path.
 */
#include "platform/ui/ListSelection.h"
#include "platform/ui/ListUpdateBatch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using platform::IndexPath;
using platform::ListSelection;

namespace {

// Records what the selection asks the list to show.
struct ShownChanges {
    std::vector<std::pair<IndexPath, bool>> changes;
    // The callback captures `this`, so the recorder must outlive it and must not move. Repeated
    // calls give separate callbacks that append to the same log.
    ListSelection::Show show()
    {
        return [this](const IndexPath& path, bool selected) { changes.emplace_back(path, selected); };
    }
};

constexpr IndexPath kA = IndexPath::forRow(0, 0);
constexpr IndexPath kB = IndexPath::forRow(1, 0);
// The row comes first and the section second: this is row 0 of section 1, so it sorts after kB,
// which is row 1 of section 0.
constexpr IndexPath kC = IndexPath::forRow(0, 1);

TEST(ListSelectionTest, SelectingOneRowDeselectsTheOthersUnlessSeveralAreAllowed)
{
    ListSelection selection;
    ShownChanges shown;
    selection.select(kB, shown.show());
    selection.select(kA, shown.show());
    EXPECT_EQ(selection.sorted(), std::vector<IndexPath> { kA });
    // The old row's deselection is announced before the new row's selection, and the vector
    // comparison fails if that order flips.
    EXPECT_EQ(shown.changes,
        (std::vector<std::pair<IndexPath, bool>> { { kB, true }, { kB, false }, { kA, true } }));

    selection.setAllowsMultipleSelection(true, shown.show());
    selection.select(kC, shown.show());
    selection.select(kB, shown.show());
    EXPECT_EQ(selection.sorted(), (std::vector<IndexPath> { kA, kB, kC })) << "in index path order";
    EXPECT_EQ(selection.first(), kA);

    shown.changes.clear();
    selection.setAllowsMultipleSelection(false, shown.show());
    EXPECT_EQ(selection.sorted(), std::vector<IndexPath> { kA }) << "the first selected stays";
    // Three rows were selected and kA stays without being announced, which leaves one deselection
    // each for kB and kC.
    EXPECT_EQ(shown.changes.size(), 2u);
}

TEST(ListSelectionTest, NothingIsSelectedWhileSelectionIsOff)
{
    ListSelection selection;
    ShownChanges shown;
    selection.select(kA, shown.show());
    selection.setAllowsSelection(false, shown.show());
    EXPECT_TRUE(selection.sorted().empty());
    selection.select(kB, shown.show());
    EXPECT_FALSE(selection.contains(kB));
    EXPECT_EQ(selection.first(), std::nullopt);
    EXPECT_EQ(shown.changes, (std::vector<std::pair<IndexPath, bool>> { { kA, true }, { kA, false } }));
}

TEST(ListSelectionTest, OnlyRealChangesAreShown)
{
    ListSelection selection;
    ShownChanges shown;
    selection.set(kA, false, shown.show());
    selection.set(kA, true, shown.show());
    selection.set(kA, true, shown.show());
    // Deselecting an unselected row and selecting a selected one are both silent, so just the
    // middle call is logged.
    EXPECT_EQ(shown.changes.size(), 1u);
}

TEST(ListSelectionTest, APressedRowIsHighlightedUntilReleased)
{
    ListSelection selection;
    ShownChanges highlighted;
    selection.press(kB, highlighted.show());
    EXPECT_EQ(selection.pressed(), kB);
    EXPECT_EQ(selection.release(highlighted.show()), kB);
    EXPECT_EQ(selection.release(highlighted.show()), std::nullopt) << "released once";
    EXPECT_EQ(highlighted.changes, (std::vector<std::pair<IndexPath, bool>> { { kB, true }, { kB, false } }));
    EXPECT_FALSE(selection.contains(kB)) << "pressing is not selecting";
}

TEST(ListSelectionTest, TheSelectionFollowsItsRowsThroughABatch)
{
    ListSelection selection;
    selection.setAllowsMultipleSelection(true, {});
    selection.select(kA, {});
    selection.select(kB, {});
    platform::ListUpdateBatch batch("table view", "row");
    batch.deleteItems({ kA });
    selection.remap(batch);
    // kB was row 1, and deleting row 0 renumbers it to row 0. The path equal to kA here therefore
    // stands for the former kB.
    EXPECT_EQ(selection.sorted(), std::vector<IndexPath> { kA }) << "the second row moved up; the first went";

    selection.reset();
    EXPECT_TRUE(selection.sorted().empty());
}

} // namespace
