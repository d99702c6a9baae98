/*
 * A web page with a fixed address: after the base class has loaded its view, it hides the right
 * title button, starts the load and sets the title. The title is set in updateStrings(), apart
 * from the load, so it can be refreshed without fetching the page again.
 */
#include "rider/Legal/RQCopyrightViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

std::shared_ptr<RQCopyrightViewController> RQCopyrightViewController::create()
{
    return std::make_shared<RQCopyrightViewController>();
}

std::string RQCopyrightViewController::localizedScreenName()
{
    return localized("copyright");
}

std::string RQCopyrightViewController::contentURL()
{
    return legalPageURL("/legal/%@/copyright?plain=true");
}

void RQCopyrightViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    titleBar()->setRightButtonVisible(false);
    loadURL(contentURL());
    updateStrings();
}

void RQCopyrightViewController::updateStrings()
{
    setUpTitleBar(localizedCapitals("copyright"));
}

} // namespace rider
