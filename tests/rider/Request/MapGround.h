#pragma once

// The ground that a snapshot of a view over the request screen's map is drawn on: map-coloured,
// with a few white streets across it.

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>

namespace tavo::test {

inline std::shared_ptr<platform::View> mapGround(platform::Size size)
{
    auto ground = platform::View::create({ { 0, 0 }, size });
    ground->setBackgroundColor(platform::Color::rgb(0.91, 0.90, 0.87));
    for (int i = 1; i < 6; ++i) {
        auto street = platform::View::create({ 0, i * size.height / 6, size.width, 8 });
        street->setBackgroundColor(platform::Color::white());
        ground->addSubview(street);
    }
    return ground;
}

} // namespace tavo::test
