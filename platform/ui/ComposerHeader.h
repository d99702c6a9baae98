#pragma once

// The top of the desktop's composers (texts and mail): a light bar across the screen with the
// title in its middle and a blue Cancel button on its left. Main thread only.

#include "platform/graphics/Color.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class View;

Color composerBlue();
// The bar for a screen `width` wide, its Cancel button carrying `cancelIdentifier`; the caller
// adds the button's action.
std::shared_ptr<View> makeComposerHeader(double width, const std::string& title, const char* cancelIdentifier,
    std::shared_ptr<Button>& cancel);

} // namespace platform
