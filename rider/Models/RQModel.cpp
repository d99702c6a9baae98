#include "rider/Models/RQModel.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyKeySet.h"
#include "rider/Models/RQKVOChangeAggregator.h"

#include <stdexcept>

namespace rider {

namespace {

// The process-wide bulk update: one for all model classes together. Main thread only.
struct BulkUpdate {
    int depth { 0 };
    // The models that opened their first level while a bulk update was open, in that order.
    std::vector<std::shared_ptr<RQModel>> models;
};

BulkUpdate& bulkUpdate()
{
    static BulkUpdate* state = [] {
        auto* made = new BulkUpdate; // Never destroyed: models may fire during exit.
        // A test that fails half-way must not leave the next one inside a bulk update.
        platform::SharedInstances::addResetHook([made] {
            made->depth = 0;
            made->models.clear();
        });
        return made;
    }();
    return *state;
}

} // namespace

RQModel::RQModel() = default;

RQModel::~RQModel() = default;

const platform::ModelClass& RQModel::staticModelClass()
{
    static const auto cls = classBuilder("RQModel").build();
    return *cls;
}

void RQModel::beginBulkUpdates()
{
    platform::assertMainThread();
    auto& bulk = bulkUpdate();
    if (bulk.depth++ == 0)
        bulk.models.clear();
}

void RQModel::endBulkUpdates()
{
    platform::assertMainThread();
    auto& bulk = bulkUpdate();
    if (bulk.depth <= 0)
        throw std::logic_error("RQModel::endBulkUpdates without a matching beginBulkUpdates");
    if (--bulk.depth > 0)
        return;
    // Set the list aside first: an observer that updates a model while these fire gets an update
    // of its own, which fires at its own end instead of joining a list that is being walked.
    auto held = std::move(bulk.models);
    bulk.models.clear();
    for (const auto& model : held)
        model->m_heldByBulkUpdate = false;
    for (const auto& model : held) {
        // An observer may already have updated, and so fired, a model further down the list.
        if (model->m_kvoAggregator && model->m_pendingUpdateCount == 0)
            model->fireKVOBlocks();
    }
}

int RQModel::bulkUpdateDepth()
{
    return bulkUpdate().depth;
}

void RQModel::beginUpdates()
{
    platform::assertMainThread();
    if (m_kvoAggregator) {
        ++m_pendingUpdateCount;
        return;
    }
    auto self = sharedAs<RQModel>();
    m_kvoAggregator = RQKVOChangeAggregator::aggregatorForKeyPaths(modelClass().propertyKeySet(), self);
    m_kvoUpdateBlocks.clear();
    m_pendingUpdateCount = 1;
    auto& bulk = bulkUpdate();
    if (bulk.depth > 0) {
        bulk.models.push_back(std::move(self));
        m_heldByBulkUpdate = true;
    }
}

void RQModel::endUpdates(ChangeBlock block)
{
    platform::assertMainThread();
    if (m_pendingUpdateCount <= 0)
        throw std::logic_error(className() + "::endUpdates without a matching beginUpdates");
    if (block)
        m_kvoUpdateBlocks.push_back(std::move(block));
    if (m_pendingUpdateCount-- == 1 && !m_heldByBulkUpdate)
        fireKVOBlocks();
}

void RQModel::fireKVOBlocks()
{
    auto protector = weak_from_this().lock(); // A block may drop the last reference to us.
    // The model is idle again before its blocks run, and every block sees the same changes.
    auto recorder = std::move(m_kvoAggregator);
    auto blocks = std::move(m_kvoUpdateBlocks);
    m_kvoAggregator = nullptr;
    m_kvoUpdateBlocks.clear();
    m_pendingUpdateCount = 0;
    recorder->stopObserving();
    for (const auto& block : blocks)
        block(*this, recorder->changes());
}

void RQModel::updateWithPingResponse(const platform::Json*)
{
    platform::assertMainThread();
}

void RQModel::updateWithDictionary(const platform::Json& dictionary)
{
    platform::assertMainThread();
    if (!dictionary.is_object())
        return;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        if (it.value().is_string() || platform::jsonIsNumber(it.value()))
            setValueForKey(it.key(), it.value());
    }
}

RQModel::ChangeBlock RQModel::standardChangeBlock(
    std::string notificationName, std::string changeKey, NotificationSender sender)
{
    return [notificationName = std::move(notificationName), changeKey = std::move(changeKey), sender](
               RQModel& model, const RQChangeMap& changes) {
        if (!changes.empty())
            postChangeNotification(model, notificationName, changeKey, sender, changes);
    };
}

void RQModel::postChangeNotification(RQModel& model, const std::string& notificationName,
    const std::string& changeKey, NotificationSender sender, const RQChangeMap& changes)
{
    platform::Json names = platform::Json::array();
    names.get_ref<platform::Json::array_t&>().reserve(changes.size());
    for (const auto& [name, change] : changes)
        names.push_back(name);
    platform::Json userInfo = platform::Json::object();
    userInfo[changeKey] = std::move(names);
    std::shared_ptr<platform::Object> object;
    if (sender == NotificationSender::Model)
        object = model.weak_from_this().lock();
    // The user information moves into the notification rather than being copied.
    platform::NotificationCenter::defaultCenter().post(
        platform::Notification(notificationName, std::move(object), std::move(userInfo)));
}

} // namespace rider
