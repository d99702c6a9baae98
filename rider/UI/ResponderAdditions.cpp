#include "rider/UI/ResponderAdditions.h"

#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace rider {

std::shared_ptr<platform::Responder> currentFirstResponder()
{
    // Target-less actions start at the key window's first responder; asking the window for it
    // finds the same object without an action every responder would have to answer.
    auto window = platform::Window::keyWindow();
    return window ? window->firstResponder() : nullptr;
}

} // namespace rider
