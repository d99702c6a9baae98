// The account menu's and the about screen's rules: which rows show (by the menu footer's
// experiment, by the rider's administrator flag), what each row says and shows, when the header
// shows the rider's photo, which legal pages are offered, and the addresses the about rows open.

#include "rider/App/RQAboutViewController.h"
#include "rider/App/RQNewAccountMenuViewController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQAboutRow;
using rider::RQAccountMenuRow;

TEST(AccountMenuRulesTest, TheFooterExperimentTakesTheFreeRidesRowAwayAndTheSecondSectionNeverChanges)
{
    // The lists are compared as whole vectors, so a row that is added, dropped or moved fails
    // here, not just a missing one.
    EXPECT_EQ(rider::RQAccountMenuPrimaryRows(false),
        (std::vector { RQAccountMenuRow::GetTavo, RQAccountMenuRow::Payment, RQAccountMenuRow::Promotions, RQAccountMenuRow::FreeRides }));
    EXPECT_EQ(rider::RQAccountMenuPrimaryRows(true),
        (std::vector { RQAccountMenuRow::GetTavo, RQAccountMenuRow::Payment, RQAccountMenuRow::Promotions }));
    EXPECT_EQ(rider::RQAccountMenuSecondaryRows(), (std::vector { RQAccountMenuRow::Support, RQAccountMenuRow::About }));
}

TEST(AccountMenuRulesTest, EachRowHasItsCaptionPicturesAndName)
{
    struct Case {
        RQAccountMenuRow row;
        const char* caption;
        const char* picture;
        const char* highlightedPicture;
        const char* identifier;
    };
    // The two rows of the second section expect an empty picture name in both states. Empty means
    // that the row has no picture, so it is a valid answer and not a lookup that failed.
    const Case cases[] = {
        { RQAccountMenuRow::GetTavo, "get_an_tavo", "account_icon_get_tavo", "account_icon_get_tavo_down", "accountMenu.getTavo" },
        { RQAccountMenuRow::Payment, "payment", "account_icon_payment", "account_icon_payment_down", "accountMenu.payment" },
        { RQAccountMenuRow::Promotions, "promotions", "account_icon_promotions", "account_icon_promotions_down", "accountMenu.promotions" },
        { RQAccountMenuRow::FreeRides, "free_rides", "account_icon_free_rides", "account_icon_free_rides_down", "accountMenu.freeRides" },
        { RQAccountMenuRow::Support, "support", "", "", "accountMenu.support" },
        { RQAccountMenuRow::About, "about", "", "", "accountMenu.about" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(rider::RQAccountMenuRowCaptionKey(c.row), c.caption);
        EXPECT_EQ(rider::RQAccountMenuRowImageName(c.row, false), c.picture);
        EXPECT_EQ(rider::RQAccountMenuRowImageName(c.row, true), c.highlightedPicture);
        EXPECT_EQ(rider::RQAccountMenuRowIdentifier(c.row), c.identifier);
    }
}

TEST(AccountMenuRulesTest, TheHeaderShowsThePictureOnlyWhenThereIsOneThatIsNotTheDefault)
{
    struct Case {
        std::optional<std::string> pictureURL;
        bool shown;
    };
    // The word "default" rules a picture out wherever it stands in the address: as the file name
    // in the third case, as a folder in the fourth. An empty address counts like a missing one.
    // Neither the scheme nor the host matters, as the last case shows with plain http and a local
    // port.
    const Case cases[] = {
        { std::nullopt, false },
        { "", false },
        { "https://pictures.tavo.com/default.png", false },
        { "https://pictures.tavo.com/people/default/ann.png", false },
        { "https://pictures.tavo.com/people/ann.png", true },
        { "http://127.0.0.1:8123/images/people/r1.png", true },
    };
    for (const auto& c : cases) {
        // The placeholder keeps the missing address apart from the empty one in a failure's trace.
        SCOPED_TRACE(c.pictureURL.value_or("(none)"));
        EXPECT_EQ(rider::RQAccountMenuShowsRiderPicture(c.pictureURL), c.shown);
    }
}

TEST(AboutRulesTest, AnAdministratorHasTheEmployeeSettingsRowLast)
{
    const std::vector rider { RQAboutRow::RateUs, RQAboutRow::LikeUs, RQAboutRow::Legal, RQAboutRow::WebSite };
    EXPECT_EQ(rider::RQAboutRows(false), rider);
    // The administrator's list is built from the rider's, which pins both the shared order and the
    // place of the one extra row at the end.
    auto admin = rider;
    admin.push_back(RQAboutRow::EmployeeSettings);
    EXPECT_EQ(rider::RQAboutRows(true), admin);
}

TEST(AboutRulesTest, TheLegalListHasFourPagesAndTheNoticesAndPolicyWhereTheyApply)
{
    struct Case {
        bool otherNotices;
        bool zeroTolerance;
        unsigned infoType;
    };
    // The type is a sum of bits. The four constant pages give 1 + 2 + 4 + 8 = 15, the other
    // notices add 16 and the zero tolerance policy adds 32, so both together make 15 + 16 + 32 =
    // 63.
    const Case cases[] = {
        { false, false, 15 },
        { true, false, 31 },
        { false, true, 47 },
        { true, true, 63 },
    };
    for (const auto& c : cases) {
        // The message writes each flag as a word, so the second case is traced as "truefalse".
        SCOPED_TRACE(testing::Message() << c.otherNotices << c.zeroTolerance);
        EXPECT_EQ(rider::RQAboutLegalInfoType(c.otherNotices, c.zeroTolerance), c.infoType);
    }
}

TEST(AboutRulesTest, TheVersionIsTheLetterVDirectlyFollowedByTheVersion)
{
    // The version text is passed through without being parsed: a suffix such as "(beta)" survives,
    // and an empty version leaves the bare letter.
    EXPECT_EQ(rider::RQAboutVersionText("0.1.0"), "v0.1.0");
    EXPECT_EQ(rider::RQAboutVersionText("3.52.1 (beta)"), "v3.52.1 (beta)");
    EXPECT_EQ(rider::RQAboutVersionText(""), "v");
}

TEST(AboutRulesTest, TheStorePageAndTheSocialPageAreTheServicesOwn)
{
    EXPECT_EQ(rider::RQAboutViewController::storePageURL(), "itms-apps://apps.tavo.com/app/id990123456");
    EXPECT_EQ(rider::RQAboutViewController::socialAppPageURL(), "fb://profile/190214583");
}

} // namespace
} // namespace tavo::test
