#include "platform/ui/Pasteboard.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

#include <utility>

namespace platform {

Pasteboard& Pasteboard::general()
{
    return *SharedInstances::get<Pasteboard>();
}

std::optional<std::string> Pasteboard::string() const
{
    if (m_clipboard && m_clipboard->read) {
        if (auto text = m_clipboard->read())
            return text;
    }
    return m_string;
}

void Pasteboard::setString(std::string text)
{
    // Kept here too, so that a clipboard that refuses still leaves the copy to this program.
    if (m_clipboard && m_clipboard->write && !m_clipboard->write(text))
        log("Pasteboard: the desktop's clipboard did not take the text");
    m_string = std::move(text);
}

void Pasteboard::setClipboard(std::optional<Clipboard> clipboard)
{
    m_clipboard = std::move(clipboard);
}

} // namespace platform
