// The address book tests' entry: unless it already runs on a bus of its own, the program makes
// temporary XDG folders, starts a private session bus around a copy of itself with
// dbus-run-session and removes the folders when it ends. "--session=eds" gives a bus on which the
// evolution-data-server services start on demand and runs the tests that read contacts;
// "--session=bare" gives a bus that knows no services and runs the tests of a desktop without an
// address book.

#include "tests/support/DbusRunSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEdsSessionMarker = "TAVO_ADDRESSBOOK_TEST_SESSION";

// A session bus configuration without any service folders: nothing starts on demand.
constexpr const char* kBareBusConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

int runInPrivateSession(int argc, char** argv, const std::string& session)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/tavo-addressbook-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        perror("mkdtemp");
        return 1;
    }
    const fs::path root = made;
    for (const char* folder : { "data", "config", "cache", "runtime" })
        fs::create_directories(root / folder);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv(kEdsSessionMarker, session.c_str(), 1);

    std::vector<std::string> options;
    if (session == "bare") {
        const auto configuration = root / "bus.conf";
        std::ofstream(configuration) << kBareBusConfiguration;
        options.push_back("--config-file=" + configuration.string());
    }
    const int status = tavo::test::runInDbusRunSession(options, argc, argv);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}

} // namespace

// GLib has no frame pointers: the sanitizer needs the slow unwinder to see that memory GIO keeps
// for the life of the program came from the address book's client library (the platform's leak
// suppressions name it).
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

int main(int argc, char** argv)
{
    std::string session = "eds";
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument.rfind("--session=", 0) == 0)
            session = argument.substr(10);
    }
    const char* inside = std::getenv(kEdsSessionMarker);
    if (!inside)
        return runInPrivateSession(argc, argv, session);

    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(filter) == "*")
        testing::GTEST_FLAG(filter) = std::string(inside) == "bare" ? "EdsAddressBookWithoutServiceTest.*" : "EdsAddressBookTest.*";
    return RUN_ALL_TESTS();
}
