#pragma once

// The fake properties of one product (the developer setting fakeVehicleViewProperties under the
// product's id): forced fare types, no credits, PayPal only, and a fake rates message with its
// link. The message is typed on one line, a backslash followed by n standing for a line break.
// Every change is saved at once. Main thread only.
//
//   navigation->pushViewController(RQDeveloperVehicleViewPropertiesViewController::create(product), ...);

#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/AlertView.h"

#include <memory>
#include <string>

namespace rider {

class RQVehicleView;

// The rates message as typed (a backslash and n for each line break) and back.
std::string RQDeveloperRatesMessageForEditing(const std::string& message);
std::string RQDeveloperRatesMessageFromEditing(const std::string& typed);

class RQDeveloperVehicleViewPropertiesViewController final : public RQDeveloperTableViewController,
                                                             public platform::AlertViewDelegate {
public:
    static constexpr int kMessageAlertTag = 0;
    static constexpr int kURLAlertTag = 1;
    static constexpr const char* kURLPrefill = "http://";

    static std::shared_ptr<RQDeveloperVehicleViewPropertiesViewController> create(std::shared_ptr<RQVehicleView>);
    // A product's id as text, as the developer settings keep it.
    static std::string vehicleViewIDText(const RQVehicleView&);
    explicit RQDeveloperVehicleViewPropertiesViewController(std::shared_ptr<RQVehicleView>);

    const std::shared_ptr<RQVehicleView>& vehicleView() const { return m_vehicleView; }
    // This product's fake properties as stored (an empty object when none).
    platform::Json fakeProperties() const;

    int numberOfSections(platform::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    // platform::AlertViewDelegate: the message's or the URL's answer.
    void alertViewClickedButtonAtIndex(platform::AlertView&, int buttonIndex) override;

protected:
    void configureCell(platform::TableViewCell&, const platform::IndexPath&) override;
    void selectRow(const platform::IndexPath&) override;
    std::string screenTitle() const override;

private:
    std::string vehicleViewID() const;
    bool messageEnabled() const;
    // Stores `properties` as this product's (none when empty), then shows them.
    void save(platform::Json properties);
    void showTextAlert(int tag, std::string title, std::string placeholder, std::string text, platform::KeyboardType);

    std::shared_ptr<RQVehicleView> m_vehicleView;
};

} // namespace rider
