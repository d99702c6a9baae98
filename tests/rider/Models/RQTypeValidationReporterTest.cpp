/*
 * Checks how reports of mistyped values are logged, uploaded and counted. The fixture gives the
 * shared reporter a fake credentials source and an uploader that records its calls. A report needs
 * a signed-in person with a token; its message is then logged and uploaded the first time and
 * merely counted after that. A report that finds no token leaves no trace, so the same message can
 * still go out later. Reports from another thread wait for the main queue.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Networking/RQLogs.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

struct Upload {
    std::string description;
    std::string personUUID;
    std::string token;
    // Compares the three fields, which lets tests check whole upload lists at once.
    bool operator==(const Upload&) const = default;
};

// The signed-in person and the log upload, faked and recorded.
class RQTypeValidationReporterTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Reads the member at the time of the call, so a test changes who is signed in by
        // assigning m_credentials.
        reporter().setCredentialsSource([this] { return m_credentials; });
        reporter().setLogUploader(
            [this](const std::string& description, const std::string& uuid, const std::string& token) {
                m_uploads.push_back({ description, uuid, token });
            });
    }

    // Asks for the shared instance anew on each call, since some tests destroy or reset it and a
    // kept reference would dangle.
    static RQTypeValidationReporter& reporter() { return RQTypeValidationReporter::shared(); }
    static std::size_t logCount(const std::string& line)
    {
        std::size_t count = 0;
        std::string logs = RQLogs::logs();
        // Searching on from one character past the last hit finds further copies, so a message
        // logged twice gives 2.
        for (auto at = logs.find(line); at != std::string::npos; at = logs.find(line, at + 1))
            ++count;
        return count;
    }

    std::optional<RQTypeValidationReporter::Credentials> m_credentials {
        RQTypeValidationReporter::Credentials { "uuid-1", "token-1" }
    };
    std::vector<Upload> m_uploads;
};

constexpr const char* kMessage
    = "TYPE VALIDATION ERROR: RQRider returned NSString instead of NSNumber for key status";

TEST_F(RQTypeValidationReporterTest, SignedInReportIsLoggedAndUploadedWithThePersonsCredentials)
{
    RQReportTypeValidationError(kMessage);
    EXPECT_EQ(logCount(kMessage), 1u);
    EXPECT_EQ(m_uploads, (std::vector<Upload> { { kMessage, "uuid-1", "token-1" } }));
}

TEST_F(RQTypeValidationReporterTest, ReportOfAMistypedValueNamesTheClassTheKindsAndTheKeyPath)
{
    // The second argument is the kind found and the third the kind expected. The first call must
    // yield exactly kMessage, so both forms of the function share one wording.
    RQReportTypeValidationError("RQRider", "NSString", "NSNumber", "status");
    RQReportTypeValidationError("RQCity", "NSArray", "NSDictionary", "vehicleViews.x");
    EXPECT_EQ(m_uploads,
        (std::vector<Upload> { { kMessage, "uuid-1", "token-1" },
            { "TYPE VALIDATION ERROR: RQCity returned NSArray instead of NSDictionary for key vehicleViews.x", "uuid-1",
                "token-1" } }));
}

TEST_F(RQTypeValidationReporterTest, PersonWithoutUuidUploadsAsZero)
{
    for (std::optional<std::string> uuid : { std::optional<std::string>(), std::optional<std::string>("") }) {
        SCOPED_TRACE(uuid ? "empty uuid" : "no uuid");
        m_credentials = RQTypeValidationReporter::Credentials { uuid, "token-1" };
        // The suffix makes the two messages differ; with the same text the second report would
        // count as a repeat and not be uploaded.
        std::string message = std::string(kMessage) + (uuid ? " (empty)" : " (none)");
        RQReportTypeValidationError(message);
        ASSERT_FALSE(m_uploads.empty());
        EXPECT_EQ(m_uploads.back(), (Upload { message, "0", "token-1" }));
    }
}

TEST_F(RQTypeValidationReporterTest, WithoutATokenNothingIsLoggedOrUploaded)
{
    struct NoTokenCase {
        const char* name;
        std::optional<RQTypeValidationReporter::Credentials> credentials;
    };
    const NoTokenCase cases[] = {
        { "nobody signed in", std::nullopt },
        { "no token", RQTypeValidationReporter::Credentials { "uuid-1", std::nullopt } },
        { "empty token", RQTypeValidationReporter::Credentials { "uuid-1", "" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_credentials = c.credentials;
        RQReportTypeValidationError(kMessage);
        EXPECT_EQ(RQLogs::logs(), "");
        EXPECT_TRUE(m_uploads.empty());
        // A report dropped for want of a token is not counted either, which leaves the message
        // free to go out as a first report after sign-in.
        EXPECT_EQ(reporter().occurrenceCount(kMessage), 0u);
    }
    // Not sent while signed out, so it goes out once someone signs in.
    m_credentials = RQTypeValidationReporter::Credentials { "uuid-1", "token-1" };
    RQReportTypeValidationError(kMessage);
    EXPECT_EQ(m_uploads.size(), 1u);
}

TEST_F(RQTypeValidationReporterTest, NoCredentialsSourceMeansNobodyIsSignedIn)
{
    // A source explicitly set to null means nobody is signed in; the loaded person is not asked
    // instead.
    reporter().setCredentialsSource(nullptr);
    RQReportTypeValidationError(kMessage);
    EXPECT_EQ(RQLogs::logs(), "");
    EXPECT_TRUE(m_uploads.empty());
}

TEST_F(RQTypeValidationReporterTest, RepeatedReportIsSentOnceAndCounted)
{
    // The same mistyped key in every ping.
    for (int ping = 0; ping < 5; ++ping)
        RQReportTypeValidationError(kMessage);
    EXPECT_EQ(logCount(kMessage), 1u);
    EXPECT_EQ(m_uploads.size(), 1u);
    // Five pings give one log line and one upload but a count of 5, because the count includes the
    // repeats that were held back.
    EXPECT_EQ(reporter().occurrenceCount(kMessage), 5u);

    const std::string other
        = "TYPE VALIDATION ERROR: RQTripRider returned NSArray instead of NSDictionary for key driver";
    // Another message is tracked on its own, so it is uploaded despite the repeats before it.
    RQReportTypeValidationError(other);
    EXPECT_EQ(m_uploads.size(), 2u);
    EXPECT_EQ(m_uploads.back().description, other);
    EXPECT_EQ(reporter().occurrenceCount(other), 1u);
}

TEST_F(RQTypeValidationReporterTest, ReportIsLoggedEvenWithoutAnUploader)
{
    reporter().setLogUploader(nullptr);
    RQReportTypeValidationError(kMessage);
    EXPECT_EQ(logCount(kMessage), 1u);
}

TEST_F(RQTypeValidationReporterTest, ReportFromAWorkerThreadIsHandledOnTheMainThread)
{
    std::thread worker([] { RQReportTypeValidationError(kMessage); });
    // After the join the report has been made, so an empty upload list means that it is waiting,
    // not that the worker has yet to run.
    worker.join();
    EXPECT_TRUE(m_uploads.empty()); // Not yet: the main queue has not run.
    EXPECT_TRUE(runUntil([&] { return !m_uploads.empty(); }));
    EXPECT_EQ(m_uploads, (std::vector<Upload> { { kMessage, "uuid-1", "token-1" } }));
}

TEST_F(RQTypeValidationReporterTest, EachRunStartsWithNoReportsSent)
{
    RQReportTypeValidationError(kMessage);
    platform::SharedInstances::resetAll();
    // The reporter is asked for anew after the reset; a count of 0 shows that the earlier report
    // is forgotten.
    EXPECT_EQ(RQTypeValidationReporter::shared().occurrenceCount(kMessage), 0u);
}

} // namespace

TEST_F(RQTypeValidationReporterTest, WithoutASourceTheLoadedSignedInPersonIsAsked)
{
    // Removes the reporter together with the fixture's fake source. The new one gets an uploader
    // but no source, and so turns to the loaded person.
    platform::SharedInstances::destroy<RQTypeValidationReporter>();
    reporter().setLogUploader([this](const std::string& description, const std::string& uuid, const std::string& token) {
        m_uploads.push_back({ description, uuid, token });
    });
    RQReportTypeValidationError(kMessage);
    EXPECT_TRUE(m_uploads.empty()) << "no person loaded: nobody is signed in";
    EXPECT_EQ(RQPersonWithCredentials::existingSharedInstance(), nullptr) << "asking must not create the person";

    auto person = RQPersonWithCredentials::sharedInstance();
    person->setUuid("uuid-2");
    person->setToken("token-2");
    // The first report was not taken as sent, so the same message goes out now with the
    // credentials set just above.
    RQReportTypeValidationError(kMessage);
    EXPECT_EQ(m_uploads, (std::vector<Upload> { { kMessage, "uuid-2", "token-2" } }));
}
