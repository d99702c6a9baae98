#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kDefaultsFileName = "UserDefaults.json";
// The one key of the object that holds binary data as Base64 text.
constexpr const char* kDataTag = "$data";

bool isDataObject(const Json& value)
{
    return value.is_object() && value.size() == 1 && value.contains(kDataTag) && value[kDataTag].is_string();
}

std::string_view skipSpace(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text's truth: "YES", "true", "1" and the like.
bool textBool(std::string_view text)
{
    text = skipSpace(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    while (!text.empty() && text.front() == '0')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    char c = text.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The leading decimal integer of a text, held at the limits of 64 bits when it is longer.
std::int64_t textInteger(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (; !text.empty() && isDigit(text.front()); text.remove_prefix(1)) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text.front() - '0');
        if (magnitude > kLimit + 1) {
            magnitude = kLimit + 1;
            break;
        }
    }
    if (negative)
        return magnitude > kLimit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude > kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

// The leading decimal number of a text, whatever the locale; 0 when there is none.
double textDouble(std::string_view text)
{
    text = skipSpace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return 0; // from_chars leaves `value` alone here; no sensible number to give.
    return error == std::errc() ? value : 0;
}

std::string numberText(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    if (value.is_number_unsigned())
        return std::to_string(value.get<std::uint64_t>());
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

// MARK: UserDefaults

UserDefaults& UserDefaults::standard()
{
    return *SharedInstances::get<UserDefaults>([] { return create(); });
}

std::shared_ptr<UserDefaults> UserDefaults::create()
{
    auto defaults = std::make_shared<UserDefaults>();
    auto save = weakBlock(defaults, [](UserDefaults& self, const Notification&) {
        (void)self.synchronize(); // A failure is logged; the values stay for the next try.
    });
    auto& center = NotificationCenter::defaultCenter();
    defaults->m_backgroundObserver = center.addObserver(kApplicationDidEnterBackgroundNotification, nullptr, save);
    defaults->m_terminateObserver = center.addObserver(kApplicationWillTerminateNotification, nullptr, save);
    return defaults;
}

UserDefaults::UserDefaults()
    : m_values(std::make_unique<Json>(Json::object()))
{
}

UserDefaults::~UserDefaults()
{
    m_backgroundObserver.reset();
    m_terminateObserver.reset();
    bool dirty;
    {
        std::lock_guard lock(m_mutex);
        dirty = m_dirty;
    }
    if (dirty)
        (void)synchronize();
}

void UserDefaults::loadLocked() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_path = dataDirectory() / kDefaultsFileName;
    // Earlier runs killed mid-save may have left copies beside the file.
    removeStaleTemporaries(m_path);
    auto read = readDataFile(m_path);
    if (read.outcome == DataFileRead::Outcome::Missing || read.outcome == DataFileRead::Outcome::SetAside)
        return;
    auto parsed = parseJson(read.bytes);
    if (parsed && parsed->is_object()) {
        // A null stored by hand means nothing: absent and null read the same.
        for (auto it = parsed->begin(); it != parsed->end();) {
            if (it->is_null())
                it = parsed->erase(it);
            else
                ++it;
        }
        *m_values = std::move(*parsed);
        return;
    }
    if (!setAsideDamagedFile(m_path))
        m_writable = false;
}

std::optional<Json> UserDefaults::find(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    auto it = m_values->find(key);
    if (it == m_values->end())
        return std::nullopt;
    return *it;
}

void UserDefaults::store(std::string_view key, Json value)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    if (value.is_null()) {
        if (m_values->erase(std::string(key)) == 0)
            return;
    } else {
        auto& slot = (*m_values)[std::string(key)];
        if (slot == value)
            return;
        slot = std::move(value);
    }
    m_dirty = true;
    ++m_generation;
}

std::optional<Json> UserDefaults::objectForKey(std::string_view key) const
{
    return find(key);
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return false;
    if (value->is_string())
        return textBool(value->get_ref<const std::string&>());
    if (auto number = jsonDouble(*value))
        return *number != 0;
    return false;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return 0;
    if (value->is_string())
        return textInteger(value->get_ref<const std::string&>());
    if (value->is_number_float()) {
        // Held at the limits rather than dropped, as a text's integer is.
        double d = value->get<double>();
        if (std::isnan(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
    }
    return jsonInt64(*value).value_or(0);
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return 0;
    if (value->is_string())
        return textDouble(value->get_ref<const std::string&>());
    return jsonDouble(*value).value_or(0);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (jsonIsNumber(*value))
        return numberText(*value);
    return std::nullopt;
}

std::optional<Json> UserDefaults::arrayForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    return value;
}

std::optional<Json> UserDefaults::dictionaryForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value || !value->is_object() || isDataObject(*value))
        return std::nullopt;
    return value;
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const
{
    auto value = find(key);
    if (!value || !isDataObject(*value))
        return std::nullopt;
    return base64Decode((*value)[kDataTag].get_ref<const std::string&>());
}

void UserDefaults::setObject(const Json& value, std::string_view key)
{
    // The file holds every value one level down; a value that could not be read back from it
    // would make every later save write a file that the next start sets aside. Checked before
    // any copy: copying a value that deep would itself overflow the stack.
    if (jsonDepth(value, kMaxJsonDepth) >= kMaxJsonDepth) {
        log("user defaults: the value for \"" + std::string(key) + "\" is not stored: it nests deeper than "
            + std::to_string(kMaxJsonDepth - 1) + " levels");
        return;
    }
    store(key, value);
}

void UserDefaults::setBool(bool value, std::string_view key)
{
    store(key, Json(value));
}

void UserDefaults::setInteger(std::int64_t value, std::string_view key)
{
    store(key, Json(value));
}

void UserDefaults::setDouble(double value, std::string_view key)
{
    store(key, Json(value));
}

void UserDefaults::setString(std::string_view value, std::string_view key)
{
    store(key, Json(std::string(value)));
}

void UserDefaults::setData(std::string_view bytes, std::string_view key)
{
    store(key, Json { { kDataTag, base64Encode(bytes) } });
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    store(key, nullptr);
}

Json UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return *m_values;
}

bool UserDefaults::synchronize()
{
    std::lock_guard writeLock(m_writeMutex);
    std::string text;
    std::filesystem::path path;
    std::uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        loadLocked();
        if (!m_dirty)
            return true;
        if (!m_writable) {
            log("user defaults not saved: " + m_path.string() + " is damaged and could not be moved aside");
            return false;
        }
        text = jsonPretty(*m_values);
        path = m_path;
        generation = m_generation;
    }
    // The write, with its fsync, runs outside m_mutex so readers and writers of values never wait
    // for the disk.
    if (!writeFileAtomically(path, text, 0600)) {
        log("user defaults not saved to " + path.string() + "; they stay in memory");
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_generation == generation)
        m_dirty = false;
    return true;
}

void UserDefaults::synchronizeSoon()
{
    assertMainThread();
    if (std::exchange(m_saveScheduled, true))
        return;
    // A timer due now fires only after the main queue has drained.
    Timer::scheduled(Duration::zero(), Timer::Repeats::No, weakBlock(this, [](UserDefaults& self, Timer&) {
        self.m_saveScheduled = false;
        (void)self.synchronize(); // A failure is logged; the values stay for the next try.
    }));
}

} // namespace platform
