/*
 * Parses feedback choices from JSON and checks the values they end up with along with the number
 * of type validation reports. A missing or null key takes its fallback silently, while a value of
 * the wrong kind takes the same fallback and adds a report.
 */
#include "rider/Models/Trip/RQFeedbackType.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQImage.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFeedbackType;

class RQFeedbackTypeTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        recordTypeValidationReports(reports);
    }

    // Handed to the recorder in SetUp and shared by all cases of a test.
    std::vector<std::string> reports;
};

TEST_F(RQFeedbackTypeTest, ReadsEachKeyOrItsFallback)
{
    // An empty picture list reads as no list at all, so "no pictures" expects nullopt rather than
    // 0. "wrong types" has three bad fields and so three reports. In the last row the string "u"
    // is reported and skipped, which leaves one picture.
    const struct {
        const char* name;
        Json choice;
        std::optional<std::int64_t> identifier;
        std::string description;
        std::optional<std::size_t> images;
        std::size_t reports;
    } cases[] = {
        { "complete",
            Json::parse(R"({"id":2,"description":"Driving","images":[{"width":64,"height":64,"url":"https://x/d.png"}]})"),
            2, "Driving", 1, 0 },
        { "empty", Json::object(), std::nullopt, "", std::nullopt, 0 },
        { "nulls", Json::parse(R"({"id":null,"description":null,"images":null})"), std::nullopt, "", std::nullopt, 0 },
        { "no pictures", Json::parse(R"({"id":3,"description":"Car","images":[]})"), 3, "Car", std::nullopt, 0 },
        { "wrong types", Json::parse(R"({"id":"3","description":7,"images":{"url":"u"}})"), std::nullopt, "",
            std::nullopt, 3 },
        { "a picture that is no dictionary is left out",
            Json::parse(R"({"id":4,"description":"Pickup","images":["u",{"url":"https://x/p.png"}]})"), 4, "Pickup",
            1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the reports of earlier rows would add to the count of this one.
        reports.clear();
        RQFeedbackType choice;
        choice.updateWithPingResponse(&c.choice);
        EXPECT_EQ(choice.identifier(), c.identifier);
        EXPECT_EQ(choice.feedbackDescription(), c.description);
        EXPECT_EQ(choice.images() ? std::optional(choice.images()->size()) : std::nullopt, c.images);
        EXPECT_EQ(reports.size(), c.reports);
    }
}

} // namespace
} // namespace tavo::test
