#pragma once

// "Identifiers": the device's install identifier (shortened), its push token and its cloud account
// record, for an engineer to look a device up. The push token's row offers "Copy" in the edit
// menu when held down, which puts the token on the pasteboard. Main thread only.

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include <optional>
#include <string>

namespace rider {

// The install identifier as shown: its first and last 4 characters around "...", or
// "Unavailable" when it has fewer than 9 characters (or none).
std::string RQDeveloperShortenedInstallIdentifier(const std::optional<std::string>& identifier);
// The push token's bytes as upper-case hexadecimal, or "Unavailable" when empty (or none).
std::string RQDeveloperPushTokenText(const std::optional<std::string>& tokenBytes);

class RQDeveloperIdentifiersViewController final : public RQDeveloperTableViewController {
public:
    // The action of the edit menu's one command.
    static constexpr const char* kCopyAction = "copy";
    static constexpr int kPushTokenRow = 1;

    static std::shared_ptr<RQDeveloperIdentifiersViewController> create();
    RQDeveloperIdentifiersViewController();

    int numberOfRowsInSection(platform::TableView&, int) override { return 3; }
    std::optional<double> heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override { }
};

} // namespace rider
