/*
 * Checks how a receipt's price breakdown becomes rows, group by group, and how one cell draws a
 * row. Receipts are built from JSON, either the shared fixtures or small ones made in the test,
 * and read back through the row count and row-at functions. Expected rows are written as whole
 * values in field order: the label, the amount, the rate text, the card's brand and a flag that
 * changes the label's colour. The last test passes such rows straight to a cell, so it needs no
 * receipt.
 */
#include "rider/Trip/RQTripReceiptBreakdown.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Trip/RQTripReceiptBreakdownCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "TripHistorySupport.h"
#include "support/PlatformTest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;
using platform::Json;
using rider::RQTripReceiptBreakdownGroup;
using rider::RQTripReceiptBreakdownRow;
using Group = RQTripReceiptBreakdownGroup;

class RQTripReceiptBreakdownTest : public PlatformTest {
protected:
    // Gathers a group's rows from index 0 up to the reported count, so the count and the row-at
    // function are tested together. A group that reports no rows gives an empty vector.
    static std::vector<RQTripReceiptBreakdownRow> rows(const rider::RQTripReceipt& receipt, Group group)
    {
        std::vector<RQTripReceiptBreakdownRow> all;
        for (int row = 0; row < rider::RQTripReceiptBreakdownRowCount(receipt, group); ++row)
            all.push_back(rider::RQTripReceiptBreakdownRowAt(receipt, group, row));
        return all;
    }
};

TEST_F(RQTripReceiptBreakdownTest, ListsEveryGroupOfAReceiptInOrder)
{
    // The argument adds the surge line to the details; without one the surge group has no rows.
    auto receipt = receiptFromJson(receiptDetailsJson(true));
    ASSERT_TRUE(receipt);
    // A charge with a rate swaps its name for the units charged: 3.456 becomes "3.46 mi", and the
    // rate "1.25" with the unit "mi" becomes "1.25 / MI". The base fare has a null rate, so it
    // keeps its name and an empty rate text.
    EXPECT_EQ(rows(*receipt, Group::PrimaryCharges),
        (std::vector<RQTripReceiptBreakdownRow> {
            { "Base fare", "$2.00", "", std::nullopt, false },
            { "3.46 mi", "$4.32", "1.25 / MI", std::nullopt, false },
            { "13 min", "$3.90", "0.30 / MIN", std::nullopt, false },
        }));
    // The normal fare is the sum of the primary charges, written in their currency.
    EXPECT_EQ(rows(*receipt, Group::Surge),
        (std::vector<RQTripReceiptBreakdownRow> {
            { "Normal fare", "$10.22", "", std::nullopt, false },
            { "Surge x1.5", "$5.11", "", std::nullopt, false },
        }));
    // The subtotal is the record's own text, not a sum: the primary charges and the surge would
    // come to $15.33, yet the row reads $10.22. The label comes from the receipt's strings, and
    // the modifiers follow in rows of their own.
    EXPECT_EQ(rows(*receipt, Group::SubtotalAndModifiers),
        (std::vector<RQTripReceiptBreakdownRow> {
            { "Subtotal", "$10.22", "", std::nullopt, false },
            { "Promotion", "-$2.00", "", std::nullopt, false },
        }));
    // An empty array of deductions gives no rows at all, not even a heading.
    EXPECT_TRUE(rows(*receipt, Group::SplitDeductions).empty());
    // The heading is a row of its own, so the card stands at index 1. The card's name arrives with
    // HTML entities, which are shown as bullets, and the icon "visa" is turned into the brand
    // "Visa".
    EXPECT_EQ(rows(*receipt, Group::Charged),
        (std::vector<RQTripReceiptBreakdownRow> {
            { "CHARGED", "", "", std::nullopt, true },
            { "•••• 4242", "$8.22", "", std::string("Visa"), false },
        }));
}

TEST_F(RQTripReceiptBreakdownTest, AShortRecordKeepsTheSubtotalAndChargedRows)
{
    // A failed details request leaves the short record on show: its fixed rows stay, empty.
    auto receipt = receiptFromJson(shortTripJson("trip-1"));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(rider::RQTripReceiptBreakdownRowCount(*receipt, Group::PrimaryCharges), 0);
    EXPECT_EQ(rider::RQTripReceiptBreakdownRowCount(*receipt, Group::Surge), 0);
    // The inner braces are one blank row, so this expects a vector of one element and not an empty
    // one.
    EXPECT_EQ(rows(*receipt, Group::SubtotalAndModifiers), (std::vector<RQTripReceiptBreakdownRow> { {} }));
    EXPECT_EQ(rider::RQTripReceiptBreakdownRowCount(*receipt, Group::Charged), 2);
    // The group has two rows, so index 5 is past its end; it must give a blank row rather than
    // fail.
    EXPECT_EQ(rider::RQTripReceiptBreakdownRowAt(*receipt, Group::Charged, 5), RQTripReceiptBreakdownRow {});
}

// One charge line, the index it is read at and the row it must give. The index matters because it
// picks the number format: 3.456 reads "3.46 mi" at row 1 but "3 mi" at row 2.
struct BreakdownRateCase {
    int row;
    const char* variableRate; // nullptr: null
    const char* inputAmount;
    RQTripReceiptBreakdownRow expected;
};

TEST_F(RQTripReceiptBreakdownTest, AChargeByTheUnitShowsItsRateAndTheUnitsCharged)
{
    const BreakdownRateCase cases[] = {
        { 1, "1.25", "3.456", { "3.46 mi", "$1", "1.25 / MI", std::nullopt, false } },
        { 2, "1.25", "3.456", { "3 mi", "$1", "1.25 / MI", std::nullopt, false } },
        // At any other row the line keeps its name rather than an empty label.
        { 0, "1.25", "3.456", { "Per mile", "$1", "1.25 / MI", std::nullopt, false } },
        { 3, "1.25", "3.456", { "Per mile", "$1", "1.25 / MI", std::nullopt, false } },
        // A units text that starts with no number reads 0.
        { 1, "1.25", "about 3", { "0.00 mi", "$1", "1.25 / MI", std::nullopt, false } },
        { 1, "1.25", "12.5 miles", { "12.50 mi", "$1", "1.25 / MI", std::nullopt, false } },
        // A fixed charge: a null rate or the rate "0".
        { 1, nullptr, "3.456", { "Per mile", "$1", "", std::nullopt, false } },
        { 1, "0", "3.456", { "Per mile", "$1", "", std::nullopt, false } },
    };
    for (const auto& c : cases) {
        // The rate can be a null pointer, which must not be added to a std::string, so the trace
        // prints "null" in its place.
        SCOPED_TRACE(std::to_string(c.row) + " " + (c.variableRate ? c.variableRate : "null") + " " + c.inputAmount);
        auto charges = Json::array();
        // The same line is repeated until the wanted index exists: row 3 needs four lines. What
        // differs between the rows is then their position alone.
        for (int row = 0; row <= c.row; ++row) {
            Json line { { "name", "Per mile" }, { "amount", "$1" }, { "input_type", "mi" }, { "input_amount", c.inputAmount } };
            // Both branches are Json, so a null pointer becomes a JSON null under a key that is
            // still present, not a text.
            line["variable_rate"] = c.variableRate ? Json(c.variableRate) : Json(nullptr);
            charges.push_back(line);
        }
        auto receipt = receiptFromJson({ { "id", "t" }, { "details", { { "primary_charges", charges } } } });
        ASSERT_TRUE(receipt);
        EXPECT_EQ(rider::RQTripReceiptBreakdownRowAt(*receipt, Group::PrimaryCharges, c.row), c.expected);
    }
}

TEST_F(RQTripReceiptBreakdownTest, TheNormalFareIsWrittenInTheChargesCurrencyOrLeftOut)
{
    // An empty normalFare stands for a row that is there but shows no amount.
    struct Case {
        std::vector<const char*> amounts;
        const char* normalFare;
    };
    // The sum takes over the notation of its parts: 2,00 € and 4,30 € give 6,30 €, with the
    // decimal comma and the sign at the end, while plain numbers give a plain 6.32.
    const Case cases[] = {
        { { "$2.00", "$4.32" }, "$6.32" },
        { { "2,00 €", "4,30 €" }, "6,30 €" },
        { { "2.00", "4.32" }, "6.32" },
        // Amounts that cannot be added up as one currency give no amount rather than 0.00.
        { { "$2.00", "4,30 €" }, "" },
        { { "free", "$4.32" }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amounts.front());
        auto charges = Json::array();
        for (const auto* amount : c.amounts)
            charges.push_back({ { "name", "Line" }, { "amount", amount }, { "variable_rate", nullptr } });
        // The surge has to be there for the normal fare to be listed, since a receipt without one
        // has no rows in that group. Its own amount does not enter the sum.
        auto receipt = receiptFromJson({ { "id", "t" },
            { "details", { { "primary_charges", charges }, { "surge", { { "name", "Surge" }, { "amount", "$1.00" } } } } } });
        ASSERT_TRUE(receipt);
        // Index 0 is the normal fare; the surge itself comes after it.
        EXPECT_EQ(rider::RQTripReceiptBreakdownRowAt(*receipt, Group::Surge, 0).detail, c.normalFare);
    }
}

TEST_F(RQTripReceiptBreakdownTest, TheChargedCardFindsItsBrandsPicture)
{
    struct Case {
        const char* icon;
        const char* brand;
    };
    // The icon codes as the service sends them, with the brand names they must turn into.
    const Case cases[] = {
        { "visa", "Visa" },
        { "mastercard", "MasterCard" },
        { "amex", "American Express" },
        { "diners_club", "Diners Club" },
        { "discover", "Discover" },
        { "jcb", "JCB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        auto json = receiptDetailsJson();
        json["payment"]["card_icon"] = c.icon;
        auto receipt = receiptFromJson(json);
        ASSERT_TRUE(receipt);
        const auto row = rider::RQTripReceiptBreakdownRowAt(*receipt, Group::Charged, 1);
        EXPECT_EQ(row.cardBrand, std::optional<std::string>(c.brand));
        // Two lookups have to agree: the icon gives the brand, and the brand gives the picture's
        // name. A brand spelled in a way the second lookup does not know would be caught here.
        EXPECT_NE(rider::RQCardImageNameForBrand(*row.cardBrand), "credit_card_large_other");
    }
}

TEST_F(RQTripReceiptBreakdownTest, ACellShowsItsRowAndForgetsThePreviousOne)
{
    // One cell is filled three times, as happens when a list reuses it, so whatever a row leaves
    // blank must be cleared from the row before.
    auto cell = rider::RQTripReceiptBreakdownCollectionViewCell::create({ 0, 0, 320, 35 });
    rider::RQFillTripReceiptBreakdownCell(*cell, { "•••• 4242", "$8.22", "", std::string("Visa"), false });
    ASSERT_TRUE(cell->imageView()->image());
    // The frames are compared after a layout pass, because filling the cell changes its contents
    // and the positions follow from them.
    cell->layoutIfNeeded();
    // The card's picture stands before the text, which starts 5 points after it.
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), cell->imageView()->frame().maxX() + 5);
    // The amount ends 15 points from the right edge, at 305 in a cell 320 wide.
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->frame().maxX(), 320 - 15);

    rider::RQFillTripReceiptBreakdownCell(*cell, { "3.46 mi", "$4.32", "1.25 / MI", std::nullopt, false });
    cell->layoutIfNeeded();
    // This row has no card brand, so the earlier picture must go and the label must move back to
    // the left margin of 15.
    EXPECT_FALSE(cell->imageView()->image());
    EXPECT_DOUBLE_EQ(cell->textLabel()->frame().x(), 15);
    // From the right stand the amount, a gap of 10 points and the rate text. The label may reach
    // the rate text but not run under it by more than half a point.
    EXPECT_DOUBLE_EQ(cell->infoTextLabel()->frame().maxX(), cell->detailTextLabel()->frame().x() - 10);
    EXPECT_LE(cell->textLabel()->frame().maxX(), cell->infoTextLabel()->frame().x() + 0.5);
    EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::blackColor());

    // No layout pass follows, since just a text and a colour are read.
    rider::RQFillTripReceiptBreakdownCell(*cell, { "CHARGED", "", "", std::nullopt, true });
    EXPECT_EQ(cell->infoTextLabel()->text(), "");
    EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::tavoBlack40());
}

} // namespace
