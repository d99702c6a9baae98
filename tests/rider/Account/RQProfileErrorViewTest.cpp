// The error banner: its height and caption follow the number of messages, at most two rows show,
// and a disabled header keeps its picture and tells nobody.

#include "rider/Account/RQProfileErrorView.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "support/PlatformTest.h"
#include "support/Taps.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQProfileErrorView;

class ProfileErrorViewTest : public PlatformTest { };

TEST_F(ProfileErrorViewTest, CaptionAndRowsFollowTheMessages)
{
    // One banner is built per case, so a row ties its whole outcome to the messages passed to
    // create.
    struct Case {
        std::vector<std::string> messages;
        double height;
        const char* caption;
        std::vector<std::string> rows;
    };
    // The heights follow 40 for the header plus 40 for each row shown: no messages give 40, one
    // gives 80, two give 120. The last case passes three messages and expects the outcome of two,
    // which pins the cap on the height, the caption and the rows together.
    const Case cases[] = {
        { {}, 40, "error", {} },
        { { "Bad e-mail." }, 80, "error_one", { "Bad e-mail." } },
        { { "Bad e-mail.", "Bad number." }, 120, "error_two", { "Bad e-mail.", "Bad number." } },
        { { "Bad e-mail.", "Bad number.", "Short password." }, 120, "error_two", { "Bad e-mail.", "Bad number." } },
    };
    auto window = platform::Window::create(platform::Rect { 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto banner = RQProfileErrorView::create(c.messages);
        window->addSubview(banner);
        // The banner is created without a frame, so its size is read only after this layout pass.
        window->layoutIfNeeded();
        EXPECT_EQ(banner->frame().size.height, c.height);
        EXPECT_EQ(banner->frame().size.width, 375 - 22);
        // The table holds localization keys. The expected text is looked up and upper-cased by the
        // current locale, as the header shows it, so the check does not depend on one language.
        EXPECT_EQ(read(*banner->headerButton()), platform::Locale::current().uppercaseString(rider::localized(c.caption)));
        std::vector<std::string> rows;
        for (const auto& label : banner->rowLabels())
            rows.push_back(read(*label));
        EXPECT_EQ(rows, c.rows);
        // Taken out so that the next case lays out its banner in a window without this one.
        banner->removeFromSuperview();
    }
}

TEST_F(ProfileErrorViewTest, TheHeaderTellsTheDelegateOnlyWhileEnabled)
{
    struct Counter final : rider::RQProfileErrorViewDelegate {
        void profileErrorViewDidTapHeaderButton(RQProfileErrorView&) override { ++taps; }
        int taps { 0 };
    };
    auto counter = std::make_shared<Counter>();
    auto window = platform::Window::create(platform::Rect { 0, 0, 375, 667 });
    window->makeKeyAndVisible();
    auto banner = RQProfileErrorView::create({ "Bad e-mail." });
    banner->setDelegate(counter);
    window->addSubview(banner);
    window->layoutIfNeeded();
    // An assertion, because the counts below mean something only if this first tap reached the
    // enabled button.
    ASSERT_TRUE(tap(*banner->headerButton()));
    EXPECT_EQ(counter->taps, 1);
    banner->setHeaderButtonEnabled(false);
    EXPECT_FALSE(banner->isHeaderButtonEnabled());
    EXPECT_FALSE(tap(*banner->headerButton()));
    // The count stays at 1 from the first tap, so the disabled header neither takes the tap nor
    // calls the delegate.
    EXPECT_EQ(counter->taps, 1);
    EXPECT_FALSE(banner->headerButton()->adjustsImageWhenDisabled()) << "the picture stays undimmed";
}

} // namespace
} // namespace tavo::test
