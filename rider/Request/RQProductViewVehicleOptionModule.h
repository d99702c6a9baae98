#pragma once

// The product panel's row of vehicle buttons: the members of the selected group of products,
// shown while that group holds two or more. A tap on a button tells the delegate, which reads the
// new selection. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace platform {
class Control;
}

namespace rider {

class RQProductViewVehicleOptionModule;
class RQVehicleSelectionSubGroupContainerView;
class RQVehicleViewGroup;
class RQVehicleViewRider;

class RQProductViewVehicleOptionModuleDelegate {
public:
    virtual ~RQProductViewVehicleOptionModuleDelegate() = default;
    virtual void productViewOptionModuleDidChangeSelection(RQProductViewVehicleOptionModule&) { }
};

class RQProductViewVehicleOptionModule : public platform::ViewController {
public:
    static std::shared_ptr<RQProductViewVehicleOptionModule> create();
    RQProductViewVehicleOptionModule();
    ~RQProductViewVehicleOptionModule() override;

    std::weak_ptr<RQProductViewVehicleOptionModuleDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQProductViewVehicleOptionModuleDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<RQVehicleSelectionSubGroupContainerView>& optionView() const { return m_optionView; }
    // The row's selected product's id.
    std::optional<platform::Json> selectedVehicleViewID() const;
    // Rebuilds the row only for a group whose identifier differs from the shown one's; a new
    // selection within the shown group is left to the row.
    void setVehicleViewGroup(const std::shared_ptr<RQVehicleViewGroup>&, const std::shared_ptr<RQVehicleViewRider>& selected);

    // ViewController
    void loadView() override;

private:
    void didTapButton(platform::Control&);

    std::shared_ptr<RQVehicleSelectionSubGroupContainerView> m_optionView;
    std::weak_ptr<RQProductViewVehicleOptionModuleDelegate> m_delegate;
};

} // namespace rider
