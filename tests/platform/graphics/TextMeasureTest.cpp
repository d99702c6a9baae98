#include "platform/graphics/TextMeasure.h"

#include "platform/graphics/TextLayout.h"
#include "support/PlatformTest.h"

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

class TextMeasureTest : public tavo::test::PlatformTest {};

struct MeasureCase {
    std::string text;
    Font font;
};

const std::vector<MeasureCase>& measureCases()
{
    static const std::vector<MeasureCase> cases {
        { "Surge pricing", Font::system(15) },
        { "Surge pricing", Font::boldSystem(15) },
        { "Surge pricing", Font::italicSystem(22.5) },
        { "Fare x1.8 \u2014 \u00e9t\u00e9 \u05e9\u05dc\u05d5\u05dd", Font("DejaVu Serif", 13) },
        // A family that is not installed measures in the system family, as on the main thread.
        { "Pickup", Font("No Such Family", 16, FontWeight::Semibold) },
        // Bytes that are no UTF-8 are mended the same way.
        { std::string("bad \xff\xfe bytes"), Font::system(16) },
        { "", Font::system(16) },
    };
    return cases;
}

TEST_F(TextMeasureTest, WorkersMeasureTextAndFontsExactlyAsTheMainThreadDoes)
{
    struct Measured {
        double width { 0 };
        FontMeasures font;
    };
    // Two workers at once.
    std::vector<std::vector<Measured>> byWorker(2);
    std::vector<std::thread> workers;
    for (auto& measured : byWorker) {
        workers.emplace_back([&measured] {
            for (const auto& c : measureCases())
                measured.push_back({ measureTextWidth(c.text, c.font), measureFont(c.font) });
        });
    }
    for (auto& worker : workers)
        worker.join();

    for (const auto& measured : byWorker) {
        ASSERT_EQ(measured.size(), measureCases().size());
        for (std::size_t i = 0; i < measured.size(); ++i) {
            const auto& c = measureCases()[i];
            SCOPED_TRACE(c.text + " in " + c.font.description());
            EXPECT_EQ(measured[i].width, TextLayout::measure(c.text, c.font).width);
            EXPECT_EQ(measured[i].font.ascender, c.font.ascender());
            EXPECT_EQ(measured[i].font.descender, c.font.descender());
            EXPECT_EQ(measured[i].font.lineHeight(), c.font.lineHeight());
            EXPECT_EQ(measured[i].font.capHeight, c.font.capHeight());
            EXPECT_EQ(measured[i].font.xHeight, c.font.xHeight());
        }
    }
    EXPECT_GT(byWorker[0][1].width, byWorker[0][0].width) << "the bold face is wider";
}

// How many times font files are mapped into the process.
int fontFileMappings()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with(".ttf") || line.ends_with(".otf") || line.ends_with(".ttc"))
            ++count;
    }
    return count;
}

// Workers come and go (a queue's idle worker ends); each new one must not load the fonts again.
TEST_F(TextMeasureTest, WorkersComingAndGoingLoadEachFontOnce)
{
    auto measureOnANewWorker = [] {
        std::thread([] {
            for (const auto& c : measureCases())
                static_cast<void>(measureTextWidth(c.text, c.font) + measureFont(c.font).ascender);
        }).join();
    };
    measureOnANewWorker();
    const int loaded = fontFileMappings();
    ASSERT_GT(loaded, 0);
    for (int worker = 0; worker < 4; ++worker)
        measureOnANewWorker();
    EXPECT_EQ(fontFileMappings(), loaded);
}

} // namespace
} // namespace platform
