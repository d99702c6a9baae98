/*
 * Drives the add-card view with taps and keys and checks which other payment method it offers,
 * where its parts sit, what its delegate hears, how it gives way to the keyboard and that the card
 * is wiped with it. Most tests put a bare view in the window; the keyboard test opens the whole
 * screen, because the screen passes the keyboard's notifications on. Locale, position and employee
 * setting must be in place before a view is made, since it picks its method then. Fades run on the
 * test clock, so their end shows only after time is advanced.
 */
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQCreditCardInputView.h"

#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/location/Location.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQAddCardOtherPaymentMethod;
using rider::RQAddCardView;

// Takes only some of the seven notices, as a screen may.
class AddCardViewPartialDelegate final : public rider::RQAddCardViewDelegate {
public:
    void addCardViewDidCompleteFields(RQAddCardView&) override { notices.push_back("complete"); }
    void addCardViewNeedsToCompleteFields(RQAddCardView&) override { notices.push_back("incomplete"); }
    void addCardViewDidClickScanButton(RQAddCardView&) override { notices.push_back("scan"); }
    void addCardViewDidClickFlagButton(RQAddCardView&) override { notices.push_back("flag"); }
    void addCardViewDidPressDoneKey(RQAddCardView&) override { notices.push_back("done"); }
    void addCardViewDidClickPayPalButton(RQAddCardView&) override { notices.push_back("paypal"); }
    std::vector<std::string> notices;
};

// Can be created with one override because the other notices are not pure virtual; they end in the
// base class.
class AddCardViewAlipayOnlyDelegate final : public rider::RQAddCardViewDelegate {
public:
    void addCardViewDidClickAlipayButton(RQAddCardView&) override { ++alipayTaps; }
    int alipayTaps { 0 };
};

class RQAddCardViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
        // Employee settings apply to an employee only.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        window = platform::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window.reset();
        platform::Locale::setCurrentForTesting(std::nullopt);
        platform::Locale::setPreferredLanguagesForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    std::shared_ptr<RQAddCardView> makeView(const char* locale)
    {
        // The view stays in the window until it is removed, so a test that makes several in a loop
        // takes each one out before the next.
        platform::Locale::setCurrentForTesting(locale);
        auto view = RQAddCardView::create({ 0, 64, 375, 603 });
        window->addSubview(view);
        return view;
    }
    // The view in the screen that owns it, the add-card screen pushed in the window, which passes
    // the keyboard's notifications on to it.
    std::shared_ptr<RQAddCardView> openInItsScreen(const char* locale, bool otherPaymentMethod)
    {
        platform::Locale::setCurrentForTesting(locale);
        auto navigation = platform::NavigationController::create(std::make_shared<platform::ViewController>());
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        navigation->pushViewController(rider::RQAddCardViewController::create(otherPaymentMethod), platform::Animated::No);
        settle();
        // Null when the add-card screen is not on top, so callers assert the result before using
        // it.
        auto screen = std::dynamic_pointer_cast<rider::RQAddCardViewController>(navigation->topViewController());
        return screen ? screen->addCardView() : nullptr;
    }
    // The rider taps the card number, which raises the keyboard.
    testing::AssertionResult tapNumber(const RQAddCardView& view)
    {
        auto tapped = tap(*view.creditCardInputView()->numberTextField());
        // Runs what is pending without moving the clock, so the keyboard is up but a fade it
        // started has not ended; the keyboard test reads that in-between state.
        runPending();
        return tapped;
    }
    // One key at a time, as the keyboard types: the form moves the focus between keys.
    void typeKeys(std::string_view keys)
    {
        for (const char key : keys)
            ASSERT_TRUE(window->insertText(std::string(1, key))) << "no field took \"" << key << "\"";
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
    // The bottom of `view` on the screen.
    static double screenBottom(const platform::View& view) { return view.convertRect(view.bounds(), nullptr).maxY(); }

    std::shared_ptr<platform::Window> window;
};

platform::Location addCardViewTestFix(platform::Coordinate2D coordinate)
{
    return platform::Location(coordinate, 0, 5, -1, -1, -1, 0);
}

// The other method is chosen once, by location (else locale) and the employee setting.
TEST_F(RQAddCardViewTest, TheOtherMethodFollowsTheRidersRegion)
{
    // Neither locale nor position alone explains the results: de_DE without a position gets
    // PayPal, pt_BR at 52.52, 13.40 gets nothing, and en_US at 31.23, 121.47 gets Alipay although
    // en_US alone gets PayPal. The last row turns ja_JP from None to Alipay by the employee
    // setting alone.
    struct {
        const char* locale;
        std::optional<platform::Coordinate2D> location;
        bool alipayEverywhere;
        RQAddCardOtherPaymentMethod method;
    } cases[] = {
        { "en_US", std::nullopt, false, RQAddCardOtherPaymentMethod::PayPal },
        { "de_DE", std::nullopt, false, RQAddCardOtherPaymentMethod::PayPal },
        { "ja_JP", std::nullopt, false, RQAddCardOtherPaymentMethod::None },
        { "pt_BR", platform::Coordinate2D { 52.52, 13.40 }, false, RQAddCardOtherPaymentMethod::None },
        { "zh_CN", std::nullopt, false, RQAddCardOtherPaymentMethod::Alipay },
        { "en_US", platform::Coordinate2D { 31.23, 121.47 }, false, RQAddCardOtherPaymentMethod::Alipay },
        { "ja_JP", std::nullopt, true, RQAddCardOtherPaymentMethod::Alipay },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.location ? " located" : "") + (c.alipayEverywhere ? " everywhere" : ""));
        // Position and setting live in shared instances, so every row writes both, including
        // nullopt and false; otherwise the previous row's values would carry over.
        rider::RQUserLocation::sharedInstance()->setFakeLocation(
            c.location ? std::optional<platform::Location>(addCardViewTestFix(*c.location)) : std::nullopt);
        rider::RQDeveloperRider::sharedInstance()->setEnableAlipayEverywhere(c.alipayEverywhere);
        auto view = makeView(c.locale);
        EXPECT_EQ(view->otherPaymentMethod(), c.method);
        EXPECT_EQ(view->payWithAlipayButton() != nullptr, c.method == RQAddCardOtherPaymentMethod::Alipay);
        EXPECT_EQ(view->payWithPayPalButton() != nullptr, c.method == RQAddCardOtherPaymentMethod::PayPal);
        const bool offered = c.method != RQAddCardOtherPaymentMethod::None;
        EXPECT_EQ(view->orLineBoundedLabel() != nullptr, offered);
        EXPECT_EQ(view->tapGestureRecognizer() != nullptr, offered);
        view->removeFromSuperview();
    }
}

TEST_F(RQAddCardViewTest, TheViewIsBuiltFromTheCardFormDown)
{
    auto view = makeView("en_US");
    // The frames add up for a 375 by 603 view: the form has 10 on each side, leaving 355; the scan
    // button starts at 22 + 45 + 5 = 72; the caption at 142 leaves 30 before the PayPal button at
    // 172; the explanation ends at 548 + 55 = 603, the view's bottom edge.
    EXPECT_EQ(view->creditCardInputView()->frame(), (platform::Rect { 10, 22, 355, 45 }));
    EXPECT_EQ(view->scanCardButton()->frame(), (platform::Rect { 12, 72, 355, 30 }));
    EXPECT_EQ(view->infoLabel()->frame(), (platform::Rect { 20, 548, 335, 55 }));
    ASSERT_TRUE(view->payWithPayPalButton());
    EXPECT_EQ(view->payWithPayPalButton()->frame(), (platform::Rect { 10, 172, 355, 45 }));
    EXPECT_EQ(view->orLineBoundedLabel()->frame().y(), 142);
    EXPECT_EQ(read(*view->scanCardButton()), "Scan your card");
    EXPECT_EQ(read(*view->infoLabel()), "Your card is charged after each ride.");
    EXPECT_FALSE(view->showsOtherPaymentMethod()) << "off until the owner says";
    EXPECT_TRUE(view->showsFooterText());
    EXPECT_TRUE(view->showsScanYourCardButton());

    view->setShowsFooterText(false);
    view->setShowsScanYourCardButton(false);
    EXPECT_TRUE(view->infoLabel()->isHidden());
    EXPECT_TRUE(view->scanCardButton()->isHidden());
    // The flag is already false here, and the call must still hide the button and its caption: the
    // event test below taps that button on a view whose flag was never set.
    view->setShowsOtherPaymentMethod(false);
    EXPECT_TRUE(view->payWithPayPalButton()->isHidden());
    EXPECT_TRUE(view->orLineBoundedLabel()->isHidden());
    EXPECT_EQ(view->payWithAlipayButton(), nullptr) << "the absent button is not made";
    view->setShowsOtherPaymentMethod(true);
    EXPECT_FALSE(view->payWithPayPalButton()->isHidden());
    EXPECT_FALSE(view->orLineBoundedLabel()->isHidden());
}

TEST_F(RQAddCardViewTest, EveryEventGoesToTheDelegateThatTakesIt)
{
    auto view = makeView("en_US");
    auto delegate = std::make_shared<AddCardViewPartialDelegate>();
    view->setDelegate(delegate);
    ASSERT_TRUE(tap(*view->scanCardButton()));
    ASSERT_TRUE(tap(*view->payWithPayPalButton()));
    ASSERT_TRUE(tapNumber(*view));
    // The country's flag shows with the other fields, once the number is in.
    typeKeys("4111111111111111");
    clock().advance(std::chrono::seconds(1));
    ASSERT_TRUE(tap(*view->creditCardInputView()->flagButton()));
    EXPECT_EQ(delegate->notices.back(), "flag");
    // The keys run through three fields without a tap between them: 0530 is the expiry, 737 the
    // code and 94103 the postal code, which completes the form.
    typeKeys("053073794103");
    window->insertText("\n");
    EXPECT_EQ(delegate->notices.front(), "scan");
    EXPECT_EQ(delegate->notices[1], "paypal");
    // Five is the least there can be: scan, paypal, flag, complete, done. The last two are looked
    // up from the end because incomplete notices may come in between.
    ASSERT_GE(delegate->notices.size(), 5u);
    EXPECT_EQ(delegate->notices[delegate->notices.size() - 2], "complete");
    EXPECT_EQ(delegate->notices.back(), "done");

    // A delegate that takes only the Alipay notice hears nothing else.
    rider::RQDeveloperRider::sharedInstance()->setEnableAlipayEverywhere(true);
    // Without the setting en_US would give PayPal again. This view covers the first one, which is
    // still in the window at the same frame.
    auto alipayView = makeView("en_US");
    auto alipayDelegate = std::make_shared<AddCardViewAlipayOnlyDelegate>();
    alipayView->setDelegate(alipayDelegate);
    ASSERT_TRUE(tap(*alipayView->scanCardButton()));
    ASSERT_TRUE(alipayView->payWithAlipayButton());
    ASSERT_TRUE(tap(*alipayView->payWithAlipayButton()));
    EXPECT_EQ(alipayDelegate->alipayTaps, 1);
}

TEST_F(RQAddCardViewTest, ATapOutsideTheFormClosesTheKeyboardOnlyWithAMethodButton)
{
    struct {
        const char* locale;
        bool closes;
    } cases[] = { { "en_US", true }, { "ja_JP", false } };
    // The point tapped lies between the PayPal button, which ends at 217 in the view, and the
    // explanation at 548. With ja_JP no method is offered and so no tap recognizer exists: the tap
    // changes nothing and the field keeps the focus.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        auto view = makeView(c.locale);
        ASSERT_TRUE(tapNumber(*view));
        ASSERT_TRUE(view->creditCardInputView()->numberTextField()->isFirstResponder());
        // Below the form and its buttons, on the view's empty middle.
        ASSERT_TRUE(tapAt({ 187, 400 }, view.get()));
        runPending();
        EXPECT_EQ(view->creditCardInputView()->numberTextField()->isFirstResponder(), !c.closes);
        view->removeFromSuperview();
    }
}

TEST_F(RQAddCardViewTest, TheKeyboardMovesTheExplanationOnlyWhileTheOtherMethodShows)
{
    // Without the other method the explanation stays where it was built, under the keyboard.
    {
        // en_US has PayPal to offer, so it is the false handed to the screen that keeps the
        // explanation in place, not the region.
        auto view = openInItsScreen("en_US", false);
        ASSERT_TRUE(view);
        const double builtBottom = screenBottom(*view->infoLabel());
        ASSERT_TRUE(tapNumber(*view));
        ASSERT_TRUE(platform::Keyboard::shared().isVisible());
        settle();
        EXPECT_EQ(screenBottom(*view->infoLabel()), builtBottom) << "the other method is off";
        window->endEditing(true);
        settle();
    }

    auto view = openInItsScreen("en_US", true);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->payWithPayPalButton());
    const double builtBottom = screenBottom(*view->infoLabel());
    ASSERT_TRUE(tapNumber(*view));
    const auto& keyboard = platform::Keyboard::shared();
    ASSERT_TRUE(keyboard.isVisible());
    // Checked before the clock moves: the animation sets its end values at once, so the label is
    // already in place and the button's alpha is 0, while isHidden turns true only when the fade
    // is over.
    EXPECT_EQ(screenBottom(*view->infoLabel()), keyboard.frame().y()) << "just above the keyboard's edge";
    EXPECT_EQ(view->payWithPayPalButton()->alpha(), 0);
    EXPECT_FALSE(view->payWithPayPalButton()->isHidden()) << "hidden once the fade is over";
    settle();
    EXPECT_TRUE(view->payWithPayPalButton()->isHidden());
    EXPECT_TRUE(view->orLineBoundedLabel()->isHidden());

    // A tap on the view's empty middle closes the keyboard: the button and its caption come back.
    ASSERT_TRUE(tapAt({ 187, 350 }, view.get()));
    runPending();
    ASSERT_FALSE(keyboard.isVisible());
    // Read without settle(): the button has to be unhidden at the start of the fade back in, or
    // the fade would not be seen.
    EXPECT_FALSE(view->payWithPayPalButton()->isHidden());
    EXPECT_EQ(view->payWithPayPalButton()->alpha(), 1);
    EXPECT_EQ(view->orLineBoundedLabel()->alpha(), 1);
    EXPECT_EQ(screenBottom(*view->infoLabel()), builtBottom) << "back at the screen's bottom";
}

// The screen that took the card wipes it when it goes away.
TEST_F(RQAddCardViewTest, TheCardGoesWithTheView)
{
    auto view = makeView("en_US");
    std::weak_ptr<rider::RQCreditCardInputView> form = view->creditCardInputView();
    ASSERT_TRUE(tapNumber(*view));
    typeKeys("41111111111111110530737");
    ASSERT_FALSE(view->creditCardInputView()->cvv().empty());
    // A strong reference taken before the view goes keeps the form alive, so its fields can be
    // read afterwards and their being empty is the work of the wipe, not of the form's
    // destruction.
    auto keptForm = form.lock();
    // The window and the local pointer both hold the view, so both must let go before it can be
    // destroyed.
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(keptForm->number().empty());
    EXPECT_TRUE(keptForm->cvv().empty());
    EXPECT_EQ(keptForm->numberTextField()->text(), "");
}

TEST_F(RQAddCardViewTest, SnapshotsOfTheAddCardView)
{
    struct {
        bool alipayEverywhere;
        const char* name;
    } cases[] = { { false, "add_card_view.png" }, { true, "add_card_view_alipay.png" } };
    for (const auto& c : cases) {
        rider::RQDeveloperRider::sharedInstance()->setEnableAlipayEverywhere(c.alipayEverywhere);
        auto view = makeView("en_US");
        view->setBackgroundColor(platform::Color::rgb(0.95, 0.95, 0.96));
        view->setShowsOtherPaymentMethod(true);
        // Clock and layout are brought up to date first, so the picture shows the view at rest
        // rather than halfway through a change.
        clock().advance(1s);
        view->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*view), snapshotsBeside(__FILE__), c.name);
        view->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
