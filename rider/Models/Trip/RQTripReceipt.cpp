/*
 * Reads a trip's receipt from JSON and prepares its texts for display. The model class ties
 * properties to key paths and adds transformers where the raw value needs work, while charge lists
 * and surge data stay as JSON and become lines when asked for. A receipt can be completed by
 * merging a more detailed one into it. For the normal fare, each charge text is parsed into a
 * number and its style, the numbers are added, and the sum is written back in the style of the
 * first charge.
 */
#include "rider/Models/Trip/RQTripReceipt.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/RQCountryInfo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace rider {

namespace {

// Borrows the text inside the value, so the pointer is good only while the value lives. Null
// covers both a value without JSON and JSON that is no string, which lets the transformers test
// once.
const std::string* receiptText(const platform::PropertyValue& value)
{
    const platform::Json* json = value.json();
    return json && json->is_string() ? json->get_ptr<const std::string*>() : nullptr;
}

// Only a JSON string counts: an amount sent as the number 5 gives nullopt, the same as an absent
// key, and is not turned into text.
std::optional<std::string> chargeLineText(const platform::Json& line, const char* key)
{
    const platform::Json* value = platform::jsonFind(line, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// Expects a JSON object; both callers test for one first. The values are positional, so their
// order here has to follow the order of the fields in RQTripReceiptChargeLine.
RQTripReceiptChargeLine chargeLineFromJson(const platform::Json& line)
{
    return { chargeLineText(line, "name"), chargeLineText(line, "amount"),
        chargeLineText(line, "variable_rate"), chargeLineText(line, "input_type"),
        chargeLineText(line, "input_amount") };
}

// Absent lists and values that are no list give no lines. An element that is no object is skipped
// without leaving a gap, so a line's index may differ from its index in the JSON.
std::vector<RQTripReceiptChargeLine> chargeLinesFromJson(const std::optional<platform::Json>& lines)
{
    std::vector<RQTripReceiptChargeLine> result;
    if (!lines || !lines->is_array())
        return result;
    for (const auto& line : *lines) {
        if (line.is_object())
            result.push_back(chargeLineFromJson(line));
    }
    return result;
}

// The integer at the start of a part of a duration ("05" 5, "5s" 5); 0 when it starts with none.
long long receiptLeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    // The cast matters: the character functions are undefined for negative values, which a plain
    // char can have for bytes outside ASCII.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // One sign at most is consumed, and it is stepped over even when it is a plus.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Tested before the multiplication, so value is at most 10^12 there and the result stays
        // near 10^13, well within a long long.
        if (value > 1'000'000'000'000LL)
            break; // Far beyond any trip; stops before it overflows.
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// First letter of each word upper case, the rest lower case (ASCII: the tokens are).
std::string receiptCapitalizedWords(std::string_view text)
{
    std::string result(text);
    bool startOfWord = true;
    for (char& c : result) {
        const auto u = static_cast<unsigned char>(c);
        // A digit counts as part of a word, so "3ds" stays "3ds". Other characters are kept and
        // start a new word: "gift-card" becomes "Gift-Card".
        if (std::isalnum(u)) {
            c = static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
            startOfWord = false;
        } else {
            startOfWord = true;
        }
    }
    return result;
}

// Digits and the two separators make up a number; any other character, a space included, ends it.
bool isReceiptMoneyChar(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',';
}

// Used for comparing only: "$ " and "$" count as the same affix, while the formatted text keeps
// the spacing of the first amount.
std::string receiptMoneyAffix(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Text that is empty or all blanks has no first position, and substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// Compares text, not numbers: exactly "0" and an absent rate mean none, while "0.0" counts as a
// rate.
bool RQTripReceiptChargeLine::hasVariableRate() const
{
    return variableRate && *variableRate != "0";
}

RQTripReceipt::RQTripReceipt() = default;
RQTripReceipt::~RQTripReceipt() = default;

const platform::ModelClass& RQTripReceipt::staticModelClass()
{
    static const auto cls = [] {
        auto builder = classBuilder("RQTripReceipt");
        builder.property("riderName", &RQTripReceipt::m_riderName)
            .property("driverName", &RQTripReceipt::m_driverName)
            .property("vehicleImageURL", &RQTripReceipt::m_vehicleImageURL)
            .property("driverImageURL", &RQTripReceipt::m_driverImageURL)
            .property("pickupAddress", &RQTripReceipt::m_pickupAddress)
            .property("dropoffAddress", &RQTripReceipt::m_dropoffAddress)
            .property("rating", &RQTripReceipt::m_rating)
            .property("smallMapImageURLString", &RQTripReceipt::m_smallMapImageURLString)
            .property("largeMapImageURLString", &RQTripReceipt::m_largeMapImageURLString)
            .property("territoryId", &RQTripReceipt::m_territoryId)
            .property("vehicleMake", &RQTripReceipt::m_vehicleMake)
            .property("vehicleModel", &RQTripReceipt::m_vehicleModel)
            .property("status", &RQTripReceipt::m_status)
            .property("tripDuration", &RQTripReceipt::m_tripDuration)
            .property("distanceText", &RQTripReceipt::m_distanceText)
            .property("distance", &RQTripReceipt::m_distance)
            .property("vehicleType", &RQTripReceipt::m_vehicleType)
            .property("isSurgeTrip", &RQTripReceipt::m_isSurgeTrip)
            .property("surgeInfo", &RQTripReceipt::m_surgeInfo)
            .property("fullReceiptDataAdded", &RQTripReceipt::m_fullReceiptDataAdded)
            .property("chargeModifiers", &RQTripReceipt::m_chargeModifiers)
            .property("primaryCharges", &RQTripReceipt::m_primaryCharges)
            .property("fareTotal", &RQTripReceipt::m_fareTotal)
            .property("fareTotalString", &RQTripReceipt::m_fareTotalString)
            .property("fareSubtotal", &RQTripReceipt::m_fareSubtotal)
            .property("fareSubtotalString", &RQTripReceipt::m_fareSubtotalString)
            .property("amountCharged", &RQTripReceipt::m_amountCharged)
            .property("splitDeductions", &RQTripReceipt::m_splitDeductions)
            .property("creditCardName", &RQTripReceipt::m_creditCardName)
            .property("creditCardType", &RQTripReceipt::m_creditCardType);
        for (const auto& [property, keyPath] : JSONKeyPathsByPropertyKey())
            builder.JSONKeyPath(property, keyPath);
        // Set by the details request only, never read.
        builder.JSONKeyPath("fullReceiptDataAdded", std::nullopt);
        builder.JSONTransformer("status", statusJSONTransformer())
            .JSONTransformer("date", dateJSONTransformer())
            .JSONTransformer("tripDuration", tripDurationJSONTransformer())
            .JSONTransformer("creditCardName", creditCardNameJSONTransformer())
            .JSONTransformer("creditCardType", creditCardTypeJSONTransformer())
            .JSONTransformer("isSurgeTrip", isSurgeTripJSONTransformer());
        return builder.build();
    }();
    return *cls;
}

const std::map<std::string, std::string>& RQTripReceipt::JSONKeyPathsByPropertyKey()
{
    // A dot steps into a nested object, so "stats.duration" is "duration" inside "stats". The fare
    // properties with similar names read different places: fareTotal takes "fare_local_string" and
    // fareTotalString takes "strings.total".
    static const std::map<std::string, std::string> keys {
        { "tripId", "id" },
        { "riderName", "client_name" },
        { "driverName", "driver_name" },
        { "vehicleImageURL", "vehicle_image_url" },
        { "driverImageURL", "driver_picture_url" },
        { "pickupAddress", "pickup_address" },
        { "dropoffAddress", "dropoff_address" },
        { "rating", "driver_rating" },
        { "smallMapImageURLString", "route_map_url" },
        { "largeMapImageURLString", "map_url" },
        { "territoryId", "territory_id" },
        { "vehicleMake", "make" },
        { "vehicleModel", "model" },
        { "tripDuration", "stats.duration" },
        { "distanceText", "stats.distance_label" },
        { "distance", "stats.distance" },
        { "vehicleType", "stats.vehicle_type" },
        { "isSurgeTrip", "is_surge_trip" },
        { "surgeInfo", "details.surge" },
        { "chargeModifiers", "details.charge_modifiers" },
        { "primaryCharges", "details.primary_charges" },
        { "fareTotal", "fare_local_string" },
        { "fareTotalString", "strings.total" },
        { "fareSubtotal", "details.subtotal" },
        { "fareSubtotalString", "strings.subtotal" },
        { "amountCharged", "amount_charged" },
        { "splitDeductions", "details.split_deductions" },
        { "creditCardName", "payment.card_display_name" },
        { "creditCardType", "payment.card_icon" },
    };
    return keys;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::statusJSONTransformer()
{
    // A status the client does not know is kept as no status rather than losing the trip.
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              static const std::array<std::pair<const char*, RQTripReceiptStatus>, 4> table { {
                  { "completed", RQTripReceiptStatus::Completed },
                  { "canceled", RQTripReceiptStatus::Canceled },
                  { "fare_split", RQTripReceiptStatus::FareSplit },
                  { "driver_canceled", RQTripReceiptStatus::DriverCanceled },
              } };
              // The match is exact, letter case included: "canceled" is found, "Canceled" falls
              // through to None, as does a status that is no text.
              if (const std::string* text = receiptText(value)) {
                  for (const auto& [name, status] : table) {
                      if (*text == name)
                          return platform::PropertyValue(static_cast<std::int64_t>(status));
                  }
              }
              return platform::PropertyValue(static_cast<std::int64_t>(RQTripReceiptStatus::None));
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::dateJSONTransformer()
{
    // The fixed locale keeps parsing independent of the device's language and region settings.
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              // Made once for the process; the formatter serialises its calls.
              static const platform::DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ", "en_US_POSIX");
              const std::string* text = receiptText(value);
              if (!text)
                  return platform::PropertyValue();
              // A text that does not fit the pattern gives an empty value, just as a missing one
              // does.
              auto seconds = formatter.dateFromString(*text);
              return seconds ? platform::PropertyValue(*seconds) : platform::PropertyValue();
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::tripDurationJSONTransformer()
{
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const std::string* text = receiptText(value);
              if (!text)
                  return platform::PropertyValue();
              // The parts are views into the value's own text, which outlives this call, so
              // nothing is copied.
              std::vector<std::string_view> parts;
              std::string_view rest(*text);
              while (true) {
                  const auto colon = rest.find(':');
                  // Without a further colon the position is npos and substr takes all that is
                  // left, so the last part is added before the loop ends. Two colons give three
                  // parts.
                  parts.push_back(rest.substr(0, colon));
                  if (colon == std::string_view::npos)
                      break;
                  rest.remove_prefix(colon + 1);
              }
              // "05:30" could be hours and minutes or minutes and seconds, so anything but three
              // parts gives no duration.
              if (parts.size() != 3)
                  return platform::PropertyValue();
              // "01:05:30s" gives 3600 + 300 + 30 = 3930 seconds. The parts are not held to clock
              // ranges: "00:90:00" gives 5400.
              const double seconds = static_cast<double>(receiptLeadingInteger(parts[0])) * 3600
                  + static_cast<double>(receiptLeadingInteger(parts[1])) * 60
                  + static_cast<double>(receiptLeadingInteger(parts[2]));
              return platform::PropertyValue(seconds);
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::creditCardNameJSONTransformer()
{
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const std::string* text = receiptText(value);
              if (!text)
                  return platform::PropertyValue();
              static constexpr std::string_view entity = "&bull;";
              std::string name;
              std::string_view rest(*text);
              // The search restarts in what is left after each entity, so neighbours are found as
              // well: "&bull;&bull; 4242" becomes two bullets, a space and 4242. Other entities
              // stay as they are.
              for (auto at = rest.find(entity); at != std::string_view::npos; at = rest.find(entity)) {
                  name.append(rest.substr(0, at));
                  name.append("\u2022");
                  rest.remove_prefix(at + entity.size());
              }
              // Adds the tail after the last entity, or the whole text when there was none.
              name.append(rest);
              return platform::PropertyValue(std::move(name));
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::creditCardTypeJSONTransformer()
{
    // The brands the card pictures are found by, named exactly; capitalising the token alone gave
    // "Diners" and "Mastercard", which find no picture.
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              static const std::array<std::pair<std::string_view, std::string_view>, 7> brands { {
                  { "visa", kCardBrandVisa },
                  { "mastercard", kCardBrandMasterCard },
                  { "amex", kCardBrandAmericanExpress },
                  { "american_express", kCardBrandAmericanExpress },
                  { "discover", kCardBrandDiscover },
                  { "jcb", kCardBrandJCB },
                  { "diners_club", kCardBrandDinersClub },
              } };
              const std::string* text = receiptText(value);
              if (!text)
                  return platform::PropertyValue();
              std::string token = *text;
              // The whole token is lowered for the table lookup, so "VISA" and "visa" find the
              // same brand. The original text is left alone for the fallback below.
              std::transform(token.begin(), token.end(), token.begin(),
                  [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
              for (const auto& [icon, brand] : brands) {
                  if (token == icon)
                      return platform::PropertyValue(std::string(brand));
              }
              // A token outside the table is named by its part before the first underscore:
              // "gift_card" gives "Gift". Without an underscore find gives npos and the whole text
              // is used.
              std::string brand = receiptCapitalizedWords(std::string_view(*text).substr(0, text->find('_')));
              // Plain "amex" was already found in the table; this catches longer tokens such as
              // "amex_corporate", whose first part capitalises to "Amex".
              if (brand == "Amex")
                  brand = kCardBrandAmericanExpress;
              return platform::PropertyValue(std::move(brand));
          });
    return transformer;
}

std::shared_ptr<platform::ValueTransformer> RQTripReceipt::isSurgeTripJSONTransformer()
{
    // A flag cannot be empty, and a receipt whose flag came as null must not vanish from the
    // history: null, and anything that is no flag or number, reads as no surge.
    static const auto transformer
        = platform::ValueTransformer::withForwardBlock([](const platform::PropertyValue& value) {
              const platform::Json* json = value.json();
              if (!json)
                  return platform::PropertyValue(false);
              return platform::PropertyValue(platform::jsonBool(*json).value_or(false));
          });
    return transformer;
}

// Copies over what the details know and keeps this receipt's own value wherever they have none, so
// a sparse answer does not erase fields already read.
void RQTripReceipt::mergeNonNilValuesForKeysFromModel(const RQTripReceipt& details)
{
    for (const std::string& key : propertyKeys()) {
        // The status already held is kept. An unknown status is read as the number of None, not as
        // an empty value, so the test for empty values below is not what protects it.
        if (key == "status")
            continue;
        if (details.valueForKey(key).isNone())
            continue;
        mergeValueForKeyFromModel(key, details);
    }
}

void RQTripReceipt::setFullReceiptDataAdded(bool v)
{
    setProperty(m_fullReceiptDataAdded, v);
}

int RQTripReceipt::ratingStars() const
{
    // Converting NaN or infinity to int is undefined, so both count as no rating, like a missing
    // one.
    if (!m_rating || !std::isfinite(*m_rating))
        return 0;
    // Halves round away from zero, and clamping comes before the conversion: 4.5 gives 5, 4.4
    // gives 4, 7 gives 5 and -1 gives 0.
    return static_cast<int>(std::clamp(std::round(*m_rating), 0.0, 5.0));
}

// A split fare and an unknown status both count as not canceled.
bool RQTripReceipt::isCanceled() const
{
    return status() == RQTripReceiptStatus::Canceled || status() == RQTripReceiptStatus::DriverCanceled;
}

// The lines are built anew from the stored JSON at each call, so keep the result when it is needed
// more than once.
std::vector<RQTripReceiptChargeLine> RQTripReceipt::primaryChargeLines() const
{
    return chargeLinesFromJson(m_primaryCharges);
}

std::vector<RQTripReceiptChargeLine> RQTripReceipt::chargeModifierLines() const
{
    return chargeLinesFromJson(m_chargeModifiers);
}

std::vector<RQTripReceiptChargeLine> RQTripReceipt::splitDeductionLines() const
{
    return chargeLinesFromJson(m_splitDeductions);
}

std::optional<RQTripReceiptChargeLine> RQTripReceipt::surgeLine() const
{
    // Surge data is one object, not a list, so it gives a single line or none.
    if (!m_surgeInfo || !m_surgeInfo->is_object())
        return std::nullopt;
    return chargeLineFromJson(*m_surgeInfo);
}

// Adds the primary charges only; modifiers, surge and split deductions stay out. One line with a
// missing or unreadable amount gives no text at all, since a partial sum would pass for the full
// fare.
std::optional<std::string> RQTripReceipt::normalFareText() const
{
    const auto lines = primaryChargeLines();
    if (lines.empty())
        return std::nullopt;
    std::optional<RQMoneyText> first;
    double sum = 0;
    for (const auto& line : lines) {
        if (!line.amount)
            return std::nullopt;
        auto money = RQParseMoneyText(*line.amount);
        if (!money)
            return std::nullopt;
        // The first amount sets the style the others must match. A minus is no longer in the
        // prefix by now, so "$5.00" and "-$1.00" agree and give "$4.00".
        if (!first) {
            first = money;
        } else if (receiptMoneyAffix(money->prefix) != receiptMoneyAffix(first->prefix)
            || receiptMoneyAffix(money->suffix) != receiptMoneyAffix(first->suffix)) {
            return std::nullopt; // Amounts of different currencies have no sum.
        }
        // The finest precision among the amounts is used, so that no digits are rounded away:
        // "$5.0" and "$2.50" give "$7.50", not "$7.5".
        if (first->fractionDigits < money->fractionDigits)
            first->fractionDigits = money->fractionDigits;
        sum += money->value;
    }
    return RQFormatMoneyLike(*first, sum);
}

// Splits a text around its first number into prefix, value and suffix, and notes how the number
// was written so that RQFormatMoneyLike() can write another in the same way. A text without a
// digit gives nullopt.
std::optional<RQMoneyText> RQParseMoneyText(std::string_view text)
{
    const auto digit = std::find_if(
        text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digit == text.end())
        return std::nullopt;
    // Starting at the first digit leaves a dot that belongs to the currency in the prefix: "Rs.
    // 250" has the prefix "Rs. " and the value 250.
    std::size_t start = static_cast<std::size_t>(digit - text.begin());
    std::size_t end = start;
    while (end < text.size() && isReceiptMoneyChar(text[end]))
        ++end;
    // A separator that ends the run belongs to the text after it ("12.").
    while (end > start && !std::isdigit(static_cast<unsigned char>(text[end - 1])))
        --end;
    RQMoneyText money;
    std::string prefix(text.substr(0, start));
    // A minus anywhere before the number ("-$3.00", "$-3.00") makes it negative.
    bool negative = false;
    if (auto minus = prefix.find('-'); minus != std::string::npos) {
        negative = true;
        // The minus is taken out because the sign lives in the value; left in the prefix it would
        // be written again when formatting.
        prefix.erase(minus, 1);
    }
    money.prefix = prefix;
    money.suffix = std::string(text.substr(end));
    const std::string_view number = text.substr(start, end - start);

    // The last separator is the decimal one when both kinds appear, or when it is followed by
    // other than exactly three digits; otherwise it groups thousands.
    const auto lastSeparator = number.find_last_of(".,");
    bool hasDecimal = false;
    // A number without separators leaves the separators and the fraction digits of RQMoneyText at
    // their initial values.
    if (lastSeparator != std::string_view::npos) {
        const char separator = number[lastSeparator];
        const char other = separator == '.' ? ',' : '.';
        const std::size_t digitsAfter = number.size() - lastSeparator - 1;
        const bool bothKinds = number.find(other) != std::string_view::npos;
        // find gives the first occurrence, so it differs from the last one only when the separator
        // appears more than once.
        const bool repeated = number.find(separator) != lastSeparator;
        // "1,234.56" has both kinds, so the dot is decimal. "12,5" has one comma and one digit
        // after it, so the comma is decimal. "1,234" and "1.234.567" have only grouping separators
        // and read as 1234 and 1234567.
        hasDecimal = bothKinds || (!repeated && digitsAfter != 3);
        // The two roles go to different characters in either case: when the dot groups, as in
        // "1.234.567", the comma becomes the decimal separator for any fraction written later.
        money.decimalSeparator = hasDecimal ? separator : other;
        money.groupingSeparator = hasDecimal ? other : separator;
        if (hasDecimal)
            money.fractionDigits = static_cast<int>(digitsAfter);
    }
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (!std::isdigit(static_cast<unsigned char>(c)))
            continue;
        // hasDecimal is tested first because lastSeparator is a real position only then. For
        // "12.50" the digits before the dot build 12, then 5 adds 0.5 and 0 adds nothing.
        if (hasDecimal && i > lastSeparator) {
            scale /= 10;
            fraction += (c - '0') * scale;
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    money.value = (whole + fraction) * (negative ? -1 : 1);
    return money;
}

// Writes the value with the affixes, separators and precision of `like`, with any minus before the
// prefix: -1234.5 in the style of "$1.00" gives "-$1,234.50".
std::string RQFormatMoneyLike(const RQMoneyText& like, double value)
{
    const int digits = std::clamp(like.fractionDigits, 0, 6);
    char buffer[64];
    // The sign is left out here so that the grouping below counts digits only.
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, std::fabs(value));
    std::string plain(buffer);
    const auto dot = plain.find('.');
    // With no fraction digits there is no dot; find then gives npos and the whole text is taken.
    std::string whole = plain.substr(0, dot);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come, so groups form from the right: "1234567" gets
        // separators before the 2 and the 5. The test on i keeps "123456" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.push_back(like.groupingSeparator);
        grouped.push_back(whole[i]);
    }
    if (dot != std::string::npos) {
        grouped.push_back(like.decimalSeparator);
        grouped.append(plain.substr(dot + 1));
    }
    // The rounded text decides whether a minus is shown: -0.001 with two digits is "0.00" and gets
    // none.
    const bool negative = value < 0 && std::stod(plain) != 0;
    return (negative ? "-" : "") + like.prefix + grouped + like.suffix;
}

} // namespace rider
