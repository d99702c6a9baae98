/*
 * Puts a 375 by 40 tagline strip in a window and checks its label texts, colours, frames and touch
 * handling. Each test parses JSON into a model and hands it to the strip with setTagline. The
 * results are read back through the title and detail labels of the strip's control. Touches are
 * sent to the window, and the recorder set as delegate counts the selections that come out.
 */
#include "rider/Request/RQVehicleTaglineView.h"

#include "ProductPickerTestSupport.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Request/RQVehicleTaglineControl.h"
#include "rider/Request/RQVehicleTaglineViewModel.h"
#include "rider/UI/RQArrowLayer.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQVehicleTaglineView;

class TaglineRecorder : public rider::RQVehicleTaglineViewDelegate {
public:
    int selections { 0 };
    void vehicleTaglineViewDidSelectControl(RQVehicleTaglineView&, rider::RQVehicleTaglineControl&) override { ++selections; }
};

class RQVehicleTaglineViewTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        strip = RQVehicleTaglineView::create({ 0, 400, 375, 40 });
        strip->setDelegate(recorder);
        window->addSubview(strip);
    }
    void TearDown() override
    {
        strip.reset();
        ProductPickerTest::TearDown();
    }
    static std::shared_ptr<rider::RQVehicleViewTagline> tagline(const std::string& json)
    {
        auto model = std::make_shared<rider::RQVehicleViewTagline>();
        const auto parsed = platform::Json::parse(json);
        // The model gets a pointer to a local, so the parsed JSON is only there until this helper
        // returns.
        model->updateWithPingResponse(&parsed);
        return model;
    }
    const platform::Label& title() const { return *strip->taglineControl()->titleLabel(); }
    const platform::Label& detail() const { return *strip->taglineControl()->detailLabel(); }

    std::shared_ptr<RQVehicleTaglineView> strip;
    std::shared_ptr<TaglineRecorder> recorder = std::make_shared<TaglineRecorder>();
};

TEST_F(RQVehicleTaglineViewTest, TheTitleIsUpperCasedWithItsMarkedWordsInTheAccentColour)
{
    strip->setTagline(tagline(R"({"title": "ride **free** today", "detail": "2 left"})"));
    ASSERT_TRUE(title().attributedText());
    const auto& text = *title().attributedText();
    EXPECT_EQ(text.string(), "RIDE FREE TODAY");
    // Offsets count in the shown text, after the asterisks are gone: RIDE starts at 0, FREE at 5
    // and TODAY at 10, while "free" starts at 7 in the JSON.
    EXPECT_EQ(text.attributesAt(0)->color, rider::RQColor::tavoBlack60());
    EXPECT_EQ(text.attributesAt(5)->color, rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(text.attributesAt(10)->color, rider::RQColor::tavoBlack60());
    EXPECT_EQ(detail().text(), "2 LEFT");
}

TEST_F(RQVehicleTaglineViewTest, TheLabelsFollowTheTaglinesChanges)
{
    auto model = tagline(R"({"title": "Quiet cars"})");
    strip->setTagline(model);
    EXPECT_EQ(detail().text(), "") << "no detail leaves the right label empty";
    // The model changes after it was handed over and setTagline is not called again, so the strip
    // has to notice the change itself.
    model->setTitle("Calm cars");
    model->setDetail("new");
    EXPECT_EQ(title().text(), "CALM CARS");
    EXPECT_EQ(detail().text(), "NEW");
}

TEST_F(RQVehicleTaglineViewTest, TheTitleTakesTwoThirdsAndTheDetailTheRest)
{
    strip->setTagline(tagline(R"({"title": "A very long promotional title that will never fit the strip", "detail": "x"})"));
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(title().frame().origin.x, 10);
    // Two thirds of 375 is 250, less 30 gives 220, so the title spans 10 to 230. The detail is 125
    // - 20 = 105 wide and ends at 365, so it starts at 260.
    EXPECT_DOUBLE_EQ(title().frame().size.width, 375 * 2.0 / 3.0 - 30);
    EXPECT_DOUBLE_EQ(detail().frame().maxX(), 375 - 10);
    EXPECT_DOUBLE_EQ(detail().frame().size.width, 375 / 3.0 - 20);
    EXPECT_EQ(title().minimumScaleFactor(), 0.8);
    EXPECT_EQ(title().lineBreakMode(), platform::LineBreakMode::TruncateTail);
    EXPECT_EQ(strip->intrinsicContentSize().height, 40);
}

TEST_F(RQVehicleTaglineViewTest, ATapIsReportedAndAPressShowsTheHighlightedColours)
{
    strip->setTagline(tagline(R"({"title": "Tap me"})"));
    window->layoutIfNeeded();
    auto control = platform::Accessibility::findByIdentifier(*window, "vehicle tagline");
    ASSERT_TRUE(control);
    // Window coordinates: the strip covers 400 to 440 vertically, so 420 is its middle. The layout
    // pass above has to come first to give the control its frame.
    window->sendTouch(0, platform::TouchPhase::Began, { 100, 420 });
    EXPECT_TRUE(strip->taglineControl()->backgroundLayer()->isHighlighted());
    window->sendTouch(0, platform::TouchPhase::Ended, { 100, 420 });
    EXPECT_FALSE(strip->taglineControl()->backgroundLayer()->isHighlighted());
    EXPECT_EQ(recorder->selections, 1);
}

} // namespace
} // namespace tavo::test
