#pragma once

// Where a text field's caret is drawn beside its text, read from a picture of the screen: the
// caret is the field's blue bar, the text its dark ink. Positions are in points of the picture.
//
//   const auto drawn = readCaret(*platform::Renderer::renderView(*window), field->convertRect(field->bounds(), nullptr));
//   EXPECT_NEAR(drawn->caretLeft, drawn->inkRight, 2);

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavo::test {

struct DrawnCaret {
    double caretLeft { 0 };
    double caretRight { 0 };
    // The leftmost and rightmost ink of the text, the caret left out.
    double inkLeft { 0 };
    double inkRight { 0 };
};

// The caret and the ink inside `area` of `picture`; nullopt when either is missing.
inline std::optional<DrawnCaret> readCaret(const platform::Image& picture, const platform::Rect& area)
{
    const double scale = picture.pixelWidth() / picture.size().width;
    const int left = std::max(0, static_cast<int>(std::floor(area.x() * scale)));
    const int right = std::min(picture.pixelWidth(), static_cast<int>(std::ceil(area.maxX() * scale)));
    const int top = std::max(0, static_cast<int>(std::floor(area.y() * scale)));
    const int bottom = std::min(picture.pixelHeight(), static_cast<int>(std::ceil(area.maxY() * scale)));
    int caretLeft = right, caretRight = -1, inkLeft = right, inkRight = -1;
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            const auto c = picture.pixelColor(x, y);
            if (c.a < 0.5)
                continue;
            if (c.b - c.r > 0.4) {
                caretLeft = std::min(caretLeft, x);
                caretRight = std::max(caretRight, x);
            } else if (std::max({ c.r, c.g, c.b }) < 0.5) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        }
    }
    if (caretRight < 0 || inkRight < 0)
        return std::nullopt;
    return DrawnCaret { caretLeft / scale, (caretRight + 1) / scale, inkLeft / scale, (inkRight + 1) / scale };
}

} // namespace tavo::test
