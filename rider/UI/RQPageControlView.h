#pragma once

// A centred row (or column) of round page dots, the current one in the highlight colour, with an
// optional thin outline over the upper half of each dot. With a delegate it is one adjustable
// accessibility element ("Page 2 of 5") that assistive technology can step through; the delegate
// hears of those steps. Main thread only.
//
//   auto dots = std::make_shared<rider::RQPageControlView>(platform::Rect { 0, 300, 375, 10 });
//   dots->setNumberOfPages(3);
//   dots->setCurrentPage(scroll->contentOffset().x / pageWidth);

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace rider {

class RQPageControlView;

class RQPageControlViewDelegate {
public:
    virtual ~RQPageControlViewDelegate() = default;
    virtual void pageControlViewDidSelectPage(RQPageControlView&, std::size_t page) = 0;
};

class RQPageControlView : public platform::View {
public:
    explicit RQPageControlView(const platform::Rect& frame = {});
    ~RQPageControlView() override;

    // 0: a horizontal row; anything else: a vertical column. Shows at the next redraw.
    int direction() const { return m_direction; }
    void setDirection(int direction) { m_direction = direction; }
    std::size_t numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(std::size_t);
    // Capped at the last page; with no pages the value is kept as given.
    std::size_t currentPage() const { return m_currentPage; }
    void setCurrentPage(std::size_t);
    float dotSpacing() const { return m_dotSpacing; }
    void setDotSpacing(float);
    float dotRadius() const { return m_dotRadius; }
    void setDotRadius(float);
    const platform::Color& defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const platform::Color&);
    const platform::Color& highlightedColor() const { return m_highlightedColor; }
    void setHighlightedColor(const platform::Color&);
    // None or clear: no outline. Shows at the next redraw.
    const std::optional<platform::Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<platform::Color> color) { m_shadowColor = std::move(color); }

    std::shared_ptr<RQPageControlViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPageControlViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The square each dot is drawn in, in order.
    std::vector<platform::Rect> dotRects() const;

    // View
    void draw(platform::Context&, const platform::Rect&) override;
    bool isAccessibilityElement() const override;
    platform::AccessibilityTraits accessibilityTraits() const override;
    std::string accessibilityValue() const override;
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

private:
    int m_direction { 0 };
    std::size_t m_numberOfPages { 0 };
    std::size_t m_currentPage { 0 };
    float m_dotSpacing { 2 };
    float m_dotRadius { 1.5F };
    platform::Color m_defaultColor;
    platform::Color m_highlightedColor;
    std::optional<platform::Color> m_shadowColor;
    std::weak_ptr<RQPageControlViewDelegate> m_delegate;
};

} // namespace rider
