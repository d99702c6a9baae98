#pragma once

// A page of HTML the service sends inside another model: a product's confirmation page or a
// surge's page. Opens no update level and announces nothing. Main thread only.

#include "rider/Models/RQModel.h"

#include <optional>
#include <string>

namespace rider {

class RQWebView final : public platform::ModelBase<RQWebView, RQModel> {
public:
    RQWebView();
    ~RQWebView() override;

    static const platform::ModelClass& staticModelClass();

    // "id" and "html" (texts).
    void updateWithPingResponse(const platform::Json* webView) override;

    const std::optional<std::string>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<std::string>);
    const std::optional<std::string>& HTML() const { return m_HTML; }
    void setHTML(std::optional<std::string>);

private:
    std::optional<std::string> m_identifier;
    std::optional<std::string> m_HTML;
};

} // namespace rider
