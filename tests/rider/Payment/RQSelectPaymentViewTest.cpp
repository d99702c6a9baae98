// The wallet-or-card choice view and the Paytm link notice: the two looks of the choice (the
// agreement notice and white texts in the dark one, the fixed notice and dark texts in the light
// one, the terms link under the notice in both),
// the taps its delegate hears, the wallet button switched off, and the notice that takes the
// height of its four rows from a zero frame.

#include "rider/Payment/RQSelectPaymentView.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQSetupPaytmAlertView.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "support/PlatformTest.h"
#include "support/ViewTexts.h"
#include "support/Taps.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQSelectPaymentView;

// Drives the wallet-or-card view and the link notice inside a real window and checks them from
// outside: by accessibility identifier, frame, label text and what the delegate hears. The fixture
// builds the window and the view and lays them out, so frames can be read at once. Taps go through
// the window to the buttons, and recorders turn the delegate's calls into words that a test
// compares in order. The link notice has no use for the fixture's builder and sets up its own
// window and constraints.
class SelectPaymentRecorder final : public rider::RQSelectPaymentViewDelegate {
public:
    std::vector<std::string> heard;
    void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) override { heard.push_back("wallet"); }
    void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) override { heard.push_back("card"); }
    void selectPaymentViewDidPressTermsButton(RQSelectPaymentView&) override { heard.push_back("terms"); }
};

// An owner that answers only the two required taps.
class RequiredOnlyRecorder final : public rider::RQSelectPaymentViewDelegate {
public:
    std::vector<std::string> heard;
    void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) override { heard.push_back("wallet"); }
    void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) override { heard.push_back("card"); }
};

class SelectPaymentViewTest : public PlatformTest {
protected:
    // Each call replaces the fixture's window, so a test looping over appearances starts every
    // pass with a fresh one. The panel starts at 65 and is 602 high, ending at 667, the window's
    // bottom edge. The layout pass at the end is needed before a caller reads frames or works out
    // a touch point.
    std::shared_ptr<RQSelectPaymentView> show(int appearance)
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto choice = RQSelectPaymentView::create(appearance, { 0, 65, 375, 602 });
        window->addSubview(choice);
        window->layoutIfNeeded();
        return choice;
    }
    // A finger down and up at the view's centre, through the window's hit-testing.
    void tapOn(const platform::View& view)
    {
        // A failed assertion here leaves only this helper, not the test that called it; the test
        // goes on, marked as failed.
        ASSERT_TRUE(tap(view));
        runPending();
    }
    // Searches depth first, a view before its children, and returns the first label whose text
    // matches exactly, or null when none does. It calls shared_from_this on the root, so the root
    // must already be owned by a shared pointer.
    static std::shared_ptr<platform::Label> labelWithText(platform::View& root, const std::string& text)
    {
        if (auto label = std::dynamic_pointer_cast<platform::Label>(root.shared_from_this());
            label && label->text() == text)
            return label;
        for (const auto& child : root.subviews()) {
            if (auto found = labelWithText(*child, text))
                return found;
        }
        return nullptr;
    }

    // Held by the fixture so that the window outlives the helper that made it and stays up for the
    // taps and hit tests that follow.
    std::shared_ptr<platform::Window> window;
};

TEST_F(SelectPaymentViewTest, EachAppearanceHasItsTextsLogoAndNotice)
{
    const std::string fixedNotice = "This payment method will only be charged when you request an Tavo.";
    struct Case {
        int appearance;
        std::string notice;
        platform::Color textColour;
        const char* logo;
        platform::Color background;
    };
    // Appearances 1 and 2 share notice, text colour and logo and differ in background alone: white
    // for 1, clear for 2.
    const Case cases[] = {
        { 0, rider::localized("tos_agreement_message"), rider::RQColor::whiteColor(),
            "paytm_logo_white.png", platform::Color::clear() },
        { 1, fixedNotice, rider::RQColor::blackColor(), "paytm_logo.png",
            rider::RQColor::whiteColor() },
        { 2, fixedNotice, rider::RQColor::blackColor(), "paytm_logo.png", platform::Color::clear() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance);
        auto choice = show(c.appearance);
        // The cast gives null both when nothing has this identifier and when the view found is not
        // a label, so one assertion covers both before the text is read.
        auto notice = std::dynamic_pointer_cast<platform::Label>(
            platform::Accessibility::findOnScreen("selectPayment.notice"));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), c.notice);
        auto instructions = labelWithText(*choice, rider::localized("wallet_instructions"));
        ASSERT_TRUE(instructions);
        EXPECT_EQ(instructions->textColor(), c.textColour);
        auto logo = std::dynamic_pointer_cast<platform::ImageView>(
            platform::Accessibility::findOnScreen("selectPayment.logo"));
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->image(), platform::Image::named(c.logo));
        EXPECT_EQ(choice->backgroundColor(), c.background);
        // The notice sits 20 points above the panel's bottom, the terms link in those 20 points,
        // whole inside the panel, where a finger reaches it.
        EXPECT_DOUBLE_EQ(notice->frame().maxY(), choice->bounds().height() - 20);
        // With a panel 602 high the notice ends at 582, which leaves the link the strip from 582
        // to 602.
        auto terms = platform::Accessibility::findOnScreen("selectPayment.terms");
        ASSERT_TRUE(terms);
        EXPECT_EQ(terms, choice->termsButton());
        EXPECT_DOUBLE_EQ(terms->frame().minY(), notice->frame().maxY());
        EXPECT_LE(terms->frame().maxY(), choice->bounds().height());
        EXPECT_NEAR(terms->frame().midX(), notice->frame().midX(), 0.5);
        // Converting to a null view gives window coordinates, which the window's hit test expects.
        // The hit must be the link itself, so a view lying over its centre fails the check even
        // when the frames are right.
        const auto centre = terms->convertPoint(terms->bounds().center(), nullptr);
        EXPECT_EQ(window->hitTest(centre, nullptr), terms);
    }
}

TEST_F(SelectPaymentViewTest, TheButtonsAreLaidOutUnderTheirTexts)
{
    auto choice = show(1);
    const auto& wallet = *choice->walletButton();
    const auto& card = *choice->linkCardButton();
    EXPECT_EQ(wallet.currentTitle(), rider::localizedCapitals("add_wallet"));
    EXPECT_DOUBLE_EQ(wallet.frame().minX(), 15);
    // Margins of 15 on both sides leave 345 of the 375 points.
    EXPECT_DOUBLE_EQ(wallet.frame().width(), 375 - 30);
    EXPECT_DOUBLE_EQ(wallet.frame().height(), rider::RQButton::height());
    EXPECT_EQ(card.currentTitle(), rider::localizedCapitals("add_international_card"));
    EXPECT_DOUBLE_EQ(card.frame().minX(), 45);
    EXPECT_DOUBLE_EQ(card.frame().height(), 30);
    EXPECT_GT(card.frame().minY(), wallet.frame().maxY());
}

TEST_F(SelectPaymentViewTest, TheDelegateHearsTheTapsItAnswers)
{
    // Declared outside the loop because the steps after it go on with the last pass's view,
    // appearance 0, and its recorder.
    std::shared_ptr<RQSelectPaymentView> choice;
    std::shared_ptr<SelectPaymentRecorder> recorder;
    for (const int appearance : { 1, 0 }) {
        SCOPED_TRACE(appearance);
        choice = show(appearance);
        // A new recorder for each pass keeps the first pass's taps out of the second's list.
        recorder = std::make_shared<SelectPaymentRecorder>();
        choice->setDelegate(recorder);
        for (const auto& button : { choice->walletButton(), choice->linkCardButton(), choice->termsButton() })
            tapOn(*button);
        EXPECT_EQ(recorder->heard, (std::vector<std::string> { "wallet", "card", "terms" }));
    }

    // This recorder does not override the terms call, so the tap ends in the delegate's default
    // and must leave the list empty.
    auto requiredOnly = std::make_shared<RequiredOnlyRecorder>();
    choice->setDelegate(requiredOnly);
    tapOn(*choice->termsButton());
    EXPECT_TRUE(requiredOnly->heard.empty());

    // With no delegate set, a tap must do nothing. The earlier recorder still holds its three
    // words from the loop, so a fourth would show that it was still being called.
    choice->setDelegate({});
    tapOn(*choice->walletButton());
    EXPECT_EQ(recorder->heard.size(), 3u);
}

TEST_F(SelectPaymentViewTest, ASwitchedOffWalletButtonIgnoresTaps)
{
    auto choice = show(1);
    // Before any value is given the getter says false while the button itself is enabled, so the
    // getter can't be read as the button's state until the setter has run.
    EXPECT_FALSE(choice->addWalletButtonEnabled()) << "no value given yet";
    EXPECT_TRUE(choice->walletButton()->isEnabled());
    auto recorder = std::make_shared<SelectPaymentRecorder>();
    choice->setDelegate(recorder);
    choice->setAddWalletButtonEnabled(false);
    EXPECT_FALSE(choice->addWalletButtonEnabled());
    const auto& button = *choice->walletButton();
    const auto point = button.convertPoint(button.bounds().center(), nullptr);
    // Raw touches are sent because tapOn asserts that the tap succeeded, while here the point is
    // that the button does not react.
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Began, point);
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Ended, point);
    runPending();
    EXPECT_TRUE(recorder->heard.empty());
    // The same touches at the same point are heard once the button is on, which shows that the
    // silence before came from the switch and not from a missed target. Exactly one word also
    // means the earlier tap was not kept for later.
    choice->setAddWalletButtonEnabled(true);
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Began, point);
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Ended, point);
    runPending();
    EXPECT_EQ(recorder->heard, (std::vector<std::string> { "wallet" }));
}

TEST_F(SelectPaymentViewTest, TheLinkNoticeTakesTheHeightOfItsFourRowsFromAZeroFrame)
{
    window = platform::Window::create(platform::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto notice = rider::RQSetupPaytmAlertView::create("+91 98765 43210", {});
    // Otherwise the zero frame would itself become constraints and conflict with the pins below.
    notice->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(notice);
    // Left, right and top are pinned but neither bottom nor height, so the height can come only
    // from the notice's own content.
    platform::LayoutConstraint::activate({ rider::pin(notice, window, platform::LayoutAttribute::Left, 40),
        rider::pin(notice, window, platform::LayoutAttribute::Right, -40),
        rider::pin(notice, window, platform::LayoutAttribute::Top, 100) });
    window->layoutIfNeeded();

    EXPECT_EQ(notice->numberLabel()->text(), "+91 98765 43210");
    double rows = 0;
    // Every direct subview counts as a row, so adding one that is not a row changes the sum and
    // breaks the height check below.
    for (const auto& row : notice->subviews())
        rows += row->frame().height();
    // Without this, rows collapsed to nothing would still pass the next check with a height of 40.
    EXPECT_GT(rows, 0);
    // The gaps add 40 to the rows: rows totalling 120 would make the notice 160 high.
    EXPECT_DOUBLE_EQ(notice->frame().height(), rows + 20 + 10 + 10);
    EXPECT_DOUBLE_EQ(notice->numberLabel()->frame().width(), 375 - 80);
    const auto texts = labelTexts(*notice);
    EXPECT_NE(std::find(texts.begin(), texts.end(), rider::localized("wallet_link_notice", { "PayTM" })),
        texts.end());
}

} // namespace
} // namespace tavo::test
