/*
 * Converts the expense details of a trip from and to JSON and decides whether they are sufficient.
 * Reading is all or nothing: the first value of a wrong kind drops the whole object with a log
 * line, while a missing or null value just leaves its field unset. The skipped-or-saved flag is
 * neither written nor read, so it is false again in an object made from JSON.
 */
#include "rider/Models/Payment/RQExpenseInfo.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQLogSink.h"

namespace rider {

RQExpenseInfo::RQExpenseInfo() = default;
RQExpenseInfo::RQExpenseInfo(std::optional<std::string> code, std::optional<std::string> memo,
    std::optional<bool> isExpensingTrip, bool hasSkippedOrSavedExpenseInfoFields)
    : m_code(std::move(code))
    , m_memo(std::move(memo))
    , m_expensingTrip(isExpensingTrip)
    , m_skippedOrSavedExpenseInfoFields(hasSkippedOrSavedExpenseInfoFields)
{
}
RQExpenseInfo::~RQExpenseInfo() = default;

const platform::ModelClass& RQExpenseInfo::staticModelClass()
{
    static const auto cls
        = classBuilder("RQExpenseInfo")
              .property("code", &RQExpenseInfo::m_code)
              .property("memo", &RQExpenseInfo::m_memo)
              .property("expensingTrip", &RQExpenseInfo::m_expensingTrip)
              .property("skippedOrSavedExpenseInfoFields", &RQExpenseInfo::m_skippedOrSavedExpenseInfoFields)
              .build();
    return *cls;
}

void RQExpenseInfo::setCode(std::optional<std::string> v) { setProperty(m_code, std::move(v)); }
void RQExpenseInfo::setMemo(std::optional<std::string> v) { setProperty(m_memo, std::move(v)); }
void RQExpenseInfo::setExpensingTrip(std::optional<bool> v) { setProperty(m_expensingTrip, v); }
void RQExpenseInfo::setSkippedOrSavedExpenseInfoFields(bool v) { setProperty(m_skippedOrSavedExpenseInfoFields, v); }

std::shared_ptr<RQExpenseInfo> RQExpenseInfo::modelWithJSONDictionary(const platform::Json* dictionary)
{
    // Null means there are no expense details and is not logged; anything else that is no object
    // is.
    if (!dictionary)
        return nullptr;
    // Logs and yields the empty pointer in one go, so each failing check can simply return it. The
    // reasons name the key at most, not the value.
    auto fail = [](const std::string& why) {
        RQLogLine("Error instantiating [RQExpenseInfo] model: [" + why + "]");
        return std::shared_ptr<RQExpenseInfo>();
    };
    if (!dictionary->is_object())
        return fail("the expense info is no JSON dictionary");
    auto info = std::make_shared<RQExpenseInfo>();
    // The fields are written directly, without the setters, as nobody else holds the new object
    // yet. Code comes before memo, so when both are mistyped only code is logged.
    for (auto [key, member] : { std::pair { "code", &RQExpenseInfo::m_code }, std::pair { "memo", &RQExpenseInfo::m_memo } }) {
        auto it = dictionary->find(key);
        if (it == dictionary->end() || it->is_null())
            continue;
        if (!it->is_string())
            return fail(std::string("the value for key ") + key + " is no text");
        (*info).*member = it->get<std::string>();
    }
    if (auto it = dictionary->find("expenseTrip"); it != dictionary->end() && !it->is_null()) {
        if (it->is_boolean())
            info->m_expensingTrip = it->get<bool>();
        else if (it->is_number())
            info->m_expensingTrip = it->get<double>() != 0;
        else
            return fail("the value for key expenseTrip is no flag");
    }
    return info;
}

platform::Json RQExpenseInfo::JSONDictionary() const
{
    platform::Json json = platform::Json::object();
    // An unset value keeps its key with null, which modelWithJSONDictionary reads back as unset;
    // an empty text stays an empty text.
    json["code"] = m_code ? platform::Json(*m_code) : platform::Json(nullptr);
    json["memo"] = m_memo ? platform::Json(*m_memo) : platform::Json(nullptr);
    json["expenseTrip"] = m_expensingTrip ? platform::Json(*m_expensingTrip) : platform::Json(nullptr);
    return json;
}

bool RQExpenseInfo::hasValidExpenseInfoValues() const
{
    // The flag settles it even when code and memo are both unset.
    if (m_skippedOrSavedExpenseInfoFields)
        return true;
    // Code "A1" with an empty memo will do; code "A1" with an unset memo will not, nor will two
    // empty texts.
    return m_code && m_memo && (!m_code->empty() || !m_memo->empty());
}

} // namespace rider
