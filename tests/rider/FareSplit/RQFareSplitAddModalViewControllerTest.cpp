// The invitation modal's picker set up from the trip's split as the sandbox plays it: the seats
// left for friends (never a wrapped-round limit for a product without splitters) and the numbers
// already in the split.

#include "rider/FareSplit/RQFareSplitAddModalViewController.h"

#include "FareSplitScreensFixture.h"

#include "rider/Models/FareSplit/RQFareSplit.h"

namespace tavo::test {
namespace {

using rider::RQFareSplitPickerSetupForTrip;

class RQFareSplitAddModalViewControllerTest : public FareSplitScreensFixture {
protected:
    void invite(const std::vector<std::string>& numbers)
    {
        ASSERT_EQ(sendAs(kSplitAnn, { { "messageType", "FareSplitInvite" }, { "invitees", numbers } }).value("messageType", ""), "OK");
        refreshRider();
    }
};

TEST_F(RQFareSplitAddModalViewControllerTest, ThePickerAllowsTheSeatsLeft)
{
    struct Case {
        const char* name;
        int product;                      // Of Ann's ride: tavoX splits among four, POOL among none.
        std::vector<std::string> invited; // Before the picker opens.
        std::uint64_t maximum;
        std::vector<std::string> alreadySelected;
    };
    const Case cases[] = {
        { "no split yet: the rider's seat and three friends", 8, {}, 3, {} },
        { "one friend pending", 8, { kSplitBobNumber }, 2, { "14155550101", "14155550102" } },
        { "an invalid number takes no seat", 8, { kSplitBobNumber, "123" }, 2, { "14155550101", "14155550102", "123" } },
        { "every seat taken", 8, { kSplitBobNumber, kSplitCatNumber, "+14155550199" }, 0,
            { "14155550101", "14155550102", "14155550103", "14155550199" } },
        { "a product without splitters", 11, {}, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_TRUE(sandbox.service().changeRider(kSplitAnn, [&](sandbox::Rider& rider) { rider.ride->productId = c.product; }));
        refreshRider();
        if (!c.invited.empty())
            invite(c.invited);
        const auto setup = RQFareSplitPickerSetupForTrip();
        EXPECT_EQ(setup.maximumNumberOfEntriesToSelect, c.maximum);
        EXPECT_EQ(setup.alreadySelectedMobileNumbers, c.alreadySelected);
    }
}

} // namespace
} // namespace tavo::test
