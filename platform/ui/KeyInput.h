#pragma once

// Text entry for a first responder: what a view that accepts typing implements. The window
// sends typed text and deletions to its first responder when it implements this.

#include <string_view>

namespace platform {

class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    // UTF-8 text as typed (a newline for the return key).
    virtual void insertText(std::string_view) = 0;
    virtual void deleteBackward() = 0;
};

} // namespace platform
