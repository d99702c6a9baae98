/*
 * Gives the promotion screens their entry frame, the choice between applying and validating a
 * code, and the fallback texts for answers that carry none.
 */
#include "rider/Promotions/RQPromoCodeEntry.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Promotions/RQPromotionAnswer.h"
#include "rider/Promotions/RQPromotionsWindowSeam.h"

namespace rider::RQPromoCodeEntry {

namespace {

// The entry view's top below the title bar, and the keyboard and the status-bar strip it leaves
// room for.
constexpr double kEntryTop = 65;
constexpr double kEntryBarHeight = 45;
constexpr double kEntryKeyboardHeight = 216;
constexpr double kEntryStatusStrip = 20;

} // namespace

platform::Rect entryFrame(const platform::Size& size)
{
    // For a 320 by 568 view the height is 568 - 45 - 216 - 20 = 287, so the frame runs from 65 to
    // 352, exactly where the keyboard begins.
    return { 0, kEntryTop, size.width, size.height - kEntryBarHeight - kEntryKeyboardHeight - kEntryStatusStrip };
}

void send(int mode, const std::string& code, bool confirmed, RQDispatchBlock success, RQDispatchBlock failure)
{
    auto service = RQServiceRider::sharedInstance();
    const auto location = RQUserLocation::sharedInstance()->location();
    // Any mode other than kModeApply only validates. The rider's token is read and sent only when
    // applying.
    if (mode == kModeApply)
        service->applyPromo(code, location, confirmed, RQSharedRider()->token(), nullptr, std::move(success), std::move(failure));
    else
        service->validatePromo(code, location, confirmed, nullptr, std::move(success), std::move(failure));
}

void hideLoading()
{
    // Lets the sendFor template reach the window's panel without its header including the window
    // seam.
    RQPromotionsWindowSeam::shared().hideLoading();
}

std::string failureText(const RQDispatchResponse& response)
{
    return RQPromotionAnswer::failureFromResponse(response.json.get()).message.value_or(localized("error"));
}

std::string refusalText(const RQPromotionAnswer& answer)
{
    return answer.errorText.value_or(localized("error"));
}

} // namespace rider::RQPromoCodeEntry
