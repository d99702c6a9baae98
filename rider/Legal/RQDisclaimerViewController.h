#pragma once

// A page whose opener gives its title (a localization key, shown in capitals) and its address:
// the regional notices and a wallet's terms use it. Setting the address once the page is on
// screen loads it at once. Main thread only.
//
//   auto page = RQDisclaimerViewController::create();
//   page->setTitleLocalizationKey("chicago_tnp");
//   page->setContentURL(RQWebViewController::webSiteURL("/legal/global/chi-tnp"));
//   navigation->pushViewController(page, platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQDisclaimerViewController final : public RQWebViewController {
public:
    static std::shared_ptr<RQDisclaimerViewController> create();

    const std::string& titleLocalizationKey() const { return m_titleLocalizationKey; }
    void setTitleLocalizationKey(std::string);
    const std::optional<std::string>& contentURL() const { return m_contentURL; }
    void setContentURL(std::optional<std::string>);

    void viewDidLoad() override;

protected:
    void updateStrings() override;

private:
    std::string m_titleLocalizationKey;
    std::optional<std::string> m_contentURL;
};

} // namespace rider
