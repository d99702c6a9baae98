#pragma once

// The program's hold on its data directory for the whole run: the directory is made when missing
// (for its owner only), must take new files, and is locked, so that a second program on the same
// directory never writes the same files. The lock is an flock on "instance.lock" in the
// directory, which holds the process id of the program that has it; the kernel lets it go when
// the program ends, however it ends.
//
//   std::string error;
//   auto lock = DataDirectoryLock::acquire(platform::dataDirectory(), &error);
//   if (!lock) { std::fprintf(stderr, "tavo-rider: %s\n", error.c_str()); return 1; }
//
// acquire() checks what would otherwise show only as a warning at each write, with the cause
// lost: a file in the way, a read-only mount, a folder without write permission, a kernel file
// system such as /proc.

#include <filesystem>
#include <memory>
#include <string>

namespace tavo::app {

class DataDirectoryLock {
public:
    static constexpr const char* kFileName = "instance.lock";

    // The lock on `directory`; none, with `error` set to one line naming the cause, when the
    // directory cannot be used or another program holds it.
    static std::unique_ptr<DataDirectoryLock> acquire(const std::filesystem::path& directory, std::string* error);

    // Lets the directory go.
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    explicit DataDirectoryLock(int fd);

    int m_fd;
};

} // namespace tavo::app
