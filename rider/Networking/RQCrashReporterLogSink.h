#pragma once

// Where the crash reporter keeps its trail of recent lines, sent along with a crash report, and
// the user it names. The request logs pass every short line here. The crash reporter installs its
// sink at start-up; until then, and in tests that install none, the lines go nowhere.
//
//   RQCrashReporterLogSink::setShared(std::make_shared<MyCrashReporterSink>());

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQCrashReporterLogSink {
public:
    virtual ~RQCrashReporterLogSink() = default;

    // Called from any thread, possibly from several at once.
    virtual void logLine(const std::string& line) = 0;
    // The user a crash report names (the signed-in rider's uuid; none for nobody). Main thread.
    virtual void setUserIdentifier(const std::optional<std::string>&) { }

    // The installed sink, or nullptr. Thread-safe.
    static std::shared_ptr<RQCrashReporterLogSink> shared();
    static void setShared(std::shared_ptr<RQCrashReporterLogSink>);
};

} // namespace rider
