#pragma once

// The application's small persistent settings: JSON values by key, kept in one file in the data
// directory and read lazily on first use. Thread-safe: settings are written from worker threads
// too.
//
//   auto& defaults = platform::UserDefaults::standard();
//   defaults.setBool(true, "enable-network-monitoring");
//   if (defaults.boolForKey("enable-network-monitoring")) { ... }
//   defaults.synchronize(); // also done on entering the background and at exit
//
// The file is "<data directory>/UserDefaults.json", a JSON object, written atomically with mode
// 0600. Binary data has no JSON form, so it is stored as a one-key object {"$data": "<Base64>"};
// a dictionary of exactly that shape therefore reads as data, not as a dictionary. A file that is
// not a JSON object is moved aside (see setAsideDamagedFile) and the settings start empty.

#include "platform/foundation/Forward.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UserDefaults final : public Object {
public:
    // The process's settings (a shared instance), saving itself when the application enters the
    // background or terminates.
    static UserDefaults& standard();
    // Settings that save themselves on those notifications, read from the data directory in
    // force at their first use.
    static std::shared_ptr<UserDefaults> create();

    UserDefaults();
    // Saves unsaved changes.
    ~UserDefaults() override;

    // The stored value; nullopt when absent. Data reads as its {"$data": ...} object.
    std::optional<Json> objectForKey(std::string_view key) const;
    // Booleans and numbers (non-zero is true); texts starting with Y, y, T, t or a digit 1-9
    // after white space, a sign and zeros. False when absent or of another kind.
    bool boolForKey(std::string_view key) const;
    // Numbers (doubles cut towards zero, booleans 0 and 1); texts read up to their first
    // non-digit. 0 when absent or of another kind.
    std::int64_t integerForKey(std::string_view key) const;
    // Numbers; texts read as a decimal number. 0 when absent or of another kind.
    double doubleForKey(std::string_view key) const;
    // Texts; numbers as their text ("42", "0.5", booleans "1" and "0"). nullopt otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // The array or the dictionary stored; nullopt when absent or of another kind.
    std::optional<Json> arrayForKey(std::string_view key) const;
    std::optional<Json> dictionaryForKey(std::string_view key) const;
    // Bytes stored with setData; nullopt otherwise.
    std::optional<std::string> dataForKey(std::string_view key) const;

    // Stores `value`; JSON null removes the key. A value nesting kMaxJsonDepth levels or more is
    // refused (logged): the file could not be read back.
    void setObject(const Json& value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string_view value, std::string_view key);
    void setData(std::string_view bytes, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // A copy of every stored value, as a JSON object.
    Json dictionaryRepresentation() const;

    // Writes unsaved changes to the file. False when the write failed (logged); the values stay
    // in memory and the next call tries again.
    bool synchronize();
    // Writes unsaved changes once the main queue has run what is queued now, and what that
    // queues: the changes of one turn of the run loop share one write, which waits behind the
    // work someone is waiting for (at launch, the first ping). For values whose loss in a crash
    // within that moment costs nothing worse than asking or counting again. Main thread only.
    void synchronizeSoon();

private:
    // Reads the file on first use. Called with m_mutex held.
    void loadLocked() const;
    // Stores or removes (null) one value and marks the change. Takes m_mutex.
    void store(std::string_view key, Json value);
    std::optional<Json> find(std::string_view key) const;

    // Serialises writes, so that an older snapshot never lands on the file after a newer one.
    // Taken before m_mutex, never after it.
    std::mutex m_writeMutex;
    // Guards every member below it. Reads load lazily, hence the mutable state.
    mutable std::mutex m_mutex;
    mutable bool m_loaded { false };
    mutable std::filesystem::path m_path;
    mutable std::unique_ptr<Json> m_values; // Always a JSON object once loaded.
    // False when a damaged file could not be moved aside: writing would destroy it.
    mutable bool m_writable { true };
    bool m_dirty { false };
    std::uint64_t m_generation { 0 }; // Counts changes, so a write clears m_dirty only if current.
    bool m_saveScheduled { false }; // Main thread only: a synchronizeSoon() write is on its way.

    ObserverToken m_backgroundObserver;
    ObserverToken m_terminateObserver; // Last members: removed first, so no late save.
};


} // namespace platform
