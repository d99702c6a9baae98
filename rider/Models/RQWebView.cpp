/*
 * Holds a web page sent by the service as an id and its HTML text, both replaced on every parse.
 */
#include "rider/Models/RQWebView.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQWebView::RQWebView() = default;
RQWebView::~RQWebView() = default;

const platform::ModelClass& RQWebView::staticModelClass()
{
    // These names, not the service's keys, are used when values are set by name: "HTML" here, but
    // "html" in the response.
    static const auto cls = classBuilder("RQWebView")
                                .property("identifier", &RQWebView::m_identifier)
                                .property("HTML", &RQWebView::m_HTML)
                                .build();
    return *cls;
}

void RQWebView::setIdentifier(std::optional<std::string> v) { setProperty(m_identifier, std::move(v)); }
void RQWebView::setHTML(std::optional<std::string> v) { setProperty(m_HTML, std::move(v)); }

void RQWebView::updateWithPingResponse(const platform::Json* webView)
{
    RQModel::updateWithPingResponse(webView);
    // Falls back to none, so a key missing from a later response clears the earlier value.
    setIdentifier(validatedString(webView, "id", className(), std::nullopt));
    setHTML(validatedString(webView, "html", className(), std::nullopt));
}

} // namespace rider
