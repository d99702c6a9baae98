#include "rider/Models/Messages/RQSignOut.h"

#include "platform/foundation/Clock.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"

namespace rider {

void RQClearSignedInRider()
{
    platform::assertMainThread();
    RQModel::beginBulkUpdates();
    // Made if need be: a token stored by an earlier run must go as well.
    RQPersonWithCredentials::sharedInstance()->clearToken();
    RQTripRider::sharedInstance()->clear();
    RQSession::sharedInstance()->clear();
    RQFareSplit::sharedInstance()->clear();
    RQMessages::sharedInstance()->clear();
    RQModel::endBulkUpdates();
    RQPersonWithCredentials::destroySharedInstance();
}

} // namespace rider
