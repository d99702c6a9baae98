/*
 * Tracks the cloud account's status and the user's record name, and mirrors both into a seam for
 * other code. Starting, or a change of cloud identity, asks the container for the status; an
 * available account leads on to a request for the record name, while another status clears it.
 * Answers hop to the main queue before they touch the state, and the callbacks hold the utility
 * weakly, so an answer that arrives after its destruction does nothing.
 */
#include "rider/App/RQCloudKitUtility.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"

namespace rider {

namespace {

struct DefaultContainer {
    std::optional<RQCloudKitContainer> container;
};

} // namespace

RQCloudKitContainer RQCloudKitContainer::desktop()
{
    return {
        [](std::function<void(std::int64_t)> completion) { completion(kRQCloudKitAccountStatusNoAccount); },
        [](std::function<void(std::optional<std::string>)> completion) { completion(std::nullopt); },
    };
}

std::shared_ptr<RQCloudKitUtility> RQCloudKitUtility::sharedInstance()
{
    return platform::SharedInstances::get<RQCloudKitUtility>([] {
        // The installed container is read here, on first use, so replacing it later does not
        // affect an instance that already exists.
        auto container = platform::SharedInstances::get<DefaultContainer>()->container;
        auto utility = std::make_shared<RQCloudKitUtility>(container ? *container : RQCloudKitContainer::desktop());
        utility->start();
        return utility;
    });
}

void RQCloudKitUtility::setDefaultContainer(RQCloudKitContainer container)
{
    platform::SharedInstances::get<DefaultContainer>()->container = std::move(container);
}

RQCloudKitUtility::RQCloudKitUtility(RQCloudKitContainer container)
    : m_container(std::move(container))
{
}

void RQCloudKitUtility::start()
{
    // Observing begins before the first resolve, so an identity change that arrives while that
    // resolve is under way is not missed.
    m_identityObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kRQUbiquityIdentityDidChangeNotification, nullptr,
        [weak = weakAs<RQCloudKitUtility>()](const platform::Notification&) {
            if (auto self = weak.lock())
                self->resolveAccountStatus();
        });
    resolveAccountStatus();
}

void RQCloudKitUtility::resolveAccountStatus()
{
    if (!m_container.accountStatus)
        return;
    m_container.accountStatus([weak = weakAs<RQCloudKitUtility>()](std::int64_t status) {
        platform::dispatchAsyncMain([weak, status] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_accountStatus = status;
            RQCloudKitUtilitySeam::shared().setAccountStatus(status);
            if (status == kRQCloudKitAccountStatusAvailable)
                self->attemptToResolveCloudKitId();
            else
                self->setCloudKitID(std::nullopt);
        });
    });
}

void RQCloudKitUtility::attemptToResolveCloudKitId()
{
    if (!m_container.fetchUserRecordName)
        return;
    m_container.fetchUserRecordName([weak = weakAs<RQCloudKitUtility>()](std::optional<std::string> recordName) {
        platform::dispatchAsyncMain([weak, recordName = std::move(recordName)]() mutable {
            if (auto self = weak.lock())
                self->setCloudKitID(std::move(recordName));
        });
    });
}

void RQCloudKitUtility::setCloudKitID(std::optional<std::string> identifier)
{
    // The member takes a copy first, because the move into the seam on the next line leaves the
    // argument without a dependable value.
    m_cloudKitID = identifier;
    RQCloudKitUtilitySeam::shared().setCloudKitID(std::move(identifier));
}

} // namespace rider
