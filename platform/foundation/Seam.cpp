/*
 * Keeps the process-wide list of seams and of the functions that make their holders, and reports
 * calls to empty seams. Holders register during static initialization; a seam adds itself when
 * constructed and removes itself when destroyed. A listing first runs the makers, whose seams
 * arrive through add(), then reads the list. One non-recursive mutex guards it all.
 */
#include "platform/foundation/Seam.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex; // Guards everything below.
    std::vector<void (*)()> holders;
    std::vector<SeamBase*> seams;
    std::set<std::string, std::less<>> logged; // Looked up by name without making a string.
    std::function<void(const std::string&)> reachedUnsetHandler;
};

Registry& registry()
{
    static Registry* r = new Registry; // Never destroyed: seams may go away during exit.
    return *r;
}

// The seams now registered, after making every holder, sorted by name.
template <class Keep>
std::vector<std::string> seamNames(Keep keep)
{
    auto& r = registry();
    std::vector<void (*)()> holders;
    {
        std::lock_guard lock(r.mutex);
        holders = r.holders;
    }
    // Making a holder constructs its seams, which call add() and take the same mutex: holding it
    // here would deadlock, hence the copy.
    for (auto make : holders)
        make();
    std::vector<std::string> names;
    {
        std::lock_guard lock(r.mutex);
        for (const auto* seam : r.seams) {
            if (keep(*seam))
                names.emplace_back(seam->name());
        }
    }
    std::sort(names.begin(), names.end());
    // unique() drops only adjacent equals, so the sort must come first; seams sharing a name are
    // listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace

bool SeamRegistry::addHolder(void (*make)())
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.holders.push_back(make);
    return true;
}

std::vector<std::string> SeamRegistry::allSeams()
{
    return seamNames([](const SeamBase&) { return true; });
}

std::vector<std::string> SeamRegistry::unsetSeams()
{
    // isSet() runs under the registry's lock; the seam's operator bool would call reachedUnset()
    // and lock again.
    return seamNames([](const SeamBase& seam) { return !seam.isSet(); });
}

void SeamRegistry::reachedUnset(const char* name)
{
    auto& r = registry();
    bool first = false;
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(r.mutex);
        // An unset seam is usually reached again and again: only its first time makes an entry.
        first = r.logged.find(std::string_view(name)) == r.logged.end();
        if (first)
            r.logged.emplace(name);
        handler = r.reachedUnsetHandler;
    }
    if (first)
        logDiagnostic(std::string("seam ") + name + " was called but nothing fills it");
    // A copy, called unlocked, so the handler may itself reach an empty seam.
    if (handler)
        handler(name);
}

void SeamRegistry::resetForTesting(std::function<void(const std::string&)> reachedUnsetHandler)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.logged.clear();
    r.reachedUnsetHandler = std::move(reachedUnsetHandler);
}

// Runs in the SeamBase constructor, before the derived seam exists: isSet() cannot be called yet.
void SeamRegistry::add(SeamBase* seam)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.seams.push_back(seam);
}

void SeamRegistry::remove(SeamBase* seam)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase(r.seams, seam);
}

} // namespace platform
