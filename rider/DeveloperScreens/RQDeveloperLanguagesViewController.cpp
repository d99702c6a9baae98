/*
 * Lists the languages found as files on disk and writes the chosen code to the shared developer
 * settings. viewDidLoad fills m_languageCodes once, and the table methods index into it by row.
 * The layout depends on the settings at the time of each call: with a language chosen, section 0
 * is the reset row and section 1 the languages; otherwise the languages are section 0. Code that
 * handles a section should therefore compare it with languagesSection(), not with a fixed number.
 */
#include "rider/DeveloperScreens/RQDeveloperLanguagesViewController.h"

#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <system_error>

namespace rider {

std::vector<std::string> RQDeveloperLanguageCodesInFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> codes;
    std::error_code error;
    // The error_code forms keep file system failures from throwing. A folder that cannot be opened
    // gives an empty list, and a failure midway ends the loop with the codes found so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const auto& path = entry->path();
        if (path.extension() != ".json")
            continue;
        const auto code = path.stem().string();
        // Length is the main test: "en" and "pt-BR" pass, while a seven-character name such as
        // "zh-Hans" does not.
        if ((code.size() == 2 || code.size() == 5) && code != "cn")
            codes.push_back(code);
    }
    // A folder's listing has no order of its own; the same list every time is easier to use.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::shared_ptr<RQDeveloperLanguagesViewController> RQDeveloperLanguagesViewController::create()
{
    return std::make_shared<RQDeveloperLanguagesViewController>();
}

RQDeveloperLanguagesViewController::RQDeveloperLanguagesViewController()
    : RQDeveloperTableViewController("Languages", "developerLanguages", false, platform::TableViewStyle::Grouped)
{
}

void RQDeveloperLanguagesViewController::viewDidLoad()
{
    // The application's resource folder: the first folder searched that holds the English table.
    for (const auto& folder : platform::Bundle::main().searchPaths()) {
        std::error_code error;
        // A failed check counts as not found, so the search moves on to the next folder. If none
        // matches, the list stays empty.
        if (std::filesystem::exists(folder / "en.json", error)) {
            m_languageCodes = RQDeveloperLanguageCodesInFolder(folder);
            break;
        }
    }
    // Runs after the search so that the codes are in place before the base class sets up its view.
    RQDeveloperTableViewController::viewDidLoad();
}

bool RQDeveloperLanguagesViewController::showsReset() const
{
    return RQSharedDeveloperRider()->usingLanguageCode();
}

int RQDeveloperLanguagesViewController::numberOfSections(platform::TableView&)
{
    return showsReset() ? 2 : 1;
}

int RQDeveloperLanguagesViewController::numberOfRowsInSection(platform::TableView&, int section)
{
    if (section == languagesSection())
        return static_cast<int>(m_languageCodes.size());
    // Section 0 gets here only while the reset row shows, since otherwise it is the languages
    // section and was answered above.
    return section == 0 ? 1 : 0;
}

std::optional<std::string> RQDeveloperLanguagesViewController::titleForFooterInSection(platform::TableView&, int section)
{
    if (section == languagesSection())
        return std::string(kFooter);
    return std::nullopt;
}

void RQDeveloperLanguagesViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    if (path.section != languagesSection()) {
        cell.textLabel()->setText("Reset to iOS Default");
        return;
    }
    const auto& code = m_languageCodes.at(static_cast<std::size_t>(path.row()));
    cell.textLabel()->setText(RQDeveloperScreenLook::englishLanguageName(code));
    cell.detailTextLabel()->setText(code);
    cell.detailTextLabel()->setTextColor(RQColor::tavoBlack60());
    // An unset language compares unequal to every code, so no row is highlighted then.
    if (RQSharedDeveloperRider()->languageCode() == code) {
        cell.textLabel()->setTextColor(RQColor::tavoAccentBlue100());
        cell.detailTextLabel()->setTextColor(RQColor::tavoAccentBlue100());
    }
}

void RQDeveloperLanguagesViewController::selectRow(const platform::IndexPath& path)
{
    const auto developer = RQSharedDeveloperRider();
    if (path.section != languagesSection()) {
        developer->setLanguageCode(std::nullopt);
        return;
    }
    // A row beyond the list is ignored here, whereas configureCell's at() would throw for it.
    if (static_cast<std::size_t>(path.row()) < m_languageCodes.size())
        developer->setLanguageCode(m_languageCodes[static_cast<std::size_t>(path.row())]);
}

} // namespace rider
