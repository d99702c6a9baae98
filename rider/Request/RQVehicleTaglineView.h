#pragma once

// The tagline strip the request screen places under the product choice: one tagline control over
// its whole bounds; a tap on it is reported to the delegate (the screen toggles the product
// details). Main thread only.
//
//   auto strip = RQVehicleTaglineView::create();
//   strip->setDelegate(screen);
//   strip->setTagline(product->tagline());

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Control;
}

namespace rider {

class RQVehicleTaglineControl;
class RQVehicleTaglineView;
class RQVehicleViewTagline;

class RQVehicleTaglineViewDelegate {
public:
    virtual ~RQVehicleTaglineViewDelegate() = default;
    virtual void vehicleTaglineViewDidSelectControl(RQVehicleTaglineView&, RQVehicleTaglineControl&) = 0;
};

class RQVehicleTaglineView : public platform::View {
public:
    static std::shared_ptr<RQVehicleTaglineView> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleTaglineView(Passkey, const platform::Rect& frame);
    ~RQVehicleTaglineView() override;

    const std::shared_ptr<RQVehicleViewTagline>& tagline() const;
    void setTagline(std::shared_ptr<RQVehicleViewTagline>);
    std::weak_ptr<RQVehicleTaglineViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQVehicleTaglineViewDelegate> d) { m_delegate = std::move(d); }
    // Identified as "vehicle tagline".
    const std::shared_ptr<RQVehicleTaglineControl>& taglineControl() const { return m_taglineControl; }

    // View: the control's.
    platform::Size intrinsicContentSize() const override;

private:
    void build();
    void handleTouchUpInsideForControl(platform::Control&);

    std::weak_ptr<RQVehicleTaglineViewDelegate> m_delegate;
    std::shared_ptr<RQVehicleTaglineControl> m_taglineControl;
};

} // namespace rider
