#pragma once

// The base of every model the dispatch server's answers fill (the rider, the trip, the city, the
// products, the configuration and the value objects inside them). On top of the platform's model
// (typed properties listed once per class, value equality, copying, archiving, the JSON adapter)
// it adds:
//   - updateWithPingResponse, the parse entry point each model class overrides;
//   - update levels (beginUpdates / endUpdates): from the first beginUpdates, a recorder notes every
//     real change of a property, and the change blocks given to endUpdates run when the outermost
//     level closes (the model "fires");
//   - bulk updates (beginBulkUpdates / endBulkUpdates), process-wide: a model that opens its first
//     level inside one is held, and fires only when the outermost bulk update closes, so no screen
//     hears of a change while other models of the same answer are half parsed.
//
// A model class that announces its changes parses like this:
//
//   void RQSampleCity::updateWithPingResponse(const platform::Json* city)
//   {
//       beginUpdates();
//       RQModel::updateWithPingResponse(city);        // the base class's parse first
//       setCityName(validatedString(city, "cityName", className(), std::nullopt));
//       endUpdates(standardChangeBlock("sample-prop-changed-notif", "sample-prop-changed-key",
//           NotificationSender::None));
//   }
//
// A base class whose subclass announces closes its level with endUpdates() and no block. Models
// fire in the order they first opened a level in the bulk update; each queued block runs once,
// in queue order, with the same map of changes. Once the outermost bulk update closes, its list of
// held models is set aside before they fire, and a model fires with its recorder already
// detached: an update that an observer begins while models fire starts afresh and fires at its
// own end.
//
// Main thread only. Models are held by std::shared_ptr (make them with std::make_shared).

#include "platform/foundation/Forward.h"
#include "platform/model/ModelBase.h"
#include "rider/Models/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQModel : public platform::ModelBase<RQModel, platform::Model> {
public:
    // Runs when the model fires: with the model and the recorder's changes (maybe none).
    using ChangeBlock = std::function<void(RQModel&, const RQChangeMap&)>;
    // The sender object of a change notification.
    enum class NotificationSender { Model, None };

    ~RQModel() override;

    static const platform::ModelClass& staticModelClass();

    // The recorder of the open update; nullptr when the model is idle.
    const std::shared_ptr<RQKVOChangeAggregator>& kvoAggregator() const { return m_kvoAggregator; }
    // How many change blocks wait for the model to fire.
    std::size_t kvoUpdateBlockCount() const { return m_kvoUpdateBlocks.size(); }
    // The number of open update levels of this model.
    std::int32_t pendingUpdateCount() const { return m_pendingUpdateCount; }

    // Opens a bulk update level. Throws nothing; every call needs one endBulkUpdates.
    static void beginBulkUpdates();
    // Closes a bulk update level; closing the outermost fires every held model, in the order they
    // began. Throws std::logic_error when no bulk update is open.
    static void endBulkUpdates();
    static int bulkUpdateDepth();

    void beginUpdates();
    // Closes an update level, queueing `block` when given. Throws std::logic_error when no level
    // is open.
    void endUpdates(ChangeBlock block = nullptr);

    // Parses this model's part of a server answer; none (nullptr) clears what the model parses. The
    // base reads nothing; every subclass calls its base class's version first.
    virtual void updateWithPingResponse(const platform::Json* response);
    // Sets, by name and through the setters, every property named by a key whose value is a text
    // or a number (booleans included); entries holding lists, dictionaries or null are skipped.
    // Opens no update level. Throws std::invalid_argument for a text or number under a key that
    // names no property of the model.
    void updateWithDictionary(const platform::Json& dictionary);

    // The usual change block: when something changed, posts `notificationName` from the model (or
    // no sender) with user information { changeKey: [the changed property names] }.
    static ChangeBlock standardChangeBlock(
        std::string notificationName, std::string changeKey, NotificationSender);
    // Posts that notification now, whatever `changes` holds (for models that post on every parse).
    static void postChangeNotification(RQModel& model, const std::string& notificationName,
        const std::string& changeKey, NotificationSender, const RQChangeMap& changes);

protected:
    RQModel();

private:
    void fireKVOBlocks();

    std::shared_ptr<RQKVOChangeAggregator> m_kvoAggregator;
    std::vector<ChangeBlock> m_kvoUpdateBlocks;
    std::int32_t m_pendingUpdateCount { 0 };
    bool m_heldByBulkUpdate { false }; // In the list of the open bulk update, waiting for its end.
};

} // namespace rider
