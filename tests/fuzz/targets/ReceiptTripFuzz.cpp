/*
 * Fills a trip from the input, builds the receipt view on it and then drives the view as a rider
 * would: choosing stars, tapping a reason and writing a comment. Input that is no JSON object is
 * ignored. The checks hold the view to its limits, whatever the trip contains.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/UI/RQButton.h"

#include "platform/ui/Control.h"

#include <cmath>
#include <memory>
#include <string>

namespace tavo::fuzz {

int fuzzReceiptTrip(const std::uint8_t* data, std::size_t size)
{
    startInput();
    rider::RQInstallRiderApplicationHooks();
    auto json = platform::parseJson(asText(data, size));
    if (!json || !json->is_object())
        return 0;
    auto trip = std::make_shared<rider::RQTripRider>();
    trip->updateWithPingResponse(&*json);

    if (const auto& fare = trip->fareBilledToCardString()) {
        // A fare text may give no amount at all, but an amount that is given must be neither
        // infinite nor NaN.
        const auto amount = rider::RQReceiptFareAmountFromUSCurrencyText(*fare);
        FUZZ_CHECK(!amount || std::isfinite(*amount), "a fare read as no finite amount: " + *fare);
    }

    // Pictures never arrive: the receipt must stand on the answer's texts alone.
    rider::RQReceiptTripViewPictureLoaders loaders;
    // None of the loaders calls its Delivery, so the view stays in the state it has before a
    // picture comes.
    loaders.loadVehiclePicture = [](const rider::RQVehicle&, rider::RQReceiptTripViewPictureLoaders::Delivery) { };
    loaders.loadProductMonoImage = [](const rider::RQVehicleView&, rider::RQReceiptTripViewPictureLoaders::Delivery) { };
    loaders.loadURL = [](const std::string&, rider::RQReceiptTripViewPictureLoaders::Delivery) { };
    auto receipt = rider::RQReceiptTripView::create({ 0, 64, 375, 603 }, trip, loaders);
    FUZZ_CHECK(receipt->whatWentWrongButtons().size() <= rider::RQReceiptTripView::kMaxFeedbackButtons,
        "more what-went-wrong choices than the grid holds");
    FUZZ_CHECK(receipt->summaryContainers().size() <= 3, "more than three summary circles");

    // Every star count, a choice, and a comment made of the answer's own texts.
    auto& stars = *receipt->starsView();
    // The order goes up and down in turn, so stars are both added and taken away; it ends at
    // three.
    for (unsigned count : { 2U, 5U, 1U, 4U, 3U }) {
        stars.fillInStars(count);
        receipt->starsSelected(stars);
        FUZZ_CHECK(stars.currentStarCount() == count, "the stars did not take the count chosen");
    }
    // The list is asked for again here, after the last star count, and back() needs it not to be
    // empty.
    if (!receipt->whatWentWrongButtons().empty())
        receipt->whatWentWrongButtons().back()->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    std::string comment;
    if (const auto& types = trip->feedbackTypes()) {
        // The list may hold null entries, which add nothing to the comment.
        for (const auto& type : *types)
            comment += type ? type->feedbackDescription() : std::string();
    }
    receipt->setOptionalCommentsText(comment);
    // size() counts bytes, and one UTF-8 code point takes up to four, hence the factor.
    FUZZ_CHECK(receipt->optionalComments()->size() <= 4 * rider::RQReceiptTripView::kOptionalCommentsMaxLength,
        "a comment beyond its bound");
    return 0;
}

} // namespace tavo::fuzz
