#pragma once

// Links opened with the program ("tavo-rider 'tavo://?action=launch'") go to the instance that
// already runs on the same data directory, over a Unix socket in the runtime directory
// ($XDG_RUNTIME_DIR, else the data directory). The running instance listens; a second start hands
// its link over and ends, or, when nobody listens, runs with the link as its launch URL.
//
//   if (LinkHandoff::handToRunningInstance(path, url)) return 0;
//   auto listener = LinkHandoff::listen(path, [](std::string url) { ... });   // on the main queue
//
// One link per connection: the link's text, then the end of the writing side; the listener
// answers "ok\n" once it has queued the link.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::app {

class LinkHandoff {
public:
    // Longer texts are no link of ours and are refused.
    static constexpr std::size_t kMaxLinkLength = 8192;

    // The socket of the instances of `dataDirectory`: in `runtimeDirectory` when given (named
    // after the data directory), else in the data directory itself.
    static std::filesystem::path socketPath(
        const std::filesystem::path& dataDirectory, const std::optional<std::filesystem::path>& runtimeDirectory);
    // The same, with the runtime directory of the environment.
    static std::filesystem::path socketPath(const std::filesystem::path& dataDirectory);

    // Whether `link` is text a link may be: not empty, at most kMaxLinkLength bytes, with a scheme
    // and without control characters.
    static bool isAcceptableLink(std::string_view link);

    // Hands `link` to the instance listening at `socket`; true once it answered that it took it.
    static bool handToRunningInstance(const std::filesystem::path& socket, std::string_view link);

    // Listens at `socket` (replacing a socket file that nobody listens at any more) and hands each
    // acceptable link received to `receive` on the main queue. None, with `error` set, when it
    // cannot listen. Stops listening and removes the socket file when destroyed.
    static std::unique_ptr<LinkHandoff> listen(const std::filesystem::path& socket,
        std::function<void(std::string link)> receive, std::string* error = nullptr);

    ~LinkHandoff();
    LinkHandoff(const LinkHandoff&) = delete;
    LinkHandoff& operator=(const LinkHandoff&) = delete;

private:
    struct State;
    explicit LinkHandoff(std::shared_ptr<State>);

    std::shared_ptr<State> m_state;
};

} // namespace tavo::app
