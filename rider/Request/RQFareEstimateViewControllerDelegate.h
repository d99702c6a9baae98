#pragma once

// What the fare estimate flow tells the screen that opened it. Both optional. Main thread only.

#include <memory>

namespace platform {
class ViewController;
}

namespace rider {

class RQLocation;

class RQFareEstimateViewControllerDelegate {
public:
    virtual ~RQFareEstimateViewControllerDelegate() = default;
    // A destination was chosen in the search: it becomes the request's destination.
    virtual void fareEstimateViewControllerDidSelectLocation(platform::ViewController&, const std::shared_ptr<RQLocation>&) { }
    // The rider accepted the surge fare on the quote.
    virtual void fareEstimateViewControllerAcceptSurgeFare(platform::ViewController&) { }
};

} // namespace rider
