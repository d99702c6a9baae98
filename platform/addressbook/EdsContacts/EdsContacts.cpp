/*
 * Reads the default address book through libebook's blocking calls and copies it into plain C++
 * values. tavo_eds_contacts hands out a constant table holding readEdsContacts, which goes from
 * registry to source to client, converts the contacts it gets and releases the library's objects
 * before returning. A watchdog thread shares the cancellable with the blocking calls and cancels
 * it when the time runs out.
 */
#include "platform/addressbook/EdsContacts/EdsContacts.h"

#include <libebook/libebook.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Cancels `cancellable` unless disarmed within `timeout`: every blocking call of libebook takes
// the cancellable, so a service that never answers ends the read at the time-out.
class EdsContactsWatchdog {
public:
    EdsContactsWatchdog(GCancellable* cancellable, std::chrono::seconds timeout)
        : m_thread([this, cancellable, timeout] {
            std::unique_lock lock(m_mutex);
            // The predicate is checked before waiting, so a disarm that comes before this thread
            // takes the lock is still seen. wait_for returns false only when the time is up and
            // m_disarmed is still false.
            if (!m_done.wait_for(lock, timeout, [this] { return m_disarmed; }))
                g_cancellable_cancel(cancellable);
        })
    {
    }
    ~EdsContactsWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex; // Guards m_disarmed.
    std::condition_variable m_done;
    bool m_disarmed { false };
    // Declared last so that the mutex, the condition and the flag exist before the thread that
    // uses them starts: members are initialised in declaration order.
    std::thread m_thread;
};

std::string edsContactText(const char* text)
{
    return text ? std::string(text) : std::string();
}

EdsContact edsContact(EContact* contact)
{
    EdsContact read;
    read.firstName = edsContactText(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
    read.lastName = edsContactText(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
    for (GList* item = e_vcard_get_attributes(E_VCARD(contact)); item; item = item->next) {
        auto* attribute = static_cast<EVCardAttribute*>(item->data);
        if (g_ascii_strcasecmp(e_vcard_attribute_get_name(attribute), EVC_TEL) != 0)
            continue;
        char* value = e_vcard_attribute_get_value(attribute);
        if (value && *value) {
            EdsContactPhone phone { value, {} };
            for (GList* type = e_vcard_attribute_get_param(attribute, EVC_TYPE); type; type = type->next) {
                std::string name = static_cast<const char*>(type->data);
                // Upper case because the label choice compares exact strings: "cell" and "Cell"
                // both have to arrive as "CELL".
                for (auto& c : name)
                    c = static_cast<char>(g_ascii_toupper(c));
                phone.types.push_back(std::move(name));
            }
            read.phones.push_back(std::move(phone));
        }
        g_free(value);
    }
    return read;
}

std::optional<std::vector<EdsContact>> readEdsContacts(std::chrono::seconds timeout, std::string& reason)
{
    GCancellable* cancellable = g_cancellable_new();
    std::optional<std::vector<EdsContact>> contacts;
    {
        EdsContactsWatchdog watchdog(cancellable, timeout);
        GError* error = nullptr;
        // Each step runs only if the one before gave an object, so `error` is still null whenever
        // it is passed on.
        ESourceRegistry* registry = e_source_registry_new_sync(cancellable, &error);
        ESource* source = registry ? e_source_registry_ref_default_address_book(registry) : nullptr;
        // A local address book is readable without the network, so the connection does not wait
        // for the back-end to call itself online (-1); the watchdog bounds the rest.
        EClient* client = source ? e_book_client_connect_sync(source, static_cast<guint32>(-1), cancellable, &error) : nullptr;
        GSList* read = nullptr;
        if (client && e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), "", &read, cancellable, &error)) {
            // Engaged before the loop, so an address book without contacts gives an empty vector,
            // which counts as a successful read, and not nullopt.
            contacts.emplace();
            for (GSList* item = read; item; item = item->next)
                contacts->push_back(edsContact(E_CONTACT(item->data)));
        }
        if (error) {
            reason = error->message;
            g_error_free(error);
        }
        g_slist_free_full(read, g_object_unref);
        if (client)
            g_object_unref(client);
        if (source)
            g_object_unref(source);
        if (registry)
            g_object_unref(registry);
    }
    // Released only after the block above has joined the watchdog, whose thread may use the
    // cancellable until then.
    g_object_unref(cancellable);
    return contacts;
}

constexpr EdsContacts kContacts { readEdsContacts };

} // namespace

} // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::EdsContacts* tavo_eds_contacts()
{
    return &platform::kContacts;
}
