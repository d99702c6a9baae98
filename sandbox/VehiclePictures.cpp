#include "sandbox/VehiclePictures.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <algorithm>

namespace tavo::sandbox {

namespace {

using platform::Color;
using platform::Path;
using platform::Rect;

constexpr std::string_view kFolder = "/images/vehicles/";

constexpr std::string_view kPeopleFolder = "/images/people/";

// A car from the side: body, cabin with two windows cut out, two wheels; `ink` the body's colour.
// `clearLeft` leaves that much clear before the car: a photo's frame stands partly beyond its strip.
std::string sideView(bool large, Color ink = Color::fromHex(0x111111), double clearLeft = 0)
{
    const double room = 112 - clearLeft;
    const double length = std::min(large ? 108.0 : 100.0, room - 4);
    const double left = clearLeft + (room - length) / 2;
    auto image = platform::Image::draw({ 112, 56 }, 1, [&](platform::Context& context) {
        context.fill(Path::roundedRect({ left, 24, length, 18 }, 6), ink);
        context.fill(Path::roundedRect({ left + length * 0.22, 10, length * (large ? 0.62 : 0.52), 20 }, 7), ink);
        context.setBlendMode(platform::BlendMode::Clear);
        context.fill(Path::roundedRect({ left + length * 0.27, 14, length * 0.2, 10 }, 3), ink);
        context.fill(Path::roundedRect({ left + length * 0.5, 14, length * (large ? 0.29 : 0.19), 10 }, 3), ink);
        context.setBlendMode(platform::BlendMode::Normal);
        for (double x : { left + length * 0.22, left + length * 0.78 }) {
            context.fill(Path::circle({ x, 43 }, 8), ink);
            context.fill(Path::circle({ x, 43 }, 3.5), Color::fromHex(0x9A9A9A));
        }
    });
    return image->pngData();
}

// A car from above, pointing north: dark body, light windscreens.
std::string topView(bool large)
{
    const double width = large ? 26 : 22;
    const double length = large ? 50 : 42;
    const Rect body { (64 - width) / 2, (64 - length) / 2, width, length };
    auto image = platform::Image::draw({ 64, 64 }, 1, [&](platform::Context& context) {
        context.fill(Path::roundedRect(body.insetBy(-1, -1), 7), Color::white());
        context.fill(Path::roundedRect(body, 6), Color::fromHex(0x222222));
        context.fill(Path::roundedRect({ body.x() + 3, body.y() + length * 0.22, width - 6, length * 0.16 }, 2),
            Color::fromHex(0x8FB3C9));
        context.fill(Path::roundedRect({ body.x() + 3, body.y() + length * 0.72, width - 6, length * 0.1 }, 2),
            Color::fromHex(0x8FB3C9));
    });
    return image->pngData();
}

} // namespace

std::optional<std::string> vehiclePicture(std::string_view path)
{
    if (!path.starts_with(kFolder))
        return std::nullopt;
    const std::string_view name = path.substr(kFolder.size());
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos || dash == 0)
        return std::nullopt;
    const std::string_view product = name.substr(0, dash);
    const std::string_view kind = name.substr(dash + 1);
    const bool large = product.ends_with("xl") || product == "suv";
    if (kind == "mono@2x.png")
        return sideView(large);
    if (kind == "map@2x.png")
        return topView(large);
    // A vehicle's own photo ("toyota-prius@2x.png"): the car in silver, shorter and clear of the
    // left sixth, which the driver card's strip cuts off.
    if (kind.ends_with("@2x.png"))
        return sideView(large, Color::fromHex(0xA7ADB4), 18);
    return std::nullopt;
}

std::optional<std::string> personPicture(std::string_view path)
{
    if (!path.starts_with(kPeopleFolder) || !path.ends_with(".png") || path.size() == kPeopleFolder.size() + 4)
        return std::nullopt;
    // Head and shoulders in grey on a light ground, as a photo of nobody in particular.
    auto image = platform::Image::draw({ 120, 120 }, 1, [](platform::Context& context) {
        context.fill(Path::rect({ 0, 0, 120, 120 }), Color::fromHex(0xDCE1E6));
        const Color figure = Color::fromHex(0x8A939C);
        context.fill(Path::circle({ 60, 48 }, 22), figure);
        context.fill(Path::roundedRect({ 22, 80, 76, 60 }, 30), figure);
    });
    return image->pngData();
}

} // namespace tavo::sandbox
