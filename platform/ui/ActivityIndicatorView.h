#pragma once

// The spinning wheel that says "working": twelve spokes of fading colour turning in steps while
// animating, hidden when stopped (unless told otherwise).
//
//   auto spinner = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::Gray);
//   spinner->setCenter(view->center());
//   spinner->startAnimating();

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace platform {

class ActivityIndicatorView : public View {
public:
    enum class Style { White, WhiteLarge, Gray };
    // One turn takes this long.
    static constexpr Duration kTurnDuration = std::chrono::seconds(1);

    static std::shared_ptr<ActivityIndicatorView> create(Style = Style::White);
    explicit ActivityIndicatorView(Style = Style::White);
    ~ActivityIndicatorView() override;

    Style style() const { return m_style; }
    void setStyle(Style);
    const Color& color() const { return m_color; }
    void setColor(const Color&);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // View
    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    void didMoveToWindow() override;
    std::string accessibilityLabel() const override;

private:
    double side() const;
    void buildSpokes();
    void startSpinning();

    Style m_style;
    Color m_color;
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
    std::shared_ptr<Layer> m_wheel;
};

} // namespace platform
