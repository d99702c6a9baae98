#pragma once

// A rectangle on screen that draws, lays out its subviews and handles touches. Views form a
// tree: a view owns its subviews and points weakly at its superview; each is backed by a Layer
// that holds its geometry and look, so animating a view animates its layer. Views are held by
// std::shared_ptr. Main thread only.
//
//   auto card = platform::View::create({ 16, 100, 343, 80 });
//   card->setBackgroundColor(platform::Color::white());
//   card->layer()->setCornerRadius(8);
//   card->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
//   window->addSubview(card);
//
//   class BadgeView : public platform::View {
//       void layoutSubviews() override { View::layoutSubviews(); m_count->setFrame(bounds().insetBy(4, 2)); }
//       void draw(platform::Context& context, const platform::Rect&) override { ... }
//   };
//
// Layout: setNeedsLayout() marks a view; layoutIfNeeded() runs layoutSubviews() on the marked
// views from the top down. The hosts run the pass before each frame and after each input event;
// tests call layoutIfNeeded(). A size change marks the view and resizes its subviews by their
// autoresizing masks.
//
// Coordinates: a view's bounds are its own space; its centre and transform place it in its
// superview's. Conversion with a null view means the window's space (the root view's when the
// view is not in a window).

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Context;
class Event;
class GestureRecognizer;
class LayoutConstraint;
class ViewController;
class Window;

// How a view's contents fill its bounds (image views, and views that redraw on resize).
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// What grows when the superview's size changes.
namespace AutoresizingMask {
inline constexpr unsigned None = 0;
inline constexpr unsigned FlexibleLeftMargin = 1U << 0;
inline constexpr unsigned FlexibleWidth = 1U << 1;
inline constexpr unsigned FlexibleRightMargin = 1U << 2;
inline constexpr unsigned FlexibleTopMargin = 1U << 3;
inline constexpr unsigned FlexibleHeight = 1U << 4;
inline constexpr unsigned FlexibleBottomMargin = 1U << 5;
} // namespace AutoresizingMask

// Bits of Accessibility traits (see Accessibility.h).
using AccessibilityTraits = std::uint64_t;

// "No intrinsic size along this axis", in intrinsicContentSize().
inline constexpr double kNoIntrinsicMetric = -1;

enum class LayoutAxis { Horizontal, Vertical };
// How strongly layout keeps a constraint: 1000 is required (see LayoutSolver.h).
using LayoutPriority = float;

class View : public Responder, public LayerDelegate {
public:
    static std::shared_ptr<View> create(const Rect& frame = {});
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // The backing layer (never null).
    std::shared_ptr<Layer> layer() const;

    // Geometry.
    Rect frame() const;
    void setFrame(const Rect&);
    Rect bounds() const;
    void setBounds(const Rect&);
    Point center() const;
    void setCenter(Point);
    AffineTransform transform() const;
    void setTransform(const AffineTransform&);

    // Look and behaviour.
    double alpha() const;
    void setAlpha(double);
    bool isHidden() const;
    virtual void setHidden(bool);
    Color backgroundColor() const;
    void setBackgroundColor(const Color&);
    bool clipsToBounds() const;
    void setClipsToBounds(bool);
    ContentMode contentMode() const { return m_contentMode; }
    virtual void setContentMode(ContentMode m) { m_contentMode = m; }
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool e) { m_userInteractionEnabled = e; }
    // Without it a view receives only the first of several simultaneous touches.
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool e) { m_multipleTouchEnabled = e; }
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned m) { m_autoresizingMask = m; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool a) { m_autoresizesSubviews = a; }

    // Hierarchy.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    std::shared_ptr<Window> window() const;
    void addSubview(std::shared_ptr<View>);
    // Index 0 is the back; an index past the end puts it in front. A view that has a superview
    // leaves it first.
    void insertSubview(std::shared_ptr<View>, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View>, const View& sibling);
    void insertSubviewBelow(std::shared_ptr<View>, const View& sibling);
    void bringSubviewToFront(const View&);
    void sendSubviewToBack(const View&);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOf(const View&) const;
    // This view or the first descendant (depth first, back to front) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // Hooks around hierarchy changes, for subclasses.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& /*newSuperview*/) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(const std::shared_ptr<Window>& /*newWindow*/) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(View&) { }
    virtual void willRemoveSubview(View&) { }

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    // Places the subviews. The default applies the layout engine's hook (constraints); subclasses
    // call it first.
    virtual void layoutSubviews();
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    // Runs updateConstraints() for the marked views of this subtree, children first.
    void updateConstraintsIfNeeded();
    virtual void updateConstraints();
    // The size the view would like within `size`; its current size by default.
    virtual Size sizeThatFits(Size) const;
    // Resizes to sizeThatFits(current size), keeping the frame's origin.
    void sizeToFit();
    // The natural size from the content alone (kNoIntrinsicMetric where there is none).
    virtual Size intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    // The part of the frame that constraints align, as insets from the frame: a view with a
    // shadow or a reserved area above its content lets its neighbours meet the content itself.
    virtual EdgeInsets alignmentRectInsets() const { return {}; }

    // The layout engine (constraints) plugs in here; every hook is optional.
    struct LayoutEngineHooks {
        std::function<void(View&)> updateConstraints;
        std::function<void(View&)> layoutSubviews;
        std::function<void(View&)> intrinsicContentSizeDidChange;
        // After the view was added to a superview, moved to another or removed.
        std::function<void(View&)> superviewDidChange {};
    };
    static void setLayoutEngineHooks(LayoutEngineHooks);

    // Constraints (see LayoutConstraint.h). A view holds the constraints added to it, which
    // relate it and its descendants; the layout pass solves them. A constraint whose items are
    // not this view or its descendants is logged and left out.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    void addConstraint(const std::shared_ptr<LayoutConstraint>&);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>&);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    // When true (the default) constraints see the frame as set and autoresized; when false they
    // place and size the view.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool);
    // How strongly the view keeps from growing beyond (hugging, 250 by default) or shrinking
    // below (compression resistance, 750) its intrinsic size along each axis.
    LayoutPriority contentHuggingPriority(LayoutAxis) const;
    void setContentHuggingPriority(LayoutPriority, LayoutAxis);
    LayoutPriority contentCompressionResistancePriority(LayoutAxis) const;
    void setContentCompressionResistancePriority(LayoutPriority, LayoutAxis);

    // Ends text editing in this view's subtree: the first responder, when it is this view or a
    // descendant, resigns. With `force` it is not asked (nor its delegate) and always goes.
    // True when no first responder is left in the subtree.
    bool endEditing(bool force);
    // While a first responder is being made to resign (endEditing(true), or its view leaving the
    // window): text inputs then skip their delegate's "should end editing".
    static bool isForcingEndEditing();

    // Hit testing: the deepest visible, interactive view that contains the point (in this view's
    // space), front to back; null when none (this view included) takes it.
    virtual std::shared_ptr<View> hitTest(Point, const Event*);
    // Whether the point (in bounds' space) is inside; override for odd shapes or larger targets.
    virtual bool pointInside(Point, const Event*) const;
    Point convertPoint(Point, const View* to) const;
    Point convertPointFrom(Point, const View* from) const;
    Rect convertRect(const Rect&, const View* to) const;
    Rect convertRectFrom(const Rect&, const View* from) const;

    // Custom drawing into `rect` (the bounds), in the bounds' space, clipped to them.
    virtual void draw(Context&, const Rect& rect);
    void setNeedsDisplay();

    // Gesture recognisers see this view's touches (and its subviews') before it does.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer>);
    void removeGestureRecognizer(const GestureRecognizer&);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const
    {
        return m_gestureRecognizers;
    }

    // Accessibility: what assistive technology (and tests) read.
    virtual std::string accessibilityLabel() const;
    void setAccessibilityLabel(std::optional<std::string>);
    const std::string& accessibilityIdentifier() const { return m_accessibility.identifier; }
    void setAccessibilityIdentifier(std::string);
    virtual std::string accessibilityValue() const;
    void setAccessibilityValue(std::optional<std::string>);
    const std::string& accessibilityHint() const { return m_accessibility.hint; }
    void setAccessibilityHint(std::string h) { m_accessibility.hint = std::move(h); }
    virtual AccessibilityTraits accessibilityTraits() const;
    void setAccessibilityTraits(AccessibilityTraits);
    // Whether this view is one element (a label, a button) rather than a container.
    virtual bool isAccessibilityElement() const;
    void setIsAccessibilityElement(bool);
    // Assistive technology steps an adjustable element's value up or down; nothing by default.
    virtual void accessibilityIncrement() { }
    virtual void accessibilityDecrement() { }
    bool accessibilityElementsHidden() const { return m_accessibility.elementsHidden; }
    // Where assistive technology activates the element, in the window's space: the middle of the
    // view unless set.
    Point accessibilityActivationPoint() const;
    void setAccessibilityActivationPoint(std::optional<Point>);
    void setAccessibilityElementsHidden(bool h) { m_accessibility.elementsHidden = h; }

    // The controller whose view this is (see ViewController::setView).
    std::shared_ptr<ViewController> owningViewController() const { return m_viewController.lock(); }

    // Responder: the owning controller, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    // LayerDelegate
    void drawLayer(const Layer&, Context&) override;
    void layerBoundsSizeDidChange(Layer&, Size oldSize) override;

protected:
    // For views backed by another kind of layer (shape, gradient).
    View(std::shared_ptr<Layer>, const Rect& frame);
    // What was set explicitly, for subclasses that have their own defaults.
    const std::optional<std::string>& explicitAccessibilityLabel() const { return m_accessibility.label; }
    const std::optional<AccessibilityTraits>& explicitAccessibilityTraits() const
    {
        return m_accessibility.traits;
    }
    const std::optional<bool>& explicitIsAccessibilityElement() const { return m_accessibility.isElement; }

private:
    friend class ViewController;
    friend class Window;

    void resizeSubviews(Size oldSize);
    void layoutSubtree();
    void updateConstraintsSubtree();
    void notifyWillMoveToWindow(const std::shared_ptr<Window>&);
    void notifyDidMoveToWindow();
    // The transform from this view's space to its root view's (the root's own placement left out).
    AffineTransform transformToRoot() const;
    // The transform from this view's space to the screen's.
    AffineTransform transformToScreen() const;
    void placeLayer(const View& subview, std::size_t index);

    std::shared_ptr<Layer> m_layer;
    mutable bool m_layerBound { false };
    std::weak_ptr<View> m_superview;
    std::weak_ptr<ViewController> m_viewController;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    bool m_translatesAutoresizingMask { true };
    // By axis: horizontal, vertical.
    LayoutPriority m_huggingPriority[2] { 250, 250 };
    LayoutPriority m_compressionResistancePriority[2] { 750, 750 };
    ContentMode m_contentMode { ContentMode::ScaleToFill };
    int m_tag { 0 };
    unsigned m_autoresizingMask { AutoresizingMask::None };
    bool m_userInteractionEnabled { true };
    bool m_multipleTouchEnabled { false };
    bool m_autoresizesSubviews { true };
    bool m_needsLayout { true };
    bool m_descendantNeedsLayout { false };
    bool m_needsUpdateConstraints { false };
    bool m_descendantNeedsUpdateConstraints { false };

    struct AccessibilityProperties {
        std::optional<std::string> label;
        std::string identifier;
        std::optional<std::string> value;
        std::string hint;
        std::optional<AccessibilityTraits> traits;
        std::optional<bool> isElement;
        bool elementsHidden { false };
        std::optional<Point> activationPoint;
    };
    AccessibilityProperties m_accessibility;
};

} // namespace platform
