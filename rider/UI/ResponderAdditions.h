#pragma once

// Finding the first responder from anywhere, so that a screen about to cover the others can
// close the keyboard and give the focus back afterwards. Main thread only.

#include <memory>

namespace platform {
class Responder;
}

namespace rider {

// The key window's first responder, or none.
std::shared_ptr<platform::Responder> currentFirstResponder();

} // namespace rider
