#pragma once

// The geometry of the request screen's map: the padding that keeps the map's useful area clear of
// the bands drawn over it (title bar and address fields on top; the product picker, the confirm or
// dispatch controls, or the driver card with its bars at the bottom), and where the map and the
// pickup pin go so that the pin's tip stands in the middle of what is left. The map view is 80
// points taller than the screen and starts with a padding of 80; moving its y splits those 80
// points between above and below. Plain functions of the numbers the screen reads from its views.
//
//   const auto padding = RQRequestMapPadding(sources);
//   const double offset = RQRequestMapOffset(padding, RQRequestPickupPinYOffset(kRQRequestPinSize.height));
//   mapView->setY(offset - kRQRequestMapExtraHeight);
//   pin->setFrame(RQRequestPickupPinFrame(container, offset));

#include "platform/graphics/Geometry.h"

#include <optional>

namespace rider {

// The map's extra height and its base padding.
inline constexpr double kRQRequestMapExtraHeight = 80;
inline constexpr platform::Size kRQRequestPinSize { 48, 38 };
// The pin's top stands this far above the container's middle at offset 0.
inline constexpr double kRQRequestPinTopAboveCenter = 35;
// The callout overlaps the pin's top by this much; the pin's tip is this far above its bottom.
inline constexpr double kRQRequestPinOverlap = 8;

// What the bottom band is made of, from the screen's state and views.
struct RQRequestMapPaddingSources {
    double containerHeight { 0 };
    double titleBarHeight { 0 };
    // The address entry's intrinsic height, or the address overlay's content height.
    double addressHeight { 0 };

    // The rider's trip has a driver (waiting for pickup or on the trip): the driver card with the
    // fare split bar and the banner.
    bool riderHasTrip { false };
    double driverCardTop { 0 };
    double fareSplitBarHeight { 0 };
    double bannerHeight { 0 };

    // The rider is dispatching; the overlay's controls count when the request has a destination.
    bool riderDispatching { false };
    bool requestHasDestination { false };
    double dispatchControlsHeight { 0 };

    // Looking: the product picker (when built), or the confirm controls while confirming.
    bool hasProductPicker { false };
    bool confirming { false };
    double confirmControlsHeight { 0 };
    double pickerTop { 0 };
    double pickerHeight { 0 };
    double pickerPanelHeight { 0 };
    std::optional<double> taglineHeight;

    // The message button over the map, unless parked.
    std::optional<double> messageButtonHeight;
    // The product panel's own band: its map bottom padding less its bottom panel's height.
    std::optional<double> productPanelExtra;
};

// Top: title bar, address band and the base 80. Bottom: the band of the rider's state plus 80,
// the message button and the product panel's band. Left and right 0.
platform::EdgeInsets RQRequestMapPadding(const RQRequestMapPaddingSources& sources);
// The extra padding the map's own controls take off: the dispatch controls while dispatching with
// a destination, else none.
platform::EdgeInsets RQRequestAdditionalMapControlPadding(const RQRequestMapPaddingSources& sources);

// How far the pin's tip lies above its bottom edge: floor((height - 8) / 2).
double RQRequestPickupPinYOffset(double pinHeight);
// Where the map and pin move so that the tip stands in the middle of the padded area:
// floor((top - bottom) / 2) + the pin's tip offset. The map view's y is this less 80.
double RQRequestMapOffset(const platform::EdgeInsets& padding, double pinYOffset);
// The pin at `offset` in a container of `container`: centred horizontally, its top 35 points above
// the middle.
platform::Rect RQRequestPickupPinFrame(platform::Size container, double offset);
// The callout's top over a pin whose top is `pinTop`.
double RQRequestPickupCalloutTop(double pinTop, double calloutHeight);
// The padding handed to the map once it stands at `mapViewY`: the bands as seen from the map's own
// top edge, with the map controls' extra padding taken in.
platform::EdgeInsets RQRequestAppliedMapPadding(
    const platform::EdgeInsets& padding, double mapViewY, const platform::EdgeInsets& additional);

} // namespace rider
