/*
 * Reads one product's surge object into its fare id, page, rates and screen choices, and words the
 * remaining time of the rate for display. The parse lets the base class read its part first, then
 * sets every field of this class to the parsed value or a fallback, so nothing of an earlier parse
 * survives. The page and the rates are models of their own, made anew each time. The time text is
 * worked out on each call from the stored seconds, which do not count down by themselves.
 */
#include "rider/Models/Request/RQSurgeRider.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQFareRate.h"

#include <algorithm>
#include <cmath>

namespace rider {

RQSurgeRider::RQSurgeRider() = default;
RQSurgeRider::~RQSurgeRider() = default;

const platform::ModelClass& RQSurgeRider::staticModelClass()
{
    static const auto cls
        = classBuilder("RQSurgeRider")
              .property("expirationTime", &RQSurgeRider::m_expirationTime)
              .property("fareID", &RQSurgeRider::m_fareID)
              .property("fareRate", &RQSurgeRider::m_fareRate)
              .property("webView", &RQSurgeRider::m_webView)
              .property("showCurrentRates", &RQSurgeRider::m_showCurrentRates)
              .property("forceFareEstimate", &RQSurgeRider::m_forceFareEstimate)
              .property("screenType", &RQSurgeRider::m_screenType)
              .property("dropNotificationEnabled", &RQSurgeRider::m_dropNotificationEnabled)
              .property("dropNotificationExpirationTime", &RQSurgeRider::m_dropNotificationExpirationTime)
              .build();
    return *cls;
}

void RQSurgeRider::setExpirationTime(std::optional<double> v) { setProperty(m_expirationTime, v); }
void RQSurgeRider::setFareID(std::optional<std::int64_t> v) { setProperty(m_fareID, v); }
void RQSurgeRider::setFareRate(std::shared_ptr<RQFareRate> v) { setProperty(m_fareRate, std::move(v)); }
void RQSurgeRider::setWebView(std::shared_ptr<RQWebView> v) { setProperty(m_webView, std::move(v)); }
void RQSurgeRider::setShowCurrentRates(bool v) { setProperty(m_showCurrentRates, v); }
void RQSurgeRider::setForceFareEstimate(bool v) { setProperty(m_forceFareEstimate, v); }
void RQSurgeRider::setScreenType(std::string v) { setProperty(m_screenType, std::move(v)); }
void RQSurgeRider::setDropNotificationEnabled(bool v) { setProperty(m_dropNotificationEnabled, v); }
void RQSurgeRider::setDropNotificationExpirationTime(std::optional<double> v)
{
    setProperty(m_dropNotificationExpirationTime, v);
}

void RQSurgeRider::updateWithPingResponse(const platform::Json* surge)
{
    RQSurge::updateWithPingResponse(surge);
    setExpirationTime(validatedDouble(surge, "expirationTime", className(), std::nullopt));
    setFareID(validatedInt64(surge, "fareId", className(), std::nullopt));

    std::shared_ptr<RQWebView> webView;
    if (const platform::Json* page = validatedDictionary(surge, "webView", className())) {
        webView = std::make_shared<RQWebView>();
        webView->updateWithPingResponse(page);
    }
    // Also runs with a null page, which drops the one from an earlier parse. RQHTMLCache later
    // takes the page from here.
    setWebView(std::move(webView));

    // The surge's rates sit in the surge object itself.
    auto fareRate = std::make_shared<RQFareRate>();
    // Keys such as "perMinute" and "distanceUnit" are therefore looked up beside "fareId". A surge
    // without them still gets a rate object, with its prices none and its unit kilometres.
    fareRate->updateWithPingResponse(surge);
    setFareRate(std::move(fareRate));

    // The readers return an optional even when given a default, so the fallback appears twice:
    // value_or turns the result into the plain value the member needs.
    setShowCurrentRates(validatedBool(surge, "showRates", className(), false).value_or(false));
    setForceFareEstimate(validatedBool(surge, "forceFareEstimate", className(), false).value_or(false));
    setScreenType(validatedString(surge, "screenType", className(), kRQSurgeScreenTypeStandard)
                      .value_or(kRQSurgeScreenTypeStandard));

    // This pointer is null when there is no such dictionary, and it goes to both readers below as
    // it is, so they have to accept a null dictionary.
    const platform::Json* dropNotification = validatedDictionary(surge, "dropNotification", className());
    // The override is joined with "or": it can turn the offer on against the service's answer but
    // cannot turn it off. The expiration time is not forced, so it may be none while the offer is
    // enabled.
    setDropNotificationEnabled(validatedBool(dropNotification, "enabled", className(), false).value_or(false)
        || RQDeveloperOverrides()->fakeSurgeShowDropNotification());
    setDropNotificationExpirationTime(
        validatedDouble(dropNotification, "defaultExpirationTime", className(), std::nullopt));
}

std::string RQSurgeRider::rateExpirationTimeString() const
{
    // Whole seconds, cut toward zero; a value beyond any sensible time is held at the bound. A
    // rate that has already run out holds for no time, not for a negative one.
    std::int64_t seconds = 0;
    // Casting NaN, an infinity or a number too large for the integer type is undefined, so the
    // first two are kept at 0 and the rest are clamped before the cast: -3.5 becomes 0, and 59.9
    // becomes 59.
    if (m_expirationTime && std::isfinite(*m_expirationTime)) {
        constexpr double kLimit = 9.0e15;
        seconds = static_cast<std::int64_t>(std::clamp(*m_expirationTime, 0.0, kLimit));
    }
    const auto localization = RQSharedLocalizationRider();
    // Only exactly 1 takes the singular, so 0 reads as "seconds".
    if (seconds < 60)
        return std::to_string(seconds) + " " + localization->localizationForStringKey(seconds == 1 ? "second" : "seconds");
    // Reached from 60 seconds up, so below 120 means exactly one minute: 119 gives 1 with "min",
    // 120 gives 2 with "mins". There is no step for hours; 3600 gives 60 with "mins".
    return std::to_string(seconds / 60) + " " + localization->localizationForStringKey(seconds < 120 ? "min" : "mins");
}

} // namespace rider
