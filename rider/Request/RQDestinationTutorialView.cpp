/*
 * Decides whether the destination coach mark is due and records its dismissal in the rider's
 * settings. Contexts 1 and 2 share one JSON object that maps a context number to a count, while
 * other contexts use a single seen flag. shouldShowInContext() reads what incrementViewedCounter()
 * stored on an earlier dismissal, so setContext() has to be called before dismiss() or the entry
 * of context 0 is marked instead.
 */
#include "rider/Request/RQDestinationTutorialView.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>

namespace rider {

namespace {

// The count kept for `context`, 0 when none (or when the settings hold something else there).
std::uint64_t viewedCount(unsigned context)
{
    const auto hash = RQUserDefaultsRiderSeam::shared().objectForKey(RQDestinationTutorialView::kSeenHashKey);
    if (!hash || !hash->is_object())
        return 0;
    const auto found = hash->find(RQDestinationTutorialView::viewedCounterKeyForContext(context));
    // A negative, fractional or text value reads as 0, so the next dismissal stores 1 over it.
    return found != hash->end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

} // namespace

std::shared_ptr<RQDestinationTutorialView> RQDestinationTutorialView::create(unsigned style)
{
    auto view = std::make_shared<RQDestinationTutorialView>(Passkey(), style);
    view->buildParts();
    if (style == 0) {
        const auto localization = RQSharedLocalizationRider();
        view->imageView()->setImage(platform::Image::named("destination_coachmark.png"));
        view->headerLabel()->setText(platform::Locale::current().uppercaseString(localization->localizationForStringKey("destination_tutorial_title")));
        view->bodyLabel()->setText(localization->localizationForStringKey("destination_tutorial_message"));
    }
    return view;
}

RQDestinationTutorialView::RQDestinationTutorialView(Passkey passkey, unsigned style)
    : RQCoachMarkCutoutView(passkey, style)
{
}

RQDestinationTutorialView::~RQDestinationTutorialView() = default;

std::string RQDestinationTutorialView::viewedCounterKeyForContext(unsigned context)
{
    return std::to_string(context);
}

bool RQDestinationTutorialView::shouldShowInContext(unsigned context)
{
    // The developer switch wins over the stored records and the experiment; left unset, it counts
    // as off.
    if (RQDeveloperRider::sharedInstance()->alwaysShowDestinationTutorial().value_or(false))
        return true;
    // The highlighted field while dispatching follows the experiment alone, however often seen.
    if (context == 2)
        return RQExperimentHelper::highlightDestinationInputWhenEmptyAndDispatching();
    if (context == 1)
        return viewedCount(context) == 0;
    const auto seen = RQUserDefaultsRiderSeam::shared().objectForKey(kSeenKey);
    // The flag may be stored as a boolean or a number: true and 1 mean seen, while false, 0 or a
    // value of another type leaves the tutorial due.
    const bool set = seen && ((seen->is_boolean() && seen->get<bool>()) || (seen->is_number() && seen->get<double>() != 0));
    return !set;
}

void RQDestinationTutorialView::dismiss()
{
    // The record is written before the base class takes the mark down, so it is kept whatever that
    // call leads to.
    incrementViewedCounter();
    RQCoachMarkCutoutView::dismiss();
}

void RQDestinationTutorialView::incrementViewedCounter()
{
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    if (m_context == 1 || m_context == 2) {
        auto hash = defaults.objectForKey(kSeenHashKey).value_or(platform::Json::object());
        if (!hash.is_object())
            hash = platform::Json::object();
        // Just this context's entry changes: {"1": 2} dismissed in context 2 becomes {"1": 2, "2":
        // 1}.
        hash[viewedCounterKeyForContext(m_context)] = viewedCount(m_context) + 1;
        defaults.setObjectForKey(hash, kSeenHashKey);
    } else {
        defaults.setObjectForKey(platform::Json(true), kSeenKey);
    }
    defaults.synchronize();
}

} // namespace rider
