#pragma once

// The kit's button: a custom platform button whose whole look comes from one numbered style (1 to
// 46): title colours per state, font, title shadow, title insets and background pictures, plus
// what the platform button has no per-state table for, kept here for six visual states:
// background colours, gradient layers and border colours. Screens make buttons with
// buttonWithStyle() and then add only a title, an image or a target. Negative hit-target insets
// give a small button a larger touch area. Main thread only.
//
//   auto done = rider::RQButton::buttonWithStyle(3);
//   done->setTitle("Done");
//   done->setFrame({ 15, 600, 345, rider::RQButton::height() });
//   done->setHitTargetEdgeInsets({ -10, -10, -10, -10 });

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class GradientLayer;
class Image;
} // namespace platform

namespace rider {

// The six looks a button has beyond the platform's own per-state tables.
enum class RQButtonVisualState {
    Normal,
    Highlighted,
    Selected,
    SelectedHighlighted,
    Disabled,
    DisabledSelected,
};
inline constexpr std::size_t kRQButtonVisualStateCount = 6;

// One row of the style table, everything a style sets, by visual state where it varies.
struct RQButtonStyleRow {
    template <class T> using PerState = std::array<T, kRQButtonVisualStateCount>;

    PerState<std::optional<platform::Color>> titleColors {};
    std::optional<platform::Font> titleFont {};
    // Normal and highlighted only.
    std::array<std::optional<platform::Color>, 2> titleShadowColors {};
    platform::Size titleShadowOffset {};
    platform::EdgeInsets titleEdgeInsets {};
    // Normal and highlighted only.
    std::array<std::shared_ptr<const platform::Image>, 2> backgroundImages {};
    PerState<std::shared_ptr<platform::GradientLayer>> gradients {};
    PerState<std::optional<platform::Color>> backgroundColors {};
    double cornerRadius { 0 };
    double borderWidth { 0 };
    PerState<std::optional<platform::Color>> borderColors {};
};

class RQButton : public platform::Button {
public:
    // A button of the custom type with `style` applied (none for 0, the style it starts with).
    static std::shared_ptr<RQButton> buttonWithStyle(unsigned style);
    // The same for a subclass of the kit button.
    template <class T> static std::shared_ptr<T> buttonWithStyle(unsigned style)
    {
        auto button = std::make_shared<T>();
        button->setStyle(style);
        return button;
    }
    // Kit buttons take their look from a style only: always throws RQException
    // (NSObjectNotAvailableException).
    [[noreturn]] static void buttonWithType(int type);
    // The standard height of a kit button, for callers' layouts.
    static float height() { return 42; }

    RQButton();
    ~RQButton() override;

    unsigned style() const { return m_style; }
    // Replaces the whole look with the row of `style`; any number outside 1 to 46 clears it.
    // Nothing happens when the button already has that style.
    void setStyle(unsigned style);

    // Applied to the bounds for hit testing; negative insets enlarge the touch area.
    const platform::EdgeInsets& hitTargetEdgeInsets() const { return m_hitTargetEdgeInsets; }
    void setHitTargetEdgeInsets(const platform::EdgeInsets& insets) { m_hitTargetEdgeInsets = insets; }

    // The visual state the button shows now: a disabled button is never highlighted.
    RQButtonVisualState visualState() const;
    const std::shared_ptr<platform::GradientLayer>& gradient(RQButtonVisualState) const;
    const std::optional<platform::Color>& backgroundColor(RQButtonVisualState) const;
    const std::optional<platform::Color>& borderColor(RQButtonVisualState) const;
    using platform::View::backgroundColor;

    // A gradient layer with `colors` from top to bottom, evenly spread.
    static std::shared_ptr<platform::GradientLayer> gradientWithCornerRadius(
        double cornerRadius, const platform::Rect& frame, const std::vector<platform::Color>& colors);

    // View
    bool pointInside(platform::Point, const platform::Event*) const override;
    // LayerDelegate: the gradients follow the button's size.
    void layerBoundsSizeDidChange(platform::Layer&, platform::Size oldSize) override;

protected:
    // Control
    void stateDidChange() override;

private:
    static std::size_t index(RQButtonVisualState s) { return static_cast<std::size_t>(s); }
    // Stores one style row into the button and the platform's per-state tables.
    void applyStyleRow(RQButtonStyleRow row);
    // Shows the background colour, gradient and border colour of the current visual state.
    void updateBackgroundAndBorder();
    void frameGradients();

    RQButtonStyleRow::PerState<std::shared_ptr<platform::GradientLayer>> m_gradients {};
    RQButtonStyleRow::PerState<std::optional<platform::Color>> m_backgroundColors {};
    RQButtonStyleRow::PerState<std::optional<platform::Color>> m_borderColors {};
    unsigned m_style { 0 };
    platform::EdgeInsets m_hitTargetEdgeInsets {};
};

// The row of the style table for `style` (the empty row for numbers without one). Gradients that
// take their frame from the button are built for `bounds`.
RQButtonStyleRow RQButtonStyleRowForStyle(unsigned style, const platform::Rect& bounds);

} // namespace rider
