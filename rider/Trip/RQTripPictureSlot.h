#pragma once

// Loads a past trip's picture (a driver's photo, a route map) by URL into an image view that lists
// reuse: a picture that arrives after the view was given another URL, or none, is dropped, so a
// reused card never shows the previous trip's picture. Main thread only.
//
//   m_photo = RQTripPictureSlot(imageView());
//   m_photo.load(receipt.driverImageURL());   // clears the view, then shows the picture once loaded

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
}

namespace rider {

class RQTripPictureSlot {
public:
    RQTripPictureSlot() = default;
    explicit RQTripPictureSlot(const std::shared_ptr<platform::ImageView>&);

    // Clears the view and loads `url` into it; none or an empty text leaves it empty. The picture
    // of `url` already shown stays.
    void load(const std::optional<std::string>& url);
    // The URL asked for last; empty when none.
    const std::string& url() const { return *m_url; }

private:
    std::weak_ptr<platform::ImageView> m_view;
    // Shared with the pending loads, which compare it with their own URL when they finish.
    std::shared_ptr<std::string> m_url { std::make_shared<std::string>() };
};

} // namespace rider
