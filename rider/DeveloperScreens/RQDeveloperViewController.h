#pragma once

// "Employee Settings": one grouped list through which an admin rider reads and changes every
// developer setting (RQDeveloperRider.h), picks a test server and opens the employee sub-screens.
// The About screen pushes it for admin riders only. The list keeps no state of its own: every row
// is read from the store each time the list reloads (when the screen is about to appear and after
// every change), a row's switch and a tap on the row are the same action, and choices are asked in
// alerts whose clearing button shows only while a value is forced. Settings the program reads only
// once per run end the application at once, so that the next start applies them. Main thread only.
//
//   navigation->pushViewController(rider::RQDeveloperViewController::create(), platform::Animated::Yes);

#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/graphics/Color.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQVehicleView;

class RQDeveloperViewController final : public RQViewController,
                                        public RQTitleBarDelegate,
                                        public RQGroupedTableViewDataSource,
                                        public RQGroupedTableViewDelegate,
                                        public platform::AlertViewDelegate {
public:
    enum Section {
        kNavigationSection = 0,
        kSettingsSection = 1,
        kAnalyticsSection = 2,
        kMessagingSection = 3,
        kFakeSurgeSection = 4,
        kFakeVehicleViewPropertiesSection = 5,
        kAppConfigSection = 6,
        kVersionsSection = 7,
        kNumberOfSections = 8,
    };
    // The alerts, told apart by their tags.
    enum AlertTag {
        kTestJSONURLAlertTag = 0,
        kMultiplierAlertTag = 1,
        kScreenTypeAlertTag = 2,
        kCoordinateSystemAlertTag = 3,
        kGeocodingServiceAlertTag = 4,
        kMapEngineAlertTag = 5,
        kLocationSearchPresentationAlertTag = 6,
        kApplePayAlertTag = 7,
        kFavoritePlacesModeAlertTag = 8,
        kRideNowAlertTag = 9,
        kRideNowVerificationAlertTag = 10,
        kVehicleSliderStyleAlertTag = 11,
        kAddressEntryModeAlertTag = 14,
        kNoticeAlertTag = 15,
    };
    static constexpr double kDefaultFakeSurgeMultiplier = 1.987;
    static constexpr double kTableBottomGap = 44;
    // Where "Use Engineering.json" points the in-app messages.
    static constexpr const char* kEngineeringMessagesURL = "https://engineering.tavo.com/messaging/Engineering.json";

    static std::shared_ptr<RQDeveloperViewController> create();
    ~RQDeveloperViewController() override;

    const std::shared_ptr<RQGroupedTableView>& tableView() const { return m_tableView; }
    // The choice or text alert shown last, while it shows.
    std::shared_ptr<platform::AlertView> shownAlert() const;

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;

    // RQTitleBarDelegate: pops the screen and brings the request screen's strip back.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQGroupedTableViewDataSource
    int numberOfRowsInSection(RQGroupedTableView&, int section) override;
    std::optional<int> numberOfSections(RQGroupedTableView&) override { return kNumberOfSections; }
    void configureCell(RQGroupedTableView&, platform::TableViewCell&, const platform::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(RQGroupedTableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(RQGroupedTableView&, int section) override;

    // RQGroupedTableViewDelegate
    void didSelectRow(RQGroupedTableView&, const platform::IndexPath&) override;

    // platform::AlertViewDelegate
    void alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex) override;

private:
    // One row as the store has it now: what it shows and what a tap does.
    struct Row {
        std::string text;
        std::string detail;
        platform::Color detailColor;
        std::optional<bool> switchOn; // A switch row shows this.
        bool shrinkDetailToFit { false };
        std::function<void(RQDeveloperViewController&)> select;
    };

    // A row that only shows a text and a detail.
    static Row textRow(std::string text, std::string detail, platform::Color);
    Row rowAt(const platform::IndexPath&) const;
    Row navigationRow(int row) const;
    Row settingsRow(int row) const;
    Row messagingRow(int row) const;
    Row fakeSurgeRow(int row) const;
    Row fakeVehicleViewPropertiesRow(int row) const;
    Row appConfigRow(int row) const;
    Row versionRow(int row) const;

    // The city's products, in its order.
    static std::vector<std::shared_ptr<RQVehicleView>> vehicleViews();

    // An alert offering `choices` after "Cancel"; the title or the message names the choice.
    void showChoiceAlert(int tag, std::optional<std::string> title, std::optional<std::string> message,
        std::vector<std::string> choices);
    // An alert with one text field holding `text`, "Cancel" and "OK".
    void showTextAlert(int tag, std::optional<std::string> title, const std::string& placeholder,
        const std::string& text, platform::KeyboardType);
    void showNotice(const std::string& title, const std::string& message);

    void push(std::shared_ptr<platform::ViewController>);
    void toggleFakeSurge(const std::string& vehicleViewID);
    void forceVehicleSliderStyle(std::optional<std::int64_t>);
    void clearSeenAndOpenedMessages();
    void reload();
    // The row under a switch: toggling it is tapping the row.
    void switchDidChange(platform::Control&);

    std::shared_ptr<RQGroupedTableView> m_tableView;
    std::weak_ptr<platform::AlertView> m_shownAlert;
};

} // namespace rider
