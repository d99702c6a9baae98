#pragma once

// The software licences: the page the build writes of the libraries the program links
// ("licenses.html"), followed by the base map's name and the licence of its data as the map
// gives it. Its title is the row's own text, not in capitals. Main thread only.
//
//   navigation->pushViewController(RQLicensesViewController::create(), platform::Animated::Yes);

#include "rider/Legal/RQWebViewController.h"

#include <memory>
#include <string>

namespace rider {

class RQLicensesViewController final : public RQWebViewController {
public:
    static constexpr const char* kMapComponentName = "Base map";

    static std::shared_ptr<RQLicensesViewController> create();
    static std::string localizedScreenName();
    // The page: the bundled licences, then the map's name and licence text.
    static std::string contentHTML();

    void viewDidLoad() override;
};

} // namespace rider
