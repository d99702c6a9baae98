/*
 * Keeps the last URL asked for in a string shared with the load callbacks, so each can tell on
 * finishing whether its picture is still wanted.
 */
#include "rider/Trip/RQTripPictureSlot.h"

#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace rider {

RQTripPictureSlot::RQTripPictureSlot(const std::shared_ptr<platform::ImageView>& view)
    : m_view(view)
{
}

void RQTripPictureSlot::load(const std::optional<std::string>& url)
{
    const auto view = m_view.lock();
    // The picture shown, asked for again as the list reloads, stays on screen.
    if (view && view->image() && !m_url->empty() && url.value_or(std::string()) == *m_url)
        return;
    *m_url = url.value_or(std::string());
    if (view)
        view->setImage(nullptr);
    if (m_url->empty())
        return;
    platform::ImageLoader::shared()->load(*m_url, {},
        [view = m_view, current = m_url, asked = *m_url](const platform::ImageLoadResult& result) {
            // If the card went from A to B while A was loading, current holds B and asked holds A,
            // so A's picture is dropped.
            if (*current != asked || result.outcome != platform::ImageLoadResult::Outcome::Loaded)
                return;
            if (auto strong = view.lock())
                strong->setImage(result.image);
        });
}

} // namespace rider
