#pragma once

// A flat control: a white shape with a hairline grey border and optionally rounded corners, with a
// title and an optional pair of pictures (one shown at rest, one while touched). While touched
// the shape turns accent blue, or a soft grey for buttons on white panels. Four layout styles
// place picture and title:
//   0  picture at the top, small centred title along the bottom edge
//   1  picture in a 25-point column on the left, title beside it
//   2  title only, left-aligned (corners rounded by 3 instead of 4)
//   3  title only, centred, small
// Subclasses change the touch colours through buttonDidTouchDown() and buttonDidTouchUp().
// Main thread only.
//
//   auto cash = rider::RQFlatButton::create({ 0, 0, 160, 60 }, rider::RQRectCorner::TopLeft);
//   cash->setTouchDownImage(cashDown, cashUp);
//   cash->setTitle("Cash");
//   cash->addTarget(this, &PaymentPanel::cashTapped, platform::ControlEvent::TouchUpInside);

#include "platform/ui/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
class ShapeLayer;
} // namespace platform

namespace rider {

// Which corners of a rectangle a shape rounds.
namespace RQRectCorner {
inline constexpr unsigned TopLeft = 1U << 0;
inline constexpr unsigned TopRight = 1U << 1;
inline constexpr unsigned BottomLeft = 1U << 2;
inline constexpr unsigned BottomRight = 1U << 3;
inline constexpr unsigned AllCorners = TopLeft | TopRight | BottomLeft | BottomRight;
} // namespace RQRectCorner

class RQFlatButton : public platform::Control {
public:
    // Square corners.
    static std::shared_ptr<RQFlatButton> create(const platform::Rect& frame);
    static std::shared_ptr<RQFlatButton> create(const platform::Rect& frame, unsigned roundedCorners);
    explicit RQFlatButton(const platform::Rect& frame);
    RQFlatButton(const platform::Rect& frame, unsigned roundedCorners);
    ~RQFlatButton() override;

    // The visible shape, under the picture and the title.
    const std::shared_ptr<platform::ShapeLayer>& maskLayer() const { return m_maskLayer; }
    // RQRectCorner bits.
    unsigned roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(unsigned);
    int style() const { return m_style; }
    // Styles 2 and 3 have no picture: switching to them drops it for good.
    void setStyle(int);
    // Empty until set.
    std::string title() const;
    void setTitle(const std::string&);
    // Shown while touched and at rest; the picture's place takes the touch-down picture's size.
    void setTouchDownImage(
        std::shared_ptr<const platform::Image> touchDown, std::shared_ptr<const platform::Image> touchUp);
    const std::shared_ptr<const platform::Image>& touchDownImage() const { return m_touchDownImage; }
    const std::shared_ptr<const platform::Image>& touchUpImage() const { return m_touchUpImage; }
    // Fades title and picture; the shape still takes the touch colour.
    bool isDimmed() const { return m_dimmed; }
    void setDimmed(bool);
    // A soft grey touch colour and no white title while touched (the title part applies to a
    // title made after this is set).
    bool useSoftWhiteBackgroundTouchColor() const { return m_useSoftWhiteBackgroundTouchColor; }
    void setUseSoftWhiteBackgroundTouchColor(bool soft) { m_useSoftWhiteBackgroundTouchColor = soft; }

    // Null until the first title or picture.
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }

    // Control
    void setHighlighted(bool) override;
    // View
    void layoutSubviews() override;

protected:
    // The shape's colour while touched, and after.
    virtual void buttonDidTouchDown();
    virtual void buttonDidTouchUp();

private:
    void setup();
    void configureTitleLabel();

    std::shared_ptr<platform::ShapeLayer> m_maskLayer;
    unsigned m_roundedCorners { 0 };
    int m_style { 0 };
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<const platform::Image> m_touchDownImage;
    std::shared_ptr<const platform::Image> m_touchUpImage;
    bool m_dimmed { false };
    bool m_useSoftWhiteBackgroundTouchColor { false };
};

} // namespace rider
