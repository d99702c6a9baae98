#pragma once

// "Languages": every language the application ships a string table for, by its English name, with
// a row that goes back to the desktop's own language while one is chosen. A choice ends the
// application, which starts again in that language. Main thread only.

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rider {

// The language codes of the string tables in `folder`: files "<code>.json" whose code has 2 or 5
// characters, but for "cn", sorted.
std::vector<std::string> RQDeveloperLanguageCodesInFolder(const std::filesystem::path& folder);

class RQDeveloperLanguagesViewController final : public RQDeveloperTableViewController {
public:
    static constexpr const char* kFooter
        = "The Tavo app will restart immediately after selection in order for the change to take effect.";

    static std::shared_ptr<RQDeveloperLanguagesViewController> create();
    RQDeveloperLanguagesViewController();

    const std::vector<std::string>& languageCodes() const { return m_languageCodes; }

    void viewDidLoad() override;
    int numberOfSections(platform::TableView&) override;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(platform::TableView&, int section) override;

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override;

private:
    // Whether the reset row shows (an employee chose a language).
    bool showsReset() const;
    int languagesSection() const { return showsReset() ? 1 : 0; }

    std::vector<std::string> m_languageCodes;
};

} // namespace rider
