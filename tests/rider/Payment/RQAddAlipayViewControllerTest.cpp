// The Alipay form: one row while the account id may be a mainland-China mobile number, the phone
// row with its country otherwise, submit only with the shown fields filled (also after return on
// the last row), the parameters handed over, and the terms notice.

#include "rider/Payment/RQAddAlipayViewController.h"

#include "AmexScreensFixture.h"
#include "CountryPickerTestSupport.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "support/Snapshots.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAddAlipayViewController;

// Keeps every submission whole and in order, so a test can check both that exactly one arrived and
// what it carried.
class AlipayFormRecorder final : public rider::RQAddAlipayViewControllerDelegate {
public:
    std::vector<platform::Json> submitted;
    int cancels { 0 };
    void addAlipayViewControllerDidCancel(RQAddAlipayViewController&) override { ++cancels; }
    void addAlipayViewControllerDidSubmitWithParameters(RQAddAlipayViewController&, const platform::Json& parameters) override
    {
        submitted.push_back(parameters);
    }
};

class RQAddAlipayViewControllerTest : public AmexScreensFixture {
protected:
    void SetUp() override
    {
        AmexScreensFixture::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        showForm();
    }
    // A new form, presented in its navigation stack.
    void showForm()
    {
        // Replaces `form`, so a reference taken from the former one must not be used afterwards.
        // The recorder is kept, and what several forms submit within one test adds up in it.
        form = RQAddAlipayViewController::create();
        form->setDelegate(recorder);
        auto container = rider::RQNavigationController::create(form, rider::RQNavigationController::kBackgroundNone);
        container->setNavigationBarHidden(true);
        present(container);
    }
    void TearDown() override
    {
        // The locale override is static, not part of the fixture, so it is cleared here to keep it
        // from reaching the next test.
        platform::Locale::setCurrentForTesting(std::nullopt);
        AmexScreensFixture::TearDown();
    }
    // Types `text` key by key into the focused field.
    void type(const std::string& text)
    {
        // Single keys let the form react between characters, such as by adding the phone row. A
        // failed ASSERT leaves only this helper: the calling test goes on, with the rest of the
        // text untyped.
        for (char c : text)
            ASSERT_TRUE(window->insertText(std::string(1, c))) << "no field took \"" << c << "\"";
        settle();
    }
    void erase(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            window->deleteBackward();
        settle();
    }
    // Whether `image` shows the flag of `iso2`, pixel by pixel.
    static bool showsFlag(const std::shared_ptr<const platform::Image>& image, const std::string& iso2)
    {
        const auto flag = rider::RQCountryInfo::flagForISO2(iso2);
        // Sizes are compared first because the loops below take their bounds from the flag and
        // read the same positions in `image`. A missing image or flag gives false.
        if (!image || !flag || image->pixelWidth() != flag->pixelWidth() || image->pixelHeight() != flag->pixelHeight())
            return false;
        // Both loops step by two, so about a quarter of the pixels are compared, and the first
        // difference ends the search.
        for (int y = 0; y < flag->pixelHeight(); y += 2) {
            for (int x = 0; x < flag->pixelWidth(); x += 2) {
                if (!(image->pixelColor(x, y) == flag->pixelColor(x, y)))
                    return false;
            }
        }
        return true;
    }
    std::size_t rows() const { return form->inputTableView()->inputs().size(); }
    bool submitEnabled() const { return form->titleBar()->rightButton()->isEnabled(); }
    void submit() { tapView(*form->titleBar()->rightButton()); }

    std::shared_ptr<AlipayFormRecorder> recorder = std::make_shared<AlipayFormRecorder>();
    std::shared_ptr<RQAddAlipayViewController> form;
};

TEST_F(RQAddAlipayViewControllerTest, AnAccountIdMayBeAChineseMobileNumberWhenEmptyOrDigitsBeginningWithOne)
{
    // The rule is digits only with a 1 in front; length plays no part, so "1" passes as well as
    // the full number. Empty passes too, "+8613800138000" fails on its plus sign and "1 380" on
    // its space.
    const std::pair<const char*, bool> cases[] = {
        { "", true },
        { "13800138000", true },
        { "1", true },
        { "23800138000", false },
        { "1380013800a", false },
        { "+8613800138000", false },
        { "ann@example.com", false },
        { "1 380", false },
    };
    for (const auto& [id, couldBe] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RQAddAlipayViewController::accountIDCouldBeChinesePhoneNumber(id), couldBe);
    }
}

TEST_F(RQAddAlipayViewControllerTest, AChineseMobileNumberIsTheOneRowAndIsSentAsBothKeys)
{
    EXPECT_EQ(rows(), 1u);
    // An empty id passes the mobile number rule, but that only settles which rows show; submit
    // still needs text in the row.
    EXPECT_FALSE(submitEnabled());
    type("13800138000");
    EXPECT_EQ(rows(), 1u);
    ASSERT_TRUE(submitEnabled());
    submit();
    ASSERT_EQ(recorder->submitted.size(), 1u);
    EXPECT_EQ(recorder->submitted[0], (platform::Json { { "alipay_id", "13800138000" }, { "alipay_mobile", "13800138000" } }));
}

TEST_F(RQAddAlipayViewControllerTest, AnEmailShowsThePhoneRowAndSubmitWaitsForTheNumber)
{
    type("ann@example.com");
    EXPECT_EQ(rows(), 2u);
    EXPECT_FALSE(form->accountIDCouldBeChinesePhoneNumber());
    EXPECT_FALSE(submitEnabled());
    // Kept for the end of the test, where the phone row is gone and the notice must sit higher.
    const double disclaimerTopWithTwoRows = form->disclaimerLabel()->frame().minY();

    // Return on the last row does not enable submit while the phone row is empty.
    window->insertText("\n");
    settle();
    EXPECT_FALSE(submitEnabled());
    EXPECT_FALSE(tavo::test::tap(*form->titleBar()->rightButton())) << "a disabled SUBMIT takes no tap";
    settle();
    EXPECT_TRUE(recorder->submitted.empty());

    // Index 0 is the account id and 1 the phone row. Keys go to the focused row, so each change of
    // row needs this call before typing or erasing.
    ASSERT_TRUE(form->inputTableView()->becomeFirstResponderWithIndex(1));
    type("4155550100");
    // Ten digits without a plus sign leave the country at the locale's.
    EXPECT_EQ(form->phoneInput()->mobileCountryIso2(), "US");
    ASSERT_TRUE(submitEnabled());
    submit();
    ASSERT_EQ(recorder->submitted.size(), 1u);
    EXPECT_EQ(recorder->submitted[0], (platform::Json { { "alipay_id", "ann@example.com" }, { "alipay_mobile", "4155550100" } }));

    // Back to an empty id: one row again, the notice moved up by the phone row.
    ASSERT_TRUE(form->inputTableView()->becomeFirstResponderWithIndex(0));
    erase(std::string("ann@example.com").size());
    EXPECT_EQ(rows(), 1u);
    EXPECT_LT(form->disclaimerLabel()->frame().minY(), disclaimerTopWithTwoRows);
    // The id is now the only row, and it is empty; the phone number typed before does not count.
    EXPECT_FALSE(submitEnabled());
}

TEST_F(RQAddAlipayViewControllerTest, ANumberOfAnotherCountrySwitchesTheRowsCountryAndFlag)
{
    type("ann@example.com");
    ASSERT_TRUE(showsFlag(form->phoneInput()->accessoryImage(), "US"));
    ASSERT_TRUE(form->inputTableView()->becomeFirstResponderWithIndex(1));
    // The plus sign makes the start a country code: 44 selects GB and is cut off, so of
    // +442079460018 the ten digits 2079460018 are sent.
    type("+442079460018");
    EXPECT_EQ(form->phoneInput()->mobileCountryIso2(), "GB");
    clock().advance(std::chrono::seconds(1));
    settle();
    EXPECT_TRUE(showsFlag(form->phoneInput()->accessoryImage(), "GB"));
    submit();
    ASSERT_EQ(recorder->submitted.size(), 1u);
    EXPECT_EQ(recorder->submitted[0]["alipay_mobile"], "2079460018");
}

TEST_F(RQAddAlipayViewControllerTest, ChoosingACountryEmptiesThePhoneRow)
{
    type("ann@example.com");
    ASSERT_TRUE(form->inputTableView()->becomeFirstResponderWithIndex(1));
    type("4155550100");
    // Enabled before the choice, so the disabled submit at the end comes from the emptied row.
    ASSERT_TRUE(submitEnabled());
    // The flag beside the phone row opens the country picker.
    ASSERT_TRUE(tap(rider::localized("select_country")));
    settle();
    auto picker = std::dynamic_pointer_cast<rider::RQCountryListViewController>(form->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tapCountry(*picker, "FR"));
    settle();
    EXPECT_FALSE(form->presentedViewController());
    EXPECT_EQ(form->phoneInput()->mobileCountryIso2(), "FR");
    EXPECT_EQ(form->phoneInput()->valueText(), "");
    EXPECT_TRUE(showsFlag(form->phoneInput()->accessoryImage(), "FR"));
    EXPECT_FALSE(submitEnabled());
}

TEST_F(RQAddAlipayViewControllerTest, CancelIsTheDelegates)
{
    tapView(*form->titleBar()->leftButton());
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_TRUE(recorder->submitted.empty());
}

TEST_F(RQAddAlipayViewControllerTest, TheNoticeUnderlinesTheMarkedPartOnly)
{
    const auto& text = form->disclaimerLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "By linking your account you agree to the Alipay terms of service.");
    // The word starts at index 41 of 65 characters. Together with the first and last character
    // this samples one place before, inside and after the underline, not its exact ends.
    const auto marked = text->string().find("Alipay");
    EXPECT_FALSE(text->attributesAt(0)->underline);
    EXPECT_TRUE(text->attributesAt(marked)->underline);
    EXPECT_FALSE(text->attributesAt(text->string().size() - 1)->underline);
}

TEST_F(RQAddAlipayViewControllerTest, LooksRight)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        showForm();
        type("13800138000");
        expectWindowLooksLike("alipay_form_one_row");
        // Clears all 11 digits, so the address starts in an empty field rather than behind the
        // number.
        erase(11);
        type("ann@example.com");
        ASSERT_TRUE(form->inputTableView()->becomeFirstResponderWithIndex(1));
        type("4155550100");
        expectWindowLooksLike("alipay_form_two_rows");
    }
}

} // namespace
} // namespace tavo::test
