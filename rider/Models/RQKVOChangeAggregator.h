#pragma once

// The recorder of one open model update: it watches a set of property names on one model and
// keeps, per name, the last real change made through a setter or set by name (a value set equal
// to the one it replaces is no change; a value changed and changed back is). It stops watching
// when it is destroyed. RQModel makes one at the first beginUpdates and drops it when the model
// fires. Main thread only.
//
//   auto recorder = RQKVOChangeAggregator::aggregatorForKeyPaths({ "cityName" }, city);
//   city->setCityName("Chicago");
//   recorder->changes();   // { "cityName": null -> "Chicago" }

#include "platform/foundation/Object.h"
#include "platform/model/PropertyObserver.h"
#include "rider/Models/Forward.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQKVOChangeAggregator final : public platform::Object, private platform::PropertyObserver {
public:
    // Starts watching `keyPaths` on `object`.
    static std::shared_ptr<RQKVOChangeAggregator> aggregatorForKeyPaths(
        std::vector<std::string> keyPaths, const std::shared_ptr<RQModel>& object);
    // The same with a shared list of names, such as the property keys of the model's class.
    static std::shared_ptr<RQKVOChangeAggregator> aggregatorForKeyPaths(
        std::shared_ptr<const platform::PropertyKeySet> keyPaths, const std::shared_ptr<RQModel>& object);
    ~RQKVOChangeAggregator() override;

    const std::vector<std::string>& observedKeyPaths() const;
    // The watched model; nullptr once it is gone.
    std::shared_ptr<RQModel> observedObject() const { return m_observedObject.lock(); }
    const RQChangeMap& changes() const { return m_changes; }

    // Stops watching before the recorder goes; the changes stay as they are.
    void stopObserving();

private:
    // Lets aggregatorForKeyPaths make the recorder and its count in one allocation.
    struct Key {
        explicit Key() = default;
    };

public:
    RQKVOChangeAggregator(Key, std::shared_ptr<const platform::PropertyKeySet>, const std::shared_ptr<RQModel>&);

private:

    // platform::PropertyObserver
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    std::shared_ptr<const platform::PropertyKeySet> m_observedKeyPaths;
    // Held weakly: the model owns its recorder, and a model that goes away with an update open
    // takes the recorder with it.
    std::weak_ptr<RQModel> m_observedObject;
    // Watching every key of the model's class, as an update's recorder does: a setter reports only
    // keys of its class, so no key needs looking up.
    bool m_observesEveryKey { false };
    RQChangeMap m_changes;
    platform::PropertyObservation m_observation; // Last member: stops watching before the rest goes.
};

} // namespace rider
