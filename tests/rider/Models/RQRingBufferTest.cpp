/*
 * Exercises a bounded buffer that holds only the newest objects, index 0 being the oldest one
 * still held. Contents are read by index, by iterator and through allObjects, and all three must
 * agree on that order. Misuse has to surface as an RQException whose name tells the cases apart: a
 * bad index, a count changed during iteration, or a capacity of zero.
 */
#include "support/PlatformTest.h"

#include "rider/Models/RQRingBuffer.h"

#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

class RQRingBufferTest : public PlatformTest {
protected:
    static std::vector<std::string> contents(const RQRingBuffer<std::string>& buffer)
    {
        return std::vector<std::string>(buffer.begin(), buffer.end());
    }

    static void expectRangeException(
        const RQRingBuffer<std::string>& buffer, std::size_t index, const std::string& reason)
    {
        // Runs the same bad index through both accessors, so neither can drift from the other in
        // exception name or reason. The trace names the accessor that failed.
        for (bool subscript : { false, true }) {
            SCOPED_TRACE(subscript ? "subscript" : "objectAtIndex");
            try {
                subscript ? buffer[index] : buffer.objectAtIndex(index);
                // Records the failure without leaving the function, so the second accessor is
                // still tried.
                ADD_FAILURE() << "no exception";
            } catch (const RQException& e) {
                EXPECT_EQ(e.name(), "NSRangeException");
                EXPECT_EQ(std::string(e.what()), reason);
            }
        }
    }
};

TEST_F(RQRingBufferTest, FullBufferDropsTheOldest)
{
    auto buffer = RQRingBuffer<std::string>::bufferWithCapacity(3);
    // Four objects go into three slots: "D" pushes out "A", which leaves "B" at index 0 and "D" at
    // index 2.
    buffer.addObjectsFromArray({ "A", "B", "C", "D" });
    EXPECT_EQ(buffer.count(), 3u);
    EXPECT_EQ(buffer.objectAtIndex(0), "B");
    EXPECT_EQ(buffer[2], "D");
    EXPECT_EQ(contents(buffer), (std::vector<std::string> { "B", "C", "D" }));
    EXPECT_EQ(buffer.allObjects(), (std::vector<std::string> { "B", "C", "D" }));
    expectRangeException(buffer, 3, "Index 3 out of bounds 3");
}

TEST_F(RQRingBufferTest, EmptyBufferHasNoIndexZero)
{
    RQRingBuffer<std::string> buffer(4);
    EXPECT_EQ(buffer.count(), 0u);
    // The bound in the reason is the count, 0, and not the capacity, 4: unfilled slots can't be
    // read.
    expectRangeException(buffer, 0, "Index 0 out of bounds 0");
    EXPECT_TRUE(contents(buffer).empty());
}

TEST_F(RQRingBufferTest, RemovingAllStartsOverAtIndexZero)
{
    RQRingBuffer<std::string> buffer(2);
    // Overfills the two slots first, so the oldest object is no longer the first one added. A
    // start position that survived the clearing would show up when "E" is looked up at index 0.
    buffer.addObjectsFromArray(std::vector<std::string> { "A", "B", "C" });
    buffer.removeAllObjects();
    EXPECT_EQ(buffer.count(), 0u);
    buffer.addObject("E");
    EXPECT_EQ(buffer.count(), 1u);
    EXPECT_EQ(buffer.objectAtIndex(0), "E");
    expectRangeException(buffer, 1, "Index 1 out of bounds 1");
}

TEST_F(RQRingBufferTest, DefaultCapacityIsTen)
{
    RQRingBuffer<std::string> buffer;
    EXPECT_EQ(buffer.capacity(), 10u);
    // Twelve adds into ten slots drop objects 1 and 2, so index 0 holds object 3 and index 9 holds
    // object 12.
    for (int i = 1; i <= 12; ++i)
        buffer.addObject("object " + std::to_string(i));
    EXPECT_EQ(buffer.count(), 10u);
    EXPECT_EQ(buffer.objectAtIndex(0), "object 3");
    EXPECT_EQ(buffer.objectAtIndex(9), "object 12");
}

TEST_F(RQRingBufferTest, ReleasesTheObjectItDrops)
{
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> weakFirst = first;
    RQRingBuffer<std::shared_ptr<int>> buffer(1);
    // Moving the pointer in leaves the buffer as the only owner, so weakFirst can expire only if
    // the buffer lets go of the dropped object.
    buffer.addObject(std::move(first));
    buffer.addObject(std::make_shared<int>(2));
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(*buffer[0], 2);
    std::weak_ptr<int> weakSecond = buffer[0];
    buffer.removeAllObjects();
    EXPECT_TRUE(weakSecond.expired());
}

TEST_F(RQRingBufferTest, ChangingTheCountWhileIteratingThrows)
{
    RQRingBuffer<std::string> buffer(5);
    buffer.addObjectsFromArray({ "A", "B" });
    try {
        for (const auto& object : buffer) {
            (void)object;
            // With 2 of 5 slots used, this add raises the count to 3. In a full buffer it would
            // replace an object and leave the count as it was. The throw may come from the add or
            // from the next iterator step, as both lie inside the try.
            buffer.addObject("C");
        }
        ADD_FAILURE() << "no exception";
    } catch (const RQException& e) {
        EXPECT_EQ(e.name(), "NSGenericException");
    }
}

TEST_F(RQRingBufferTest, CapacityZeroIsRefused)
{
    try {
        RQRingBuffer<std::string> buffer(0);
        ADD_FAILURE() << "no exception";
    } catch (const RQException& e) {
        EXPECT_EQ(e.name(), "NSInvalidArgumentException");
    }
}

} // namespace
