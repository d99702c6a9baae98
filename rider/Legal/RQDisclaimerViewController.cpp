/*
 * A web page configured by its opener, before or after the view loads. The setters store their
 * value and apply it at once only when the view exists; otherwise viewDidLoad() applies what was
 * stored.
 */
#include "rider/Legal/RQDisclaimerViewController.h"

#include "rider/Models/RQLocalizationRider.h"

namespace rider {

std::shared_ptr<RQDisclaimerViewController> RQDisclaimerViewController::create()
{
    return std::make_shared<RQDisclaimerViewController>();
}

void RQDisclaimerViewController::setTitleLocalizationKey(std::string key)
{
    m_titleLocalizationKey = std::move(key);
    if (isViewLoaded())
        updateStrings();
}

// Clearing the address only forgets it: a page already loaded stays on screen.
void RQDisclaimerViewController::setContentURL(std::optional<std::string> url)
{
    m_contentURL = std::move(url);
    if (isViewLoaded() && m_contentURL)
        loadURL(*m_contentURL);
}

void RQDisclaimerViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    if (m_contentURL)
        loadURL(*m_contentURL);
    updateStrings();
}

void RQDisclaimerViewController::updateStrings()
{
    // Without a key the title is empty, and no lookup is made.
    setUpTitleBar(m_titleLocalizationKey.empty() ? std::string() : localizedCapitals(m_titleLocalizationKey));
}

} // namespace rider
