#pragma once

// "Localization": the language the application runs in, doubled texts for testing long strings, a
// string table to load as if the service had named it, and forgetting every downloaded table. The
// application reads these once per run, so each change ends it and the next start applies it.
// Main thread only.

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include "platform/ui/AlertView.h"

namespace rider {

class RQDeveloperLocalizationViewController final : public RQDeveloperTableViewController,
                                                    public platform::AlertViewDelegate {
public:
    static std::shared_ptr<RQDeveloperLocalizationViewController> create();
    RQDeveloperLocalizationViewController();

    int numberOfRowsInSection(platform::TableView&, int) override { return 4; }
    void viewWillAppear(bool animated) override;
    // platform::AlertViewDelegate: the string table URL's answer.
    void alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex) override;

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override;
};

} // namespace rider
