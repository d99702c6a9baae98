/*
 * Delivers notifications synchronously to registered handlers. Adding an observer puts a shared
 * entry in the centre's list and returns a token holding the same entry; resetting or destroying
 * the token marks the entry inactive and takes it off the list. Posting copies the matching
 * entries under the lock, then calls their handlers without it. The entry's flag is what lets a
 * removal take effect in the middle of a delivery.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"

#include <algorithm>
#include <atomic>

namespace platform {

// Shared by the centre's list, the observer's token and the copy a running post makes, so it
// outlives its removal until the last of them lets go. The flag is atomic because a token may be
// reset on another thread while a post reads it.
struct ObserverToken::Entry {
    std::string name;
    bool filtersSender { false };
    const Object* senderIdentity { nullptr };
    std::weak_ptr<Object> sender;
    NotificationCenter::Handler handler;
    std::atomic<bool> active { true };
};

// MARK: Notification

Notification::Notification(std::string name, std::shared_ptr<Object> sender)
    : m_name(std::move(name))
    , m_sender(std::move(sender))
{
}

Notification::Notification(std::string name, std::shared_ptr<Object> sender, Json userInfo)
    : m_name(std::move(name))
    , m_sender(std::move(sender))
    , m_userInfo(std::make_shared<const Json>(std::move(userInfo)))
{
}

const Json& Notification::userInfo() const
{
    // Static, so the returned reference stays valid when the notification carries no user
    // information.
    static const Json null;
    return m_userInfo ? *m_userInfo : null;
}

std::shared_ptr<Object> Notification::userObject(const std::string& key) const
{
    auto it = m_userObjects.find(key);
    return it == m_userObjects.end() ? nullptr : it->second;
}

Notification& Notification::withUserObject(const std::string& key, std::shared_ptr<Object> object)
{
    m_userObjects[key] = std::move(object);
    return *this;
}

// MARK: ObserverToken

ObserverToken::ObserverToken(std::weak_ptr<NotificationCenter> center, std::shared_ptr<Entry> entry)
    : m_center(std::move(center))
    , m_entry(std::move(entry))
{
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::move(other.m_center))
    , m_entry(std::move(other.m_entry))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    // The observer held so far is removed before the new one is taken over. Without the self
    // check, assigning a token to itself would remove its own observer.
    if (this != &other) {
        reset();
        m_center = std::move(other.m_center);
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

ObserverToken::~ObserverToken()
{
    reset();
}

void ObserverToken::reset()
{
    // Taking the entry out first makes a second reset, or the destructor after a reset, do
    // nothing.
    auto entry = std::move(m_entry);
    if (!entry)
        return;
    // A post already under way may hold this entry in its copy, where remove cannot reach it; the
    // cleared flag makes it skip the handler.
    entry->active = false;
    if (auto center = m_center.lock())
        center->remove(entry);
    m_center.reset();
}

bool ObserverToken::isActive() const
{
    return m_entry && m_entry->active;
}

// MARK: NotificationCenter

NotificationCenter& NotificationCenter::defaultCenter()
{
    return *SharedInstances::get<NotificationCenter>();
}

ObserverToken NotificationCenter::addObserver(std::string name, const std::shared_ptr<Object>& sender, Handler handler)
{
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->name = std::move(name);
    // Kept apart from the weak pointer so that a sender destroyed later is not mistaken for "any
    // sender".
    entry->filtersSender = sender != nullptr;
    entry->senderIdentity = sender.get();
    entry->sender = sender;
    entry->handler = std::move(handler);
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    // shared_from_this needs the centre itself to be owned by a shared_ptr. The token gets only a
    // weak reference, so it may outlive the centre.
    return ObserverToken(std::static_pointer_cast<NotificationCenter>(shared_from_this()), std::move(entry));
}

void NotificationCenter::remove(const std::shared_ptr<ObserverToken::Entry>& entry)
{
    std::lock_guard lock(m_mutex);
    // Compares pointers, so two observers of the same name stay distinct. The caller's reference
    // keeps the entry alive here, so the handler and what it captured are not destroyed under the
    // lock.
    std::erase(m_entries, entry);
}

void NotificationCenter::post(const Notification& notification)
{
    // Observers are screens and models, which live on the main thread; work on a worker thread
    // hands its outcome to the main queue and posts from there.
    assertMainThread("platform::NotificationCenter::post");
    // Working from a copy lets handlers add, remove or post again without deadlocking on the mutex
    // or disturbing the loop.
    std::vector<std::shared_ptr<ObserverToken::Entry>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) {
            if (!entry->name.empty() && entry->name != notification.name())
                continue;
            if (entry->filtersSender) {
                // The address alone is not enough: a new object may be allocated where a destroyed
                // sender was, and the expired check keeps it from matching.
                if (entry->senderIdentity != notification.sender().get() || entry->sender.expired())
                    continue;
            }
            matching.push_back(entry);
        }
    }
    auto protector = shared_from_this(); // An observer may reset the shared instances.
    for (const auto& entry : matching) {
        // Removed by an earlier observer of this same post.
        if (!entry->active)
            continue;
        if (entry->handler)
            entry->handler(notification);
    }
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> sender)
{
    post(Notification(std::move(name), std::move(sender)));
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> sender, const Json& userInfo)
{
    post(Notification(std::move(name), std::move(sender), userInfo));
}

std::size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    // Compares names exactly: with one observer of "a" and one of every name, asking for "a" gives
    // 1, and asking for "" counts the other.
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
        [&](const auto& e) { return e->name == name; }));
}

} // namespace platform
