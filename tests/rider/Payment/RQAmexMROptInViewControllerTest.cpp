/*
 * Checks the offer to enrol an Amex card for points: its texts and background, the enrol and skip
 * buttons, the terms link and the way it ends. offerCard builds a card only the test knows, enough
 * for looks and for a refusal, while addAmexCard gives one the sandbox can enrol. presentOffer
 * shows the offer with OfferEnding as its delegate. Tests that answer the offer clear the events
 * before the tap and wait for the completion, which comes after the loader and the flash were
 * recorded.
 */
#include "rider/Payment/RQAmexMROptInViewController.h"

#include "AmexScreensFixture.h"

#include "rider/Map/RQGridImage.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQNavigationController.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAmexMROptInViewController;

// Counts completions instead of setting a flag, so an offer that ended twice would show.
class OfferEnding final : public rider::RQAmexMROptInViewControllerDelegate {
public:
    int completions { 0 };
    void amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController&) override { ++completions; }
};

// Empty digits leave the cardNumber key out altogether instead of sending an empty string.
// "enrolled" is null, meaning the rider has not answered yet, neither enrolled nor declined. The
// fixed uuid is unknown to the sandbox.
std::shared_ptr<rider::RQPaymentProfile> offerCard(const std::string& digits, const std::string& eligibility)
{
    std::string json = R"({"uuid": "amex-offer", "cardType": "American Express", )";
    if (!digits.empty())
        json += R"("cardNumber": ")" + digits + R"(", )";
    json += R"("rewardInfo": {"eligibleFor": ")" + eligibility + R"(", "enrolled": null, "enabled": false}})";
    return rider::RQPaymentProfile::paymentProfileFromJSONDictionary(platform::Json::parse(json));
}

class RQAmexMROptInViewControllerTest : public AmexScreensFixture {
protected:
    // The offer for `card` presented over a plain screen, the test's recorder its delegate.
    std::shared_ptr<RQAmexMROptInViewController> presentOffer(const std::shared_ptr<rider::RQPaymentProfile>& card)
    {
        auto offer = RQAmexMROptInViewController::create(card);
        offer->setDelegate(ending);
        present(offer);
        return offer;
    }

    std::shared_ptr<OfferEnding> ending = std::make_shared<OfferEnding>();
};

TEST_F(RQAmexMROptInViewControllerTest, TheDescriptionFollowsTheLastDigitsAndTheEligibility)
{
    // Last digits add the "with your Amex Card ending in" part, and "BE" adds "or use points" to
    // what "E" promises. With "N" the description is empty, digits or not, while the title and the
    // button stay the same.
    struct Case {
        const char* digits;
        const char* eligibility;
        const char* description;
    } cases[] = {
        { "0005", "BE", "Earn 2x Membership Rewards® points or use points when you ride with Tavo with your Amex Card ending in 0005." },
        { "0005", "E", "Earn 2x Membership Rewards® points when you ride with Tavo with your Amex Card ending in 0005." },
        { "", "BE", "Earn 2x Membership Rewards® points or use points when you ride with Tavo." },
        { "", "E", "Earn 2x Membership Rewards® points when you ride with Tavo." },
        { "0005", "N", "" },
        { "", "N", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " " + c.eligibility);
        auto offer = presentOffer(offerCard(c.digits, c.eligibility));
        EXPECT_EQ(offer->descriptionLabel()->text(), c.description);
        EXPECT_EQ(offer->titleBar()->title(), "GET 2X POINTS");
        EXPECT_EQ(offer->enrollButton()->currentTitle(), "ENABLE");
        // The next round presents from root again, so this offer has to be gone first; without
        // animation there is no transition to wait out.
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

TEST_F(RQAmexMROptInViewControllerTest, EnrollingSendsTheFlagFlashesForTwoSecondsAndEndsTheOffer)
{
    auto card = addAmexCard();
    ASSERT_TRUE(card && card->rewardsProfile());
    // Makes sure the sandbox's new card is one that still has to be asked, since the rest of the
    // test depends on it.
    ASSERT_TRUE(card->rewardsProfile()->shouldRequestEnrollmentAfterAdding());
    auto offer = presentOffer(card);
    events.clear();

    tapView(*offer->enrollButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return ending->completions > 0; }));

    EXPECT_EQ(ending->completions, 1);
    EXPECT_EQ(events, (std::vector<std::string> { "loading ENROLLING…", "hide loading",
                          "flash CARD ENDING IN 0005 ENROLLED! 1 for 2000 ms" }));
    // Asserted rather than expected, because the next line indexes the first update.
    ASSERT_EQ(rewardUpdates().size(), 1u);
    EXPECT_EQ(rewardUpdates()[0], (platform::Json { { "type", "amex_reward" }, { "enroll", true }, { "id", *card->uuid() } }));
    // The answer's ping part already holds the enrolled card.
    EXPECT_EQ(riderProfile(*card->uuid())->rewardsProfile()->enrollmentStatus(), rider::kRQRewardsEnrollmentEnrolled);
    // A second tap while the offer ends sends nothing more.
    ASSERT_TRUE(tap(*offer->enrollButton()));
    // Lets whatever the second tap queued run before counting; otherwise a second request could
    // still be on its way and the check would pass too early.
    runPending();
    EXPECT_EQ(rewardUpdates().size(), 1u);
}

TEST_F(RQAmexMROptInViewControllerTest, SkippingSendsEnrollFalseSilently)
{
    auto card = addAmexCard();
    ASSERT_TRUE(card);
    auto offer = presentOffer(card);
    events.clear();

    tapView(*offer->titleBar()->rightButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return ending->completions > 0; }));

    // Skipping shows the loader with an empty text, hence the bare space after "loading", and
    // gives no flash.
    EXPECT_EQ(events, (std::vector<std::string> { "loading ", "hide loading" }));
    ASSERT_EQ(rewardUpdates().size(), 1u);
    EXPECT_EQ(rewardUpdates()[0]["enroll"], false);
    // Skipping is an answer of its own: the card ends as declined, not as unanswered like before.
    EXPECT_EQ(riderProfile(*card->uuid())->rewardsProfile()->enrollmentStatus(), rider::kRQRewardsEnrollmentDeclined);
}

TEST_F(RQAmexMROptInViewControllerTest, ARefusedEnrolmentFlashesTheFailureAndStillEndsTheOffer)
{
    // The sandbox knows no such card and answers "Error".
    auto offer = presentOffer(offerCard("", "BE"));
    // The completion awaited below must come even though the enrolment fails, so a refusal cannot
    // hold the rider on the offer.
    events.clear();

    tapView(*offer->enrollButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return ending->completions > 0; }));

    EXPECT_EQ(events, (std::vector<std::string> { "loading ENROLLING…", "hide loading", "flash ENROLLMENT UNSUCCESSFUL 2" }));
}

TEST_F(RQAmexMROptInViewControllerTest, ACardWithoutDigitsIsCongratulatedWithoutThem)
{
    // A copy of the sandbox's card that lost its last digits: the answer is a success.
    auto card = addAmexCard();
    ASSERT_TRUE(card);
    auto copy = offerCard("", "BE");
    // The service finds the card by its uuid. With offerCard's own uuid the answer would be an
    // error, as in the test before; with the real one it is a success.
    copy->setUUID(*card->uuid());
    auto offer = presentOffer(copy);
    events.clear();

    tapView(*offer->enrollButton());
    ASSERT_TRUE(runUntilAdvancing([&] { return ending->completions > 0; }));
    // Without digits the flash drops "ENDING IN 0005" and keeps the rest, including its two
    // seconds.
    EXPECT_EQ(events.back(), "flash CARD ENROLLED! 1 for 2000 ms");
}

TEST_F(RQAmexMROptInViewControllerTest, WithoutDelegateTheOfferDismissesItsNavigationContainer)
{
    auto card = addAmexCard();
    ASSERT_TRUE(card);
    // No delegate is set, so there is no completion to wait for and the offer has to end its own
    // presentation.
    auto offer = RQAmexMROptInViewController::create(card);
    offer->setPresentationContext(rider::kRQAmexOptInContextAfterSignUp);
    auto container = rider::RQNavigationController::create(offer, rider::RQNavigationController::kBackgroundNone);
    container->setNavigationBarHidden(true);
    present(container);
    // The offer is the root of a container that is itself presented, and that counts as modal
    // although the offer was not presented directly.
    ASSERT_TRUE(offer->wasPresentedModally());

    tapView(*offer->titleBar()->rightButton());
    // The wait is on root, because the whole container must go and not just the offer inside it.
    ASSERT_TRUE(runUntilAdvancing([&] { return !root->presentedViewController(); }));
    settle();
    EXPECT_FALSE(root->presentedViewController());
}

// The background picture by context and by how the offer came on screen.
TEST_F(RQAmexMROptInViewControllerTest, TheBackgroundFollowsTheContextAndThePresentation)
{
    auto card = offerCard("0005", "BE");

    auto presented = presentOffer(card);
    ASSERT_TRUE(presented->backgroundImageView());
    EXPECT_EQ(presented->backgroundImageView()->image(), platform::Image::named("bg_profile.png"));
    EXPECT_EQ(presented->descriptionLabel()->textColor(), rider::RQColor::tavoBlack60());
    root->dismissViewControllerAnimated(platform::Animated::No);
    settle();

    // Without a context, a pushed offer makes no background view at all, whereas the presented one
    // above has the profile picture.
    auto pushed = RQAmexMROptInViewController::create(card);
    push(pushed);
    EXPECT_FALSE(pushed->wasPresentedModally());
    EXPECT_FALSE(pushed->backgroundImageView());

    auto afterSignUp = RQAmexMROptInViewController::create(card);
    // The context outweighs the presentation: this offer is pushed too, yet it gets the grid
    // picture.
    afterSignUp->setPresentationContext(rider::kRQAmexOptInContextAfterSignUp);
    push(afterSignUp);
    ASSERT_TRUE(afterSignUp->backgroundImageView());
    EXPECT_EQ(afterSignUp->backgroundImageView()->image(), rider::rq_gridImage());
    EXPECT_EQ(afterSignUp->descriptionLabel()->textColor(), rider::RQColor::tavoBlack60()) << "readable on the light grid";
}

TEST_F(RQAmexMROptInViewControllerTest, TheTermsOpenOverHttpsAndOnlyTheLinkChangesColourWhenPressed)
{
    auto offer = presentOffer(offerCard("0005", "BE"));
    const auto& terms = offer->termsButton();
    const auto normal = terms->attributedTitleForState(platform::ControlState::Normal);
    const auto pressed = terms->attributedTitleForState(platform::ControlState::Highlighted);
    ASSERT_TRUE(normal && pressed);
    EXPECT_EQ(normal->string(), "Restrictions and program terms apply\ntavo.example/rewards/terms");
    // The first character after the line break starts the link. The caption is 36 characters long,
    // so the break is at index 36 and the link begins at 37. Index 0 stands for the caption in the
    // colour checks.
    const auto linkStart = normal->string().find('\n') + 1;
    // The caption keeps one colour in both states, so a press is seen on the link alone.
    EXPECT_EQ(normal->attributesAt(0)->color, pressed->attributesAt(0)->color);
    EXPECT_EQ(normal->attributesAt(linkStart)->color, rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(pressed->attributesAt(linkStart)->color, rider::RQColor::tavoAccentBlue120());
    EXPECT_TRUE(terms->accessibilityTraits() & platform::AccessibilityTrait::Link);

    tapView(*terms);
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(),
        std::vector<std::string> { "https://tavo.example/rewards/terms" });
    // Reading the terms is not an answer to the offer, so nothing may be sent.
    EXPECT_TRUE(rewardUpdates().empty());
}

TEST_F(RQAmexMROptInViewControllerTest, LooksRight)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        presentOffer(offerCard("0005", "BE"));
        expectWindowLooksLike("amex_offer_presented");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();

        auto afterSignUp = RQAmexMROptInViewController::create(offerCard("", "E"));
        // The context is set before the offer comes on screen, since it decides the background.
        // This picture pairs it with a card without digits that can only earn points.
        afterSignUp->setPresentationContext(rider::kRQAmexOptInContextAfterSignUp);
        auto container = rider::RQNavigationController::create(afterSignUp, rider::RQNavigationController::kBackgroundNone);
        container->setNavigationBarHidden(true);
        present(container);
        expectWindowLooksLike("amex_offer_after_sign_up");
        root->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

} // namespace
} // namespace tavo::test
