#pragma once

// Notifications by name, with an optional sender and user information, delivered synchronously
// to every observer of that name (and of that sender, when the observer asked for one). Posting
// is main-thread only: a worker hands its outcome to the main queue and posts from there. An
// observer lives as long as the token addObserver returns:
//
//   m_tokenObserver = platform::NotificationCenter::defaultCenter().addObserver(
//       "rider-prop-changed-notif", nullptr, platform::weakMethod(this, &Screen::riderChanged));
//
// Observers may add or remove observers (themselves included) while a notification is being
// delivered: an observer removed during delivery is not called afterwards, one added is called
// from the next post on. Adding and removing are thread-safe.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    Notification(std::string name, std::shared_ptr<Object> sender = nullptr);
    Notification(std::string name, std::shared_ptr<Object> sender, Json userInfo);

    const std::string& name() const { return m_name; }
    const std::shared_ptr<Object>& sender() const { return m_sender; }
    // The user information; JSON null when there is none.
    const Json& userInfo() const;
    // Objects that do not travel as JSON (a model, an update record), by key.
    std::shared_ptr<Object> userObject(const std::string& key) const;
    Notification& withUserObject(const std::string& key, std::shared_ptr<Object>);

private:
    std::string m_name;
    std::shared_ptr<Object> m_sender;
    std::shared_ptr<const Json> m_userInfo;
    std::map<std::string, std::shared_ptr<Object>> m_userObjects;
};

class NotificationCenter;

// Removes its observer when destroyed or reset. Move-only.
class [[nodiscard]] ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept;
    ObserverToken& operator=(ObserverToken&&) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();

    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    struct Entry;
    ObserverToken(std::weak_ptr<NotificationCenter>, std::shared_ptr<Entry>);
    std::weak_ptr<NotificationCenter> m_center;
    std::shared_ptr<Entry> m_entry;
};

class NotificationCenter final : public Object {
public:
    using Handler = std::function<void(const Notification&)>;

    // The process-wide centre (a shared instance: tests get a fresh one).
    static NotificationCenter& defaultCenter();

    // Observes `name` (every name when empty) from `sender` (any sender when null; the sender is
    // held weakly and an observer of a destroyed sender hears nothing more).
    ObserverToken addObserver(std::string name, const std::shared_ptr<Object>& sender, Handler);

    void post(const Notification&);
    void post(std::string name, std::shared_ptr<Object> sender = nullptr);
    void post(std::string name, std::shared_ptr<Object> sender, const Json& userInfo);

    std::size_t observerCount(const std::string& name) const;

private:
    friend class ObserverToken;
    void remove(const std::shared_ptr<ObserverToken::Entry>&);

    mutable std::mutex m_mutex; // Guards m_entries; never held while a handler runs.
    std::vector<std::shared_ptr<ObserverToken::Entry>> m_entries;
};

} // namespace platform
