#pragma once

// A kit button whose touched and enabled looks cross-dissolve into each other over a quarter of a
// second instead of switching at once. Main thread only.
//
//   auto locate = rider::RQCrossFadeButton::buttonWithStyle(44);

#include "rider/UI/RQButton.h"

namespace rider {

class RQCrossFadeButton : public RQButton {
public:
    static std::shared_ptr<RQCrossFadeButton> buttonWithStyle(unsigned style);

    // Control
    void setHighlighted(bool) override;
    void setEnabled(bool) override;
};

} // namespace rider
