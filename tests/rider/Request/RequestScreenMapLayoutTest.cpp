// The numbers of the request screen's map: the padding of each state, where the map and the pin
// move so that the pin's tip stands in the middle of the free area, and the padding the map is
// handed once it moved.

#include "rider/Request/RQRequestMapLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::EdgeInsets;
using rider::RQRequestMapPaddingSources;

// A 375 x 667 screen: a 64-point title bar over a 60-point address band.
RQRequestMapPaddingSources looking()
{
    RQRequestMapPaddingSources s;
    s.containerHeight = 667;
    s.titleBarHeight = 64;
    s.addressHeight = 60;
    s.hasProductPicker = true;
    // The picker stands 200 points tall at the bottom, its resting panel 120 of them.
    s.pickerTop = 467;
    s.pickerHeight = 200;
    s.pickerPanelHeight = 120;
    return s;
}

TEST(RequestScreenMapLayout, PaddingOfEachState)
{
    struct Case {
        std::string name;
        std::function<void(RQRequestMapPaddingSources&)> change;
        EdgeInsets padding;
        EdgeInsets additional;
    };
    const Case cases[] = {
        // Looking: what the picker's resting panel covers, (667 - 467) - (200 - 120) = 120, + 80.
        { "looking", [](auto&) {}, { 204, 0, 200, 0 }, {} },
        { "looking with a tagline", [](auto& s) { s.taglineHeight = 30; }, { 204, 0, 230, 0 }, {} },
        { "looking with the message button", [](auto& s) { s.messageButtonHeight = 44; }, { 204, 0, 244, 0 }, {} },
        { "looking with the product panel", [](auto& s) { s.productPanelExtra = 90 - 60; }, { 204, 0, 230, 0 }, {} },
        { "looking before the first city", [](auto& s) { s.hasProductPicker = false; }, { 204, 0, 80, 0 }, {} },
        { "confirming",
            [](auto& s) {
                s.confirming = true;
                s.confirmControlsHeight = 145;
            },
            { 204, 0, 225, 0 }, {} },
        { "confirming with no picker yet",
            [](auto& s) {
                s.hasProductPicker = false;
                s.confirming = true;
                s.confirmControlsHeight = 145;
            },
            { 204, 0, 80, 0 }, {} },
        { "dispatching without a destination",
            [](auto& s) {
                s.riderDispatching = true;
                s.dispatchControlsHeight = 110;
            },
            { 204, 0, 80, 0 }, {} },
        { "dispatching with a destination",
            [](auto& s) {
                s.riderDispatching = true;
                s.requestHasDestination = true;
                s.dispatchControlsHeight = 110;
            },
            { 204, 0, 190, 0 }, { 0, 0, -110, 0 } },
        // The driver card raised 76 points, a fare split bar of 40 and a banner of 50.
        { "on a trip",
            [](auto& s) {
                s.riderHasTrip = true;
                s.driverCardTop = 667 - 76;
                s.fareSplitBarHeight = 40;
                s.bannerHeight = 50;
            },
            { 204, 0, 246, 0 }, {} },
        { "on a trip with the card parked and the message button",
            [](auto& s) {
                s.riderHasTrip = true;
                s.driverCardTop = 667;
                s.messageButtonHeight = 44;
            },
            { 204, 0, 124, 0 }, {} },
        { "new address entry band", [](auto& s) { s.addressHeight = 96; }, { 240, 0, 200, 0 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sources = looking();
        c.change(sources);
        EXPECT_EQ(rider::RQRequestMapPadding(sources), c.padding);
        EXPECT_EQ(rider::RQRequestAdditionalMapControlPadding(sources), c.additional);
    }
}

TEST(RequestScreenMapLayout, MapAndPinMoveSoThatTheTipStandsInTheMiddleOfTheFreeArea)
{
    EXPECT_EQ(rider::RQRequestPickupPinYOffset(38), 15);
    EXPECT_EQ(rider::RQRequestPickupPinYOffset(39), 15);
    struct Case {
        double top;
        double bottom;
        double offset;
        double mapViewY;
        double pinTop;
    };
    // A 667-point container: the pin's top is 333.5 - 35 at offset 0.
    const Case cases[] = {
        // A 64-point title bar over a 60-point band gives the top 204: floor((204 - 200) / 2) + 15.
        { 204, 200, 17, -63, 315.5 },
        // A taller bottom band moves map and pin up, a taller top band moves them down.
        { 204, 300, -33, -113, 265.5 },
        { 240, 80, 95, 15, 393.5 },
        // Odd differences round down.
        { 204, 201, 16, -64, 314.5 },
        { 204, 205, 14, -66, 312.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " / " + std::to_string(c.bottom));
        const double offset = rider::RQRequestMapOffset({ c.top, 0, c.bottom, 0 }, rider::RQRequestPickupPinYOffset(38));
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(offset - rider::kRQRequestMapExtraHeight, c.mapViewY);
        const auto pin = rider::RQRequestPickupPinFrame({ 375, 667 }, offset);
        EXPECT_EQ(pin, platform::Rect(163.5, c.pinTop, 48, 38));
        EXPECT_EQ(rider::RQRequestPickupCalloutTop(pin.origin.y, 60), c.pinTop - 52);
    }
}

TEST(RequestScreenMapLayout, AppliedPaddingIsSeenFromTheMovedMapsTopEdge)
{
    struct Case {
        EdgeInsets padding;
        double mapViewY;
        EdgeInsets additional;
        EdgeInsets applied;
    };
    const Case cases[] = {
        // The map at y -63 has its top 17 points below where the base padding of 80 assumes it.
        { { 204, 0, 200, 0 }, -63, {}, { 187, 0, 217, 0 } },
        // At y -80 the base padding of 80 is exactly the part above the screen.
        { { 204, 0, 80, 0 }, -80, {}, { 204, 0, 80, 0 } },
        { { 204, 0, 190, 0 }, -73, { 0, 0, -110, 0 }, { 197, 0, 87, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rider::RQRequestAppliedMapPadding(c.padding, c.mapViewY, c.additional), c.applied);
}

} // namespace
