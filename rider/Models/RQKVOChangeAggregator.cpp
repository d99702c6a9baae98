/*
 * Records the property changes one model reports while it is being observed. Both factories end in
 * the constructor, which registers the recorder with the model; from then on each report reaches
 * observeValueForKey, which filters it and stores it by key.
 */
#include "rider/Models/RQKVOChangeAggregator.h"

#include "platform/foundation/Clock.h"
#include "platform/model/ModelClass.h"
#include "platform/model/PropertyKeySet.h"
#include "rider/Models/RQModel.h"

namespace rider {

std::shared_ptr<RQKVOChangeAggregator> RQKVOChangeAggregator::aggregatorForKeyPaths(
    std::vector<std::string> keyPaths, const std::shared_ptr<RQModel>& object)
{
    // The names go into a new set, which is never the class's own, so a recorder made this way
    // looks up each reported key.
    return aggregatorForKeyPaths(
        std::make_shared<const platform::PropertyKeySet>(std::move(keyPaths)), object);
}

std::shared_ptr<RQKVOChangeAggregator> RQKVOChangeAggregator::aggregatorForKeyPaths(
    std::shared_ptr<const platform::PropertyKeySet> keyPaths, const std::shared_ptr<RQModel>& object)
{
    return std::make_shared<RQKVOChangeAggregator>(Key {}, std::move(keyPaths), object);
}

RQKVOChangeAggregator::RQKVOChangeAggregator(
    Key, std::shared_ptr<const platform::PropertyKeySet> keyPaths, const std::shared_ptr<RQModel>& object)
    : m_observedKeyPaths(std::move(keyPaths))
    , m_observedObject(object)
{
    platform::assertMainThread();
    if (object) {
        // Compares the pointers, not the names, and is settled before the registration below so
        // that the first report already finds it.
        m_observesEveryKey = m_observedKeyPaths == object->modelClass().propertyKeySet();
        m_observation = object->addPropertyObserver(*this);
    }
}

RQKVOChangeAggregator::~RQKVOChangeAggregator() = default;

const std::vector<std::string>& RQKVOChangeAggregator::observedKeyPaths() const
{
    return m_observedKeyPaths->keys();
}

void RQKVOChangeAggregator::stopObserving()
{
    platform::assertMainThread();
    m_observation.reset();
}

void RQKVOChangeAggregator::observeValueForKey(
    platform::Model&, std::string_view key, platform::PropertyChange change)
{
    if (!m_observesEveryKey && !m_observedKeyPaths->contains(key))
        return;
    // Returning here also keeps an earlier record: after null to "Chicago", setting "Chicago"
    // again leaves that entry as it was.
    if (change.oldValue == change.newValue)
        return;
    // The last change wins: a value changed and changed back stays recorded, B to A.
    m_changes.insert_or_assign(std::string(key), std::move(change));
}

} // namespace rider
