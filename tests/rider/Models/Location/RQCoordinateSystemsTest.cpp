/*
 * Checks the conversion between WGS84 and GCJ02 coordinates and the rule that decides when it is
 * applied. The fixture installs a shared configuration and a developer override, and the tests
 * change both through one helper before asking for a decision. The same rule is exercised for bare
 * coordinates and for optional locations, in both directions. Plain conversions ignore the rule,
 * so they serve as the expected values for the conditional ones.
 */
#include "rider/Models/Location/RQCoordinateSystems.h"

#include "platform/location/Location.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "support/PlatformTest.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using platform::Coordinate2D;
using platform::Location;

// The application's configuration, as far as these functions read it.
class SampleAppConfig final : public platform::ModelBase<SampleAppConfig, rider::RQAppConfig> {
public:
    // The function-local static builds the class description on the first call and keeps it until
    // the program ends, so the returned reference stays valid.
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SampleAppConfig").build();
        return *cls;
    }
};

// Answers with the value given at construction and never changes; nullopt means that nothing is
// forced.
class ForcedCoordinateSystem final : public rider::RQModelDeveloperOverrides {
public:
    explicit ForcedCoordinateSystem(std::optional<std::string> forced)
        : m_forced(std::move(forced))
    {
    }
    std::optional<std::string> forceAppConfigCoordinateSystem() const override { return m_forced; }

private:
    std::optional<std::string> m_forced;
};

// Latitude first. Beijing is the place where a shift is due under GCJ02, Paris the one where only
// a forced GCJ02 causes it.
constexpr Coordinate2D kBeijing { 39.9, 116.4 };
constexpr Coordinate2D kParis { 48.8566, 2.3522 };
// Guards against deciding by a rough rectangle: this point must stay unshifted although its case
// describes it as inside the China box.
constexpr Coordinate2D kSeoul { 37.57, 126.98 };

class RQCoordinateSystemsTest : public tavo::test::PlatformTest {
protected:
    // The base fixture is set up first. The shared configuration and the overrides are then
    // replaced, so that no test starts with a forced system.
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_config = std::make_shared<SampleAppConfig>();
        // The lambda holds its own shared pointer to the same object as m_config, so later changes
        // made through the member are visible to the code under test.
        rider::RQAppConfig::setSharedInstanceProvider([config = m_config] { return config; });
        // Installing a provider hands back the previous one, which is kept for TearDown.
        m_installedOverrides = rider::RQSetDeveloperOverridesProvider(nullptr);
    }
    // Puts the earlier overrides provider back before the base fixture is taken down, in the
    // reverse order of SetUp.
    void TearDown() override
    {
        rider::RQSetDeveloperOverridesProvider(std::move(m_installedOverrides));
        PlatformTest::TearDown();
    }

    // Sets both inputs of the rule together, so nothing is left over from the preceding case. The
    // configuration is changed in place, while the overrides get a new provider each time.
    void configure(std::optional<std::string> coordinateSystem, std::optional<std::string> forced)
    {
        m_config->setCoordinateSystem(std::move(coordinateSystem));
        // The override object is created once here and shared by the lambda, so repeated queries
        // receive the same instance.
        rider::RQSetDeveloperOverridesProvider([overrides = std::make_shared<const ForcedCoordinateSystem>(
                                                    std::move(forced))] { return overrides; });
    }

private:
    std::shared_ptr<SampleAppConfig> m_config;
    rider::RQDeveloperOverridesProvider m_installedOverrides;
};

// The shift at Beijing is about 0.0014 degrees of latitude and 0.0062 of longitude. Converting
// back must land within a millionth of a degree, roughly a tenth of a metre of latitude, which is
// far smaller than the shift itself.
TEST_F(RQCoordinateSystemsTest, ShiftsBeijingAndComesBackWithTheOneStepInverse)
{
    const auto shifted = rider::RQGCJ02CoordinateFromWGS84Coordinate(kBeijing);
    EXPECT_NEAR(shifted.latitude, 39.9014, 0.0001);
    EXPECT_NEAR(shifted.longitude, 116.4062, 0.0001);

    const auto back = rider::RQWGS84CoordinateFromGCJ02Coordinate(shifted);
    EXPECT_NEAR(back.latitude, kBeijing.latitude, 0.000001);
    EXPECT_NEAR(back.longitude, kBeijing.longitude, 0.000001);
}

TEST_F(RQCoordinateSystemsTest, ShiftedLocationsKeepEverythingButTheCoordinate)
{
    // The arguments after the coordinate are altitude, horizontal accuracy, vertical accuracy,
    // course, speed and timestamp. All values differ, so a conversion that mixed up two of them
    // would fail below.
    const Location fix(kBeijing, 44.0, 5.0, 3.0, 90.0, 7.5, 1234.0);
    const auto shifted = rider::RQGCJ02LocationFromWGS84Location(fix);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->coordinate(), rider::RQGCJ02CoordinateFromWGS84Coordinate(kBeijing));
    EXPECT_EQ(shifted->altitude(), 44.0);
    EXPECT_EQ(shifted->horizontalAccuracy(), 5.0);
    EXPECT_EQ(shifted->verticalAccuracy(), 3.0);
    EXPECT_EQ(shifted->course(), 90.0);
    EXPECT_EQ(shifted->speed(), 7.5);
    EXPECT_EQ(shifted->timestamp(), 1234.0);

    const auto back = rider::RQWGS84LocationFromGCJ02Location(shifted);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->coordinate(), rider::RQWGS84CoordinateFromGCJ02Coordinate(shifted->coordinate()));
    EXPECT_EQ(back->timestamp(), 1234.0);

    // No location in gives no location out, in both directions.
    EXPECT_FALSE(rider::RQGCJ02LocationFromWGS84Location(std::nullopt));
    EXPECT_FALSE(rider::RQWGS84LocationFromGCJ02Location(std::nullopt));
}

// One combination of configured system, forced system and place, with the decision expected for
// it.
struct RuleCase {
    const char* name;
    std::optional<std::string> coordinateSystem;
    std::optional<std::string> forced;
    Coordinate2D coordinate;
    bool shifts;
};

// With nothing forced, a shift needs both a GCJ02 configuration and a place in China. A forced
// GCJ02 shifts everywhere, even Paris. A forced WGS84 does not cancel the configured rule: with
// GCJ02 configured, Beijing is still shifted and Paris is not.
const RuleCase kRuleCases[] = {
    { "WGS84 in China", "WGS84", std::nullopt, kBeijing, false },
    { "WGS84 in France", "WGS84", std::nullopt, kParis, false },
    { "GCJ02 in China", "GCJ02", std::nullopt, kBeijing, true },
    { "GCJ02 outside China", "GCJ02", std::nullopt, kParis, false },
    { "GCJ02 in Korea, inside the China box", "GCJ02", std::nullopt, kSeoul, false },
    { "no configuration yet", std::nullopt, std::nullopt, kBeijing, false },
    { "employee forces GCJ02 in France", "WGS84", "GCJ02", kParis, true },
    { "employee forces GCJ02 in China", "WGS84", "GCJ02", kBeijing, true },
    { "employee forces WGS84 in China", "GCJ02", "WGS84", kBeijing, true },
    { "employee forces WGS84 in France", "GCJ02", "WGS84", kParis, false },
};

// Each case is put to all six conditional functions, so the coordinate and location variants
// cannot drift apart.
TEST_F(RQCoordinateSystemsTest, ShiftsWhenTheConfigurationOrAnEmployeeSaysSo)
{
    for (const auto& c : kRuleCases) {
        SCOPED_TRACE(c.name);
        configure(c.coordinateSystem, c.forced);
        EXPECT_EQ(rider::RQShouldShiftCoordinate(c.coordinate), c.shifts);

        const auto expected
            = c.shifts ? rider::RQGCJ02CoordinateFromWGS84Coordinate(c.coordinate) : c.coordinate;
        EXPECT_EQ(rider::RQShiftCoordinateIfNeeded(c.coordinate), expected);
        // The inverse is applied to the case's own coordinate, not to the shifted one, because
        // unshifting makes its decision from the coordinate it receives.
        const auto expectedBack
            = c.shifts ? rider::RQWGS84CoordinateFromGCJ02Coordinate(c.coordinate) : c.coordinate;
        EXPECT_EQ(rider::RQUnshiftCoordinateIfNeeded(c.coordinate), expectedBack);

        // Only the coordinate matters to the decision; the remaining values are filler.
        const Location fix(c.coordinate, 0, 5, -1, -1, -1, 10);
        EXPECT_EQ(rider::RQShouldShiftLocation(fix), c.shifts);
        EXPECT_EQ(rider::RQShiftLocationIfNeeded(fix)->coordinate(), expected);
        EXPECT_EQ(rider::RQUnshiftLocationIfNeeded(fix)->coordinate(), expectedBack);
    }
}

// Both inputs ask for GCJ02, the strongest case for shifting, and an absent location still stays
// absent.
TEST_F(RQCoordinateSystemsTest, NoLocationIsNeverShifted)
{
    configure("GCJ02", "GCJ02");
    EXPECT_FALSE(rider::RQShouldShiftLocation(std::nullopt));
    EXPECT_FALSE(rider::RQShiftLocationIfNeeded(std::nullopt));
    EXPECT_FALSE(rider::RQUnshiftLocationIfNeeded(std::nullopt));
}

TEST_F(RQCoordinateSystemsTest, WithoutAnApplicationConfigurationOnlyTheEmployeeDecides)
{
    // With this provider removed, what configure writes into m_config no longer reaches the rule;
    // only its override part has an effect.
    rider::RQAppConfig::setSharedInstanceProvider(nullptr);
    configure(std::nullopt, std::nullopt);
    EXPECT_FALSE(rider::RQShouldShiftCoordinate(kBeijing));
    configure(std::nullopt, "GCJ02");
    EXPECT_TRUE(rider::RQShouldShiftCoordinate(kParis));
}

// Asking from another thread raises std::logic_error instead of giving an answer, so callers must
// be on the main thread.
TEST_F(RQCoordinateSystemsTest, TheRuleIsForTheMainThreadOnly)
{
    configure("GCJ02", std::nullopt);
    std::thread worker([] { EXPECT_THROW(rider::RQShouldShiftCoordinate(kBeijing), std::logic_error); });
    // Joining is required: destroying a std::thread that is still joinable ends the program.
    worker.join();
}

// The shifted point must still count as being in China, otherwise the second call would leave it
// unchanged and the round trip would fail.
TEST_F(RQCoordinateSystemsTest, AShiftedCoordinateInChinaUnshiftsBackToWhereItWas)
{
    configure("GCJ02", std::nullopt);
    const auto onMap = rider::RQShiftCoordinateIfNeeded(kBeijing);
    // Rules out a round trip that succeeds merely because neither call did anything.
    EXPECT_NE(onMap, kBeijing);
    const auto toService = rider::RQUnshiftCoordinateIfNeeded(onMap);
    EXPECT_NEAR(toService.latitude, kBeijing.latitude, 0.000001);
    EXPECT_NEAR(toService.longitude, kBeijing.longitude, 0.000001);
}

} // namespace
