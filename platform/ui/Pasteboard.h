#pragma once

// The general pasteboard: the one text the user copied, shared with other programs where the host
// has a clipboard. Without one (headless runs, tests) it keeps the text in memory; the desktop
// host hands it to the window system's clipboard. Main thread only.
//
//   platform::Pasteboard::general().setString("RIDE42");
//   auto copied = platform::Pasteboard::general().string();        // "RIDE42"
//
//   // The desktop host, once its window is open:
//   platform::Pasteboard::general().setClipboard({ .write = ..., .read = ... });

#include <functional>
#include <optional>
#include <string>

namespace platform {

class Pasteboard {
public:
    // Where the text goes beyond this program; both set, or neither.
    struct Clipboard {
        std::function<bool(const std::string&)> write;
        std::function<std::optional<std::string>()> read;
    };

    // A shared instance: every test starts with an empty pasteboard kept in memory.
    static Pasteboard& general();

    // The text last copied here or, with a clipboard, what the clipboard holds now.
    std::optional<std::string> string() const;
    void setString(std::string);
    // None: back to keeping the text in memory.
    void setClipboard(std::optional<Clipboard>);

private:
    std::optional<std::string> m_string;
    std::optional<Clipboard> m_clipboard;
};

} // namespace platform
