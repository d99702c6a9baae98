#include "rider/Trip/RQTripReceiptBreakdown.h"

#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Trip/RQTripReceiptBreakdownCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace rider {

namespace {

using Group = RQTripReceiptBreakdownGroup;

std::string breakdownText(const std::optional<std::string>& text)
{
    return text.value_or(std::string());
}

std::string unitsCharged(const char* format, const RQTripReceiptChargeLine& line)
{
    char number[64];
    std::snprintf(number, sizeof number, format, RQLeadingDecimalValue(breakdownText(line.inputAmount)));
    return std::string(number) + " " + breakdownText(line.inputType);
}

RQTripReceiptBreakdownRow chargeRow(const RQTripReceiptChargeLine& line)
{
    return { breakdownText(line.name), breakdownText(line.amount), {}, std::nullopt, false };
}

// A charge by the unit shows its rate on the right and, in place of its name, the units charged:
// the distance with two decimals at row 1, the time as a whole number at row 2. At any other row
// the line keeps its name, so that no row is left without a label.
RQTripReceiptBreakdownRow primaryChargeRow(const RQTripReceiptChargeLine& line, int row)
{
    auto content = chargeRow(line);
    if (!line.hasVariableRate())
        return content;
    content.info = capitals(breakdownText(line.variableRate) + " / " + breakdownText(line.inputType));
    if (row == 1)
        content.text = unitsCharged("%0.2f", line);
    else if (row == 2)
        content.text = unitsCharged("%0.0f", line);
    return content;
}

std::string foldedBrand(std::string_view brand)
{
    std::string folded;
    for (char c : brand) {
        if (c != ' ' && c != '_' && c != '-')
            folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return folded;
}

// The card pictures are found by the exact brand names; a receipt may write one in another case,
// with other spacing or in its short form ("Mastercard", "Diners", "Amex"), which would fall back
// to the picture of no brand.
std::string canonicalCardBrand(const std::string& brand)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kBrands { {
        { "visa", kCardBrandVisa },
        { "mastercard", kCardBrandMasterCard },
        { "americanexpress", kCardBrandAmericanExpress },
        { "amex", kCardBrandAmericanExpress },
        { "jcb", kCardBrandJCB },
        { "dinersclub", kCardBrandDinersClub },
        { "diners", kCardBrandDinersClub },
        { "discover", kCardBrandDiscover },
        { "paypal", kCardBrandPayPal },
        { "alipay", kCardBrandAlipay },
        { "unknown", kCardBrandUnknown },
    } };
    const auto folded = foldedBrand(brand);
    for (const auto& [key, name] : kBrands) {
        if (folded == key)
            return std::string(name);
    }
    return brand;
}

} // namespace

double RQLeadingDecimalValue(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    double value = 0;
    const auto* begin = text.data() + start;
    const auto result = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0;
}

int RQTripReceiptBreakdownRowCount(const RQTripReceipt& receipt, RQTripReceiptBreakdownGroup group)
{
    switch (group) {
    case Group::PrimaryCharges:
        return static_cast<int>(receipt.primaryChargeLines().size());
    case Group::Surge:
        return receipt.surgeLine() ? 2 : 0;
    case Group::SubtotalAndModifiers:
        return 1 + static_cast<int>(receipt.chargeModifierLines().size());
    case Group::SplitDeductions:
        return static_cast<int>(receipt.splitDeductionLines().size());
    case Group::Charged:
        return 2;
    }
    return 0;
}

RQTripReceiptBreakdownRow RQTripReceiptBreakdownRowAt(
    const RQTripReceipt& receipt, RQTripReceiptBreakdownGroup group, int row)
{
    if (row < 0 || row >= RQTripReceiptBreakdownRowCount(receipt, group))
        return {};
    switch (group) {
    case Group::PrimaryCharges:
        return primaryChargeRow(receipt.primaryChargeLines()[static_cast<std::size_t>(row)], row);
    case Group::Surge:
        if (row == 0) {
            // The sum is written in the currency of the charges; where they cannot be summed as
            // money, no amount is better than a wrong one.
            return { localized("normal_fare"), receipt.normalFareText().value_or(std::string()), {}, std::nullopt,
                false };
        }
        return chargeRow(*receipt.surgeLine());
    case Group::SubtotalAndModifiers:
        if (row == 0)
            return { breakdownText(receipt.fareSubtotalString()), breakdownText(receipt.fareSubtotal()), {},
                std::nullopt, false };
        return chargeRow(receipt.chargeModifierLines()[static_cast<std::size_t>(row - 1)]);
    case Group::SplitDeductions:
        return chargeRow(receipt.splitDeductionLines()[static_cast<std::size_t>(row)]);
    case Group::Charged:
        if (row == 0)
            return { capitals(localized("charged")), {}, {}, std::nullopt, true };
        return { breakdownText(receipt.creditCardName()), breakdownText(receipt.amountCharged()), {},
            canonicalCardBrand(breakdownText(receipt.creditCardType())), false };
    }
    return {};
}

void RQFillTripReceiptBreakdownCell(RQTripReceiptBreakdownCollectionViewCell& cell, const RQTripReceiptBreakdownRow& row)
{
    cell.infoTextLabel()->setText({});
    cell.imageView()->setImage(nullptr);
    cell.textLabel()->setText({});
    cell.detailTextLabel()->setText({});
    cell.setBackgroundColor(RQColor::whiteColor());
    cell.selectedBackgroundView()->setBackgroundColor(RQColor::tavoGrey20());
    cell.textLabel()->setTextColor(row.caption ? RQColor::tavoBlack40() : RQColor::blackColor());

    cell.textLabel()->setText(row.text);
    cell.detailTextLabel()->setText(row.detail);
    cell.infoTextLabel()->setText(row.info);
    if (row.cardBrand)
        cell.imageView()->setImage(RQCardImageForBrand(*row.cardBrand));
    cell.setNeedsUpdateConstraints();
}

} // namespace rider
