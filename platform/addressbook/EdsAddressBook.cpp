#include "platform/addressbook/EdsAddressBook.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"

#include <libebook/libebook.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Cancels `cancellable` unless disarmed within `timeout`: every blocking call of libebook takes
// the cancellable, so a service that never answers ends the read at the time-out.
class EdsAddressBookWatchdog {
public:
    EdsAddressBookWatchdog(GCancellable* cancellable, std::chrono::seconds timeout)
        : m_thread([this, cancellable, timeout] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, timeout, [this] { return m_disarmed; }))
                g_cancellable_cancel(cancellable);
        })
    {
    }
    ~EdsAddressBookWatchdog()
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
    std::thread m_thread;
};

std::string edsAddressBookText(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The label of a TEL attribute, from its TYPE parameters: the first kind that names a use.
std::optional<std::string> edsAddressBookPhoneLabel(EVCardAttribute* attribute)
{
    bool fax = false;
    std::optional<std::string> kind;
    for (GList* type = e_vcard_attribute_get_param(attribute, EVC_TYPE); type; type = type->next) {
        std::string value = static_cast<const char*>(type->data);
        for (auto& c : value)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (value == "FAX")
            fax = true;
        else if (!kind && (value == "CELL" || value == "HOME" || value == "WORK" || value == "PAGER" || value == "CAR"
                     || value == "X-EVOLUTION-MAIN" || value == "PREF" || value == "VOICE" || value == "OTHER"))
            kind = value == "X-EVOLUTION-MAIN" ? "MAIN" : value;
    }
    if (fax)
        return localizedAddressBookPhoneLabel(kind == "HOME" ? "HOME_FAX" : kind == "WORK" ? "WORK_FAX" : "FAX");
    if (!kind || *kind == "PREF" || *kind == "VOICE")
        return std::nullopt;
    return localizedAddressBookPhoneLabel(*kind);
}

AddressBookPerson edsAddressBookPerson(EContact* contact)
{
    AddressBookPerson person;
    person.firstName = edsAddressBookText(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
    person.lastName = edsAddressBookText(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
    for (GList* item = e_vcard_get_attributes(E_VCARD(contact)); item; item = item->next) {
        auto* attribute = static_cast<EVCardAttribute*>(item->data);
        if (g_ascii_strcasecmp(e_vcard_attribute_get_name(attribute), EVC_TEL) != 0)
            continue;
        char* value = e_vcard_attribute_get_value(attribute);
        if (value && *value)
            person.phoneNumbers.push_back({ value, edsAddressBookPhoneLabel(attribute) });
        g_free(value);
    }
    return person;
}

OperationQueue& edsAddressBookQueue()
{
    static auto queue = [] {
        auto made = OperationQueue::create("addressbook");
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

} // namespace

EdsAddressBook::EdsAddressBook(std::chrono::seconds connectionTimeout)
    : m_connectionTimeout(connectionTimeout)
{
}

EdsAddressBook::~EdsAddressBook() = default;

AddressBook::Factory EdsAddressBook::factory(std::chrono::seconds connectionTimeout)
{
    return [connectionTimeout] { return std::make_shared<EdsAddressBook>(connectionTimeout); };
}

std::optional<std::vector<AddressBookPerson>> EdsAddressBook::readPeople(std::chrono::seconds timeout)
{
    GCancellable* cancellable = g_cancellable_new();
    std::optional<std::vector<AddressBookPerson>> people;
    {
        EdsAddressBookWatchdog watchdog(cancellable, timeout);
        GError* error = nullptr;
        ESourceRegistry* registry = e_source_registry_new_sync(cancellable, &error);
        ESource* source = registry ? e_source_registry_ref_default_address_book(registry) : nullptr;
        // A local address book is readable without the network, so the connection does not wait
        // for the back-end to call itself online (-1); the watchdog bounds the rest.
        EClient* client = source ? e_book_client_connect_sync(source, static_cast<guint32>(-1), cancellable, &error) : nullptr;
        GSList* contacts = nullptr;
        if (client && e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), "", &contacts, cancellable, &error)) {
            people.emplace();
            for (GSList* item = contacts; item; item = item->next)
                people->push_back(edsAddressBookPerson(E_CONTACT(item->data)));
        }
        if (error) {
            logDiagnostic(std::string("addressbook: the desktop's address book cannot be read: ") + error->message);
            g_error_free(error);
        }
        g_slist_free_full(contacts, g_object_unref);
        if (client)
            g_object_unref(client);
        if (source)
            g_object_unref(source);
        if (registry)
            g_object_unref(registry);
    }
    g_object_unref(cancellable);
    return people;
}

void EdsAddressBook::requestAccess(AccessCompletion completion)
{
    edsAddressBookQueue().addOperation([self = shared_from_this(), completion = std::move(completion)] {
        self->m_people = readPeople(self->m_connectionTimeout);
        completion(self->m_people.has_value());
    });
}

std::vector<AddressBookPerson> EdsAddressBook::copyPeopleSortedByName()
{
    if (!m_people)
        return {};
    return sortedAddressBookPeople(*m_people, sortOrdering());
}

} // namespace platform
