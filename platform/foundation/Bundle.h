#pragma once

// The files the application ships (string tables, map regions, canned answers, images), found by
// name and type. They are looked for, in order, in "resources" next to the running program, in
// "../share/tavo-rider/resources" from it (an installed program), then in the build tree's and the
// source tree's "resources" (a program run from its build folder). Thread-safe.
//
//   auto path = platform::Bundle::main().pathForResource("flag_indices", "json");
//   auto text = platform::Bundle::main().readResource("sample.json", "", "test");

#include "platform/foundation/Object.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bundle final : public Object {
public:
    // The application's bundle (a shared instance: tests get one without their added folders).
    static Bundle& main();

    Bundle();
    ~Bundle() override;

    // The first file "<name>.<type>" (just `name` when `type` is empty; a leading dot of `type` is
    // allowed) found in `subdirectory` of the folders searched. nullopt when there is none, and for
    // a name or a subdirectory that would lead out of the folders ("..", an absolute path).
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
        std::string_view subdirectory = {}) const;
    // The bytes of that file; nullopt when it is missing or cannot be read.
    std::optional<std::string> readResource(std::string_view name, std::string_view type,
        std::string_view subdirectory = {}) const;

    // The folders searched, in order.
    std::vector<std::filesystem::path> searchPaths() const;
    // Puts `folder` before every other folder searched, including those added earlier.
    void addSearchPathForTesting(const std::filesystem::path& folder);

private:
    mutable std::mutex m_mutex; // Guards m_searchPaths.
    std::vector<std::filesystem::path> m_searchPaths;
};

} // namespace platform
