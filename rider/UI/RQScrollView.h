#pragma once

// A scroll view in which a drag that begins on a kit button still scrolls: the button's touch is
// cancelled instead of keeping the content still. Main thread only.
//
//   auto row = std::make_shared<rider::RQScrollView>(frame);
//   row->addSubview(rider::RQButton::buttonWithStyle(2));

#include "platform/ui/ScrollView.h"

namespace rider {

class RQScrollView : public platform::ScrollView {
public:
    using ScrollView::ScrollView;

    // ScrollView
    bool touchesShouldCancelInContentView(platform::View&) override;
};

} // namespace rider
