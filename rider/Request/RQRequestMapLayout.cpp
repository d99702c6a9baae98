/*
 * Turns the heights of the bands over the map into a padding, then into one offset shared by the
 * map and the pin. No state is kept, but order matters: the applied padding needs the map's y,
 * which follows from the offset.
 */
#include "rider/Request/RQRequestMapLayout.h"

#include <cmath>

namespace rider {

platform::EdgeInsets RQRequestMapPadding(const RQRequestMapPaddingSources& s)
{
    platform::EdgeInsets padding;
    padding.top = s.titleBarHeight + kRQRequestMapExtraHeight + s.addressHeight;
    // The first match wins: a trip outranks dispatching, and without a picker the confirm controls
    // are not counted.
    if (s.riderHasTrip)
        padding.bottom = (s.containerHeight - s.driverCardTop) + kRQRequestMapExtraHeight + s.fareSplitBarHeight + s.bannerHeight;
    else if (s.riderDispatching)
        padding.bottom = kRQRequestMapExtraHeight + (s.requestHasDestination ? s.dispatchControlsHeight : 0);
    else if (!s.hasProductPicker)
        padding.bottom = kRQRequestMapExtraHeight;
    else if (s.confirming)
        padding.bottom = s.confirmControlsHeight + kRQRequestMapExtraHeight;
    else
        // Only the picker's resting panel counts, not the details it can open upwards.
        padding.bottom = (s.containerHeight - s.pickerTop) - (s.pickerHeight - s.pickerPanelHeight) + kRQRequestMapExtraHeight
            + s.taglineHeight.value_or(0);
    padding.bottom += s.messageButtonHeight.value_or(0);
    padding.bottom += s.productPanelExtra.value_or(0);
    return padding;
}

platform::EdgeInsets RQRequestAdditionalMapControlPadding(const RQRequestMapPaddingSources& s)
{
    platform::EdgeInsets additional;
    // Must match the dispatching branch of RQRequestMapPadding, so that the negative height
    // cancels exactly what was added there.
    if (!s.riderHasTrip && s.riderDispatching && s.requestHasDestination)
        additional.bottom = -s.dispatchControlsHeight;
    return additional;
}

double RQRequestPickupPinYOffset(double pinHeight)
{
    return std::floor((pinHeight - kRQRequestPinOverlap) * 0.5);
}

double RQRequestMapOffset(const platform::EdgeInsets& padding, double pinYOffset)
{
    // floor rounds towards minus infinity: top 200, bottom 301 and pin offset 15 give -51 + 15 =
    // -36.
    return std::floor((padding.top - padding.bottom) * 0.5) + pinYOffset;
}

platform::Rect RQRequestPickupPinFrame(platform::Size container, double offset)
{
    return { (container.width - kRQRequestPinSize.width) / 2, container.height / 2 - kRQRequestPinTopAboveCenter + offset,
        kRQRequestPinSize.width, kRQRequestPinSize.height };
}

double RQRequestPickupCalloutTop(double pinTop, double calloutHeight)
{
    // With pinTop 213 and height 40 the callout spans 181 to 221.
    return pinTop - calloutHeight + kRQRequestPinOverlap;
}

platform::EdgeInsets RQRequestAppliedMapPadding(
    const platform::EdgeInsets& padding, double mapViewY, const platform::EdgeInsets& additional)
{
    auto applied = padding;
    // What leaves the top joins the bottom: 200 and 300 at mapViewY -115 become 235 and 265.
    applied.top -= mapViewY + kRQRequestMapExtraHeight + additional.top;
    applied.bottom += mapViewY + kRQRequestMapExtraHeight + additional.bottom;
    return applied;
}

} // namespace rider
