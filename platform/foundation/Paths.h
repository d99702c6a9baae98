#pragma once

// Where the application keeps its files: the `--data-dir` given at start, else
// $XDG_DATA_HOME/tavo-rider, else ~/.local/share/tavo-rider. Created on first use, readable by its
// owner only.
// Files that can be fetched again (cached answers) go to the cache directory instead:
// $XDG_CACHE_HOME/tavo-rider, else ~/.cache/tavo-rider; tests point it at a folder of their own.

#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path dataDirectory();
void setDataDirectory(const std::filesystem::path&);
std::filesystem::path cacheDirectory();
void setCacheDirectory(const std::filesystem::path&);

// Creates `path` and each missing folder above it with mode 0700 (less the umask), as the base
// directory rules ask of a folder made for the user's data; folders that exist keep their mode.
// The error of the step that failed: not_a_directory when something other than a folder is in
// the way.
std::error_code createPrivateDirectories(const std::filesystem::path&);

// The whole file as bytes; nullopt when it cannot be opened or read, or is a directory.
std::optional<std::string> readFile(const std::filesystem::path&);

// What readDataFile found.
struct DataFileRead {
    enum class Outcome {
        Read, // `bytes` holds the whole file.
        Missing, // No file of that name: the first run.
        SetAside, // Something else was there (a pipe, a device, a link, a folder, a file over the
                  // limit); it was moved aside and logged, and the name is free for a new file.
        Unreadable, // A file that could not be read, or something that could not be moved aside:
                    // it is left where it is (and logged).
    };
    Outcome outcome { Outcome::Missing };
    std::string bytes;
};
// The largest file of the application's own that readDataFile takes: far above any settings,
// keychain or queue file, far below what would hold the program's memory.
inline constexpr std::size_t kDataFileSizeLimit = 16 * 1024 * 1024;
// Reads one of the application's own files (settings, keychain, queues). Only a regular file is
// read, never through a symbolic link, and never waiting: a pipe in its place would block the
// open for good, and a link to a device would be read without end. A file over `limit` bytes, or
// anything that is not a regular file, is set aside (setAsideDamagedFile) with a log line naming
// it and what it is.
DataFileRead readDataFile(const std::filesystem::path&, std::size_t limit = kDataFileSizeLimit);

// Writes `contents` to `path` through a temporary file in the same folder, fsync and rename, so a
// reader sees either the old file or the new one, never a part. `mode` applies to the new file.
// The temporary is readable by its owner only from its creation, has no name at all while it is
// written where the file system allows (O_TMPFILE), and is locked while it has one, so that
// removeStaleTemporaries can tell it from one that a killed process left. Fails (and logs why)
// when any step fails; the old file is then untouched.
[[nodiscard]] Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode = 0644);

// Removes the temporaries of `path` that writers killed mid-write left beside it
// ("<name>.tmp.XXXXXX"), leaving those that a live writer still holds. Stores call this when they
// open their file, so that no earlier secret lingers on disk. Returns how many it removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& path);

// Moves a file that could not be used to "<name>.damaged-YYYYMMDD-HHMMSS" (UTC, on the clock) in
// the same folder, adding "-2", "-3", ... when that name is taken, and logs both paths. It never
// replaces an existing file. Returns the new path, or nullopt (logged) when the file could not be
// moved.
std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path&);
// The same name for the same file, given as a second name (a hard link) while the file stays in
// place: for a store that keeps using the intact part of a damaged file and then writes it anew
// (which replaces only the original name).
std::optional<std::filesystem::path> keepDamagedCopy(const std::filesystem::path&);

} // namespace platform
