#pragma once

// The expense details of a business trip: an expense code, a memo and whether the trip is
// expensed. Whether the rider skipped or saved the expense fields is kept on the device only and
// never goes to the service. Main thread only.

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQExpenseInfo final : public platform::ModelBase<RQExpenseInfo, RQModel> {
public:
    RQExpenseInfo();
    RQExpenseInfo(std::optional<std::string> code, std::optional<std::string> memo,
        std::optional<bool> isExpensingTrip, bool hasSkippedOrSavedExpenseInfoFields);
    ~RQExpenseInfo() override;
    static const platform::ModelClass& staticModelClass();

    // The expense details of "code", "memo" (texts) and "expenseTrip" (a flag); null gives none.
    // None for none, and none after a log line when a value has another kind or `dictionary` is no
    // object.
    static std::shared_ptr<RQExpenseInfo> modelWithJSONDictionary(const platform::Json* dictionary);
    // {"code", "memo", "expenseTrip"}, an unset value as JSON null.
    platform::Json JSONDictionary() const;
    // True when skipped or saved, or when code and memo both exist and one of them is not empty.
    bool hasValidExpenseInfoValues() const;

    const std::optional<std::string>& code() const { return m_code; }
    void setCode(std::optional<std::string>);
    const std::optional<std::string>& memo() const { return m_memo; }
    void setMemo(std::optional<std::string>);
    const std::optional<bool>& isExpensingTrip() const { return m_expensingTrip; }
    void setExpensingTrip(std::optional<bool>);
    bool hasSkippedOrSavedExpenseInfoFields() const { return m_skippedOrSavedExpenseInfoFields; }
    void setSkippedOrSavedExpenseInfoFields(bool);

private:
    std::optional<std::string> m_code;
    std::optional<std::string> m_memo;
    std::optional<bool> m_expensingTrip;
    bool m_skippedOrSavedExpenseInfoFields { false };
};

} // namespace rider
