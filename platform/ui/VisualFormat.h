#pragma once

// Constraints written as a picture of the layout, one axis per string:
//
//   H:|-[pickup]-(>=8)-[eta(==60@750)]-|     pickup 20 from the left edge, 8 or more before eta,
//                                            eta 60 wide (unless something stronger), 20 from right
//   V:[title][table]|                        the table right under the title, down to the bottom
//   [cancel(==confirm)]                      horizontal by default: equal widths
//
// Grammar: an optional "H:" or "V:"; an optional "|" (the first view's superview); views in
// brackets, each "[name]" or "[name(predicates)]"; between them a connection: nothing (flush),
// "-" (standard spacing: 8 between views, 20 to the superview), "-n-" or "-metric-", or
// "-(predicates)-"; an optional closing "|". A predicate is an optional relation (==, <=, >=),
// a number or a metric (in a view's brackets also another view's name: the same size), and an
// optional "@priority" (a number or a metric). Blanks are ignored.
//
// The constraints are returned, not activated. Options align every view of the string on one
// attribute across the axis, and choose the horizontal direction (leading to trailing by
// default). A malformed string gives no constraints but an error (kPlatformErrorMalformed) that
// says what was wrong and, in its user information, the character position where parsing stopped.
//
//   auto constraints = platform::VisualFormat::constraints("H:|-[pickup]-|", 0, {}, { { "pickup", pickup }
//   }); if (!constraints)
//       return constraints.error();
//   platform::LayoutConstraint::activate(*constraints);

#include "platform/foundation/Result.h"
#include "platform/ui/LayoutConstraint.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class View;

namespace LayoutFormatOptions {
inline constexpr unsigned AlignAllLeft = 1U << 1;
inline constexpr unsigned AlignAllRight = 1U << 2;
inline constexpr unsigned AlignAllTop = 1U << 3;
inline constexpr unsigned AlignAllBottom = 1U << 4;
inline constexpr unsigned AlignAllLeading = 1U << 5;
inline constexpr unsigned AlignAllTrailing = 1U << 6;
inline constexpr unsigned AlignAllCenterX = 1U << 9;
inline constexpr unsigned AlignAllCenterY = 1U << 10;
inline constexpr unsigned AlignAllLastBaseline = 1U << 11;
inline constexpr unsigned AlignAllBaseline = AlignAllLastBaseline;
inline constexpr unsigned AlignAllFirstBaseline = 1U << 12;
inline constexpr unsigned AlignmentMask = 0xFFFFU;
inline constexpr unsigned DirectionLeadingToTrailing = 0U << 16;
inline constexpr unsigned DirectionLeftToRight = 1U << 16;
inline constexpr unsigned DirectionRightToLeft = 2U << 16;
inline constexpr unsigned DirectionMask = 3U << 16;
} // namespace LayoutFormatOptions

// The user information key of a malformed format's error: the position, in decimal, of the
// character where the problem was found.
inline constexpr const char* kVisualFormatErrorPositionKey = "position";

class VisualFormat final {
public:
    static constexpr double kStandardSpacing = 8;
    static constexpr double kStandardSuperviewSpacing = 20;

    using Views = std::map<std::string, std::shared_ptr<View>>;
    using Metrics = std::map<std::string, double>;

    using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

    VisualFormat() = delete;
    static Result<Constraints> constraints(
        std::string_view format, unsigned options, const Metrics&, const Views&);
    // Where parsing stopped, read from an error of constraints().
    static std::size_t errorPosition(const Error&);
};

} // namespace platform
