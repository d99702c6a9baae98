#pragma once

// Where the application keeps its files: the `--data-dir` given at start, else
// $XDG_DATA_HOME/tavo-rider, else ~/.local/share/tavo-rider. Created on first use.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

std::filesystem::path dataDirectory();
void setDataDirectory(const std::filesystem::path&);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readFile(const std::filesystem::path&);

// Writes `contents` to `path` through a temporary file in the same folder, fsync and rename, so a
// reader sees either the old file or the new one, never a part. `mode` applies to the new file.
// Returns false (and logs why) when any step fails; the old file is then untouched.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0644);

// Moves a file that could not be used to "<name>.damaged-YYYYMMDD-HHMMSS" (UTC, on the clock) in
// the same folder, adding "-2", "-3", ... when that name is taken, and logs both paths. It never
// replaces an existing file. Returns the new path, or nullopt (logged) when the file could not be
// moved.
std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path&);

} // namespace platform
