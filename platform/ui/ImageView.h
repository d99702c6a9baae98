#pragma once

// A view that shows an image (a highlighted one while highlighted), placed by its content mode.
// Resizable images stretch their middle when scaled to fill. Its natural size is the image's.
// It can also play a sequence of pictures, on the clock, then rest on its still image.
//
//   auto pin = platform::ImageView::create(platform::Image::named("map_pin"));
//   pin->setContentMode(platform::ContentMode::Center);
//
//   indicator->setAnimationImages(frames);      // 30 a second unless a duration is set
//   indicator->setAnimationRepeatCount(1);      // 0 repeats for ever
//   indicator->startAnimating();

#include "platform/ui/View.h"

#include <vector>

namespace platform {

class Image;
class Timer;

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::shared_ptr<const Image> image = nullptr);
    ImageView();
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    const std::shared_ptr<const Image>& image() const { return m_image; }
    // Virtual so that a subclass can follow the changes of its picture.
    virtual void setImage(std::shared_ptr<const Image>);
    const std::shared_ptr<const Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<const Image>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    // The picture sequence. Setting any of these leaves a running sequence as it is until the
    // next startAnimating().
    using Images = std::vector<std::shared_ptr<const Image>>;
    const Images& animationImages() const { return m_animationImages; }
    void setAnimationImages(Images);
    // The time of one pass over the sequence; zero (the default) means 30 pictures a second.
    Duration animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(Duration d) { m_animationDuration = d; }
    // Passes before the sequence ends and the still image shows again; 0 repeats for ever.
    unsigned animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(unsigned c) { m_animationRepeatCount = c; }
    // Plays the sequence from its first picture (nothing without pictures).
    void startAnimating();
    // Ends the sequence at once; the still image shows.
    void stopAnimating();
    bool isAnimating() const { return m_sequenceTimer != nullptr; }
    // The picture on screen now: the sequence's current picture while it plays.
    std::shared_ptr<const Image> displayedImage() const;

    // View
    void setContentMode(ContentMode) override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    AccessibilityTraits accessibilityTraits() const override;

private:
    void updateContents();
    void showSequenceFrame();
    Duration frameInterval() const;

    std::shared_ptr<const Image> m_image;
    std::shared_ptr<const Image> m_highlightedImage;
    bool m_highlighted { false };
    Images m_animationImages;
    Duration m_animationDuration {};
    unsigned m_animationRepeatCount { 0 };
    TimePoint m_sequenceStart {};
    std::shared_ptr<Timer> m_sequenceTimer; // Set while the sequence plays.
};

} // namespace platform
