/*
 * Keeps a tree of views, each shown through its own layer, and runs layout, hit testing, gestures
 * and focus over it. Geometry and look are stored in the layer; the view reads them there and
 * hears of size changes as the layer's delegate. A need for layout or new constraints only raises
 * flags up the tree; layoutIfNeeded later updates constraints from the leaves up and then lays out
 * from the top down. Callbacks may change the tree midway, so the layout and window walks go over
 * copies of m_subviews. Which view is first responder is known to the window, not to the view.
 */
#include "platform/ui/View.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// A static inside the function is built on first use, so the hooks can be set even while other
// statics are still being initialised.
View::LayoutEngineHooks& layoutEngineHooks()
{
    static View::LayoutEngineHooks hooks;
    return hooks;
}

// Set while a first responder is made to resign without being asked.
bool s_forcingEndEditing = false;

// One axis of autoresizing: the new origin and length of a subview along it.
std::pair<double, double> resizeAxis(double origin, double length, double oldTotal, double newTotal,
    bool flexibleBefore, bool flexibleLength, bool flexibleAfter)
{
    double delta = newTotal - oldTotal;
    // Without a flexible part nothing can take up the change, so the subview keeps its place and
    // length.
    if (delta == 0 || !(flexibleBefore || flexibleLength || flexibleAfter))
        return { origin, length };
    double before = origin;
    double after = oldTotal - origin - length;
    // The flexible parts share the change in proportion to their sizes; equally when all are 0.
    double total
        = (flexibleBefore ? before : 0) + (flexibleLength ? length : 0) + (flexibleAfter ? after : 0);
    int count = int(flexibleBefore) + int(flexibleLength) + int(flexibleAfter);
    auto share = [&](bool flexible, double size) {
        if (!flexible)
            return 0.0;
        // An origin of 20 and a length of 60 in 100 leave 20 after. If the total grows to 150 and
        // both margins are flexible, each takes 50 * 20 / 40 = 25, so the new origin is 45. The
        // equal split also covers a negative total, which a subview reaching outside its superview
        // can give.
        return total > 0 ? delta * size / total : delta / count;
    };
    double newOrigin = origin + share(flexibleBefore, before);
    // A subview that reaches past the end can lose more than it has. With origin 60 and length 60
    // in 100, the part after is -20; shrinking to 50 with length and end flexible gives -50 * 60 /
    // 40 = -75, which is cut to 0.
    double newLength = std::max(0.0, length + share(flexibleLength, length));
    return { newOrigin, newLength };
}

} // namespace

std::shared_ptr<View> View::create(const Rect& frame)
{
    return std::make_shared<View>(frame);
}

View::View()
    : View(Layer::create(), Rect {})
{
}

View::View(const Rect& frame)
    : View(Layer::create(), frame)
{
}

View::View(std::shared_ptr<Layer> layer, const Rect& frame)
    : m_layer(std::move(layer))
{
    if (!m_layer)
        throw std::invalid_argument("View: no layer");
    m_layer->setFrame(frame);
}

View::~View()
{
    // Others may still hold these constraints, so they are marked inactive and told to forget this
    // view. The engine is informed only if one exists already.
    for (auto& constraint : m_constraints) {
        constraint->m_active = false;
        constraint->m_holder.reset();
        if (auto engine = LayoutEngine::existing())
            engine->constraintWasRemoved(*constraint);
    }
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->detachFromView(false);
    // Subviews that someone else still holds live on as roots of their own trees.
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
}

std::shared_ptr<Layer> View::layer() const
{
    // The layer learns its view once the view is owned by a shared_ptr (not in the constructor).
    if (!m_layerBound) {
        if (auto self
            = std::const_pointer_cast<View>(std::static_pointer_cast<const View>(weak_from_this().lock()))) {
            m_layer->setDelegate(std::weak_ptr<LayerDelegate>(std::static_pointer_cast<LayerDelegate>(self)));
            m_layerBound = true;
        }
    }
    return m_layer;
}

// MARK: Geometry and look

Rect View::frame() const
{
    return m_layer->frame();
}

void View::setFrame(const Rect& frame)
{
    // The setters go through layer() so that the view is bound as delegate before the change;
    // otherwise a new size might not reach layerBoundsSizeDidChange. The getters can read m_layer
    // directly.
    layer()->setFrame(frame);
}

Rect View::bounds() const
{
    return m_layer->bounds();
}

void View::setBounds(const Rect& bounds)
{
    layer()->setBounds(bounds);
}

Point View::center() const
{
    return m_layer->position();
}

void View::setCenter(Point p)
{
    layer()->setPosition(p);
}

AffineTransform View::transform() const
{
    return m_layer->transform();
}

void View::setTransform(const AffineTransform& t)
{
    layer()->setTransform(t);
}

double View::alpha() const
{
    return m_layer->opacity();
}

void View::setAlpha(double a)
{
    layer()->setOpacity(a);
}

bool View::isHidden() const
{
    return m_layer->isHidden();
}

void View::setHidden(bool h)
{
    layer()->setHidden(h);
}

Color View::backgroundColor() const
{
    return m_layer->backgroundColor();
}

void View::setBackgroundColor(const Color& c)
{
    layer()->setBackgroundColor(c);
}

bool View::clipsToBounds() const
{
    return m_layer->masksToBounds();
}

void View::setClipsToBounds(bool c)
{
    layer()->setMasksToBounds(c);
}

void View::layerBoundsSizeDidChange(Layer&, Size oldSize)
{
    setNeedsLayout();
    if (m_autoresizesSubviews)
        resizeSubviews(oldSize);
}

void View::resizeSubviews(Size oldSize)
{
    // The layer's bounds already have the new size at this point, which is why only the old one is
    // passed in.
    Size newSize = bounds().size;
    for (auto& subview : std::vector(m_subviews)) {
        unsigned mask = subview->m_autoresizingMask;
        if (mask == AutoresizingMask::None)
            continue;
        Rect f = subview->frame();
        auto [x, width] = resizeAxis(f.x(), f.width(), oldSize.width, newSize.width,
            mask & AutoresizingMask::FlexibleLeftMargin, mask & AutoresizingMask::FlexibleWidth,
            mask & AutoresizingMask::FlexibleRightMargin);
        auto [y, height] = resizeAxis(f.y(), f.height(), oldSize.height, newSize.height,
            mask & AutoresizingMask::FlexibleTopMargin, mask & AutoresizingMask::FlexibleHeight,
            mask & AutoresizingMask::FlexibleBottomMargin);
        // A changed size comes back through the subview's own layer delegate, which carries the
        // resizing down one more level.
        subview->setFrame({ x, y, width, height });
    }
}

// MARK: Hierarchy

std::shared_ptr<Window> View::window() const
{
    // A view is in a window only when the topmost view of its tree is one; a window therefore
    // returns itself, and a detached tree gives null.
    const View* root = this;
    while (auto parent = root->superview().get())
        root = parent;
    auto window = dynamic_cast<const Window*>(root);
    if (!window)
        return nullptr;
    return std::const_pointer_cast<Window>(
        std::static_pointer_cast<const Window>(window->shared_from_this()));
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), m_subviews.size());
}

// The subview must already stand at this index in m_subviews, because the next one is looked up at
// index + 1. This keeps the order of the layers equal to the order of the subviews.
void View::placeLayer(const View& subview, std::size_t index)
{
    // Above the layers added to this view's layer directly, below the next subview's.
    auto sublayer = subview.layer();
    if (index + 1 < m_subviews.size()) {
        layer()->insertSublayerBelow(sublayer, *m_subviews[index + 1]->m_layer);
    } else {
        layer()->addSublayer(sublayer);
    }
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    assertMainThread();
    if (!view)
        throw std::invalid_argument("View::insertSubview: no view");
    // Any view that contains this one is refused as well: it would close a loop, and the walks up
    // through superview() would never end.
    if (view.get() == this || isDescendantOf(*view))
        throw std::logic_error("View::insertSubview: a view cannot contain itself");
    auto self = sharedAs<View>();
    auto oldSuperview = view->superview();
    if (oldSuperview == self) {
        // Only the order changes.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        auto from = static_cast<std::size_t>(it - m_subviews.begin());
        m_subviews.erase(it);
        // The index counts positions before the removal. Moving a to index 3 in [a, b, c] leaves
        // [b, c] after the erase, so the index drops to 2 and the result is [b, c, a].
        if (index > from)
            --index;
        index = std::min(index, m_subviews.size());
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
        placeLayer(*view, index);
        return;
    }
    // Both windows are read before anything changes, since window() depends on the superview links
    // that are about to be rewritten.
    auto newWindow = window();
    auto oldWindow = view->window();
    view->willMoveToSuperview(self);
    if (newWindow != oldWindow)
        view->notifyWillMoveToWindow(newWindow);
    // The view is taken out here and not with removeFromSuperview(), so a move between superviews
    // sends one set of move callbacks instead of two.
    if (oldSuperview) {
        oldSuperview->willRemoveSubview(*view);
        std::erase(oldSuperview->m_subviews, view);
    }
    // Limited only now, because the callbacks above may have changed the number of subviews. An
    // index past the end means on top.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = self;
    placeLayer(*view, index);
    // The flags may have been raised while the view had other superviews or none. setNeedsLayout()
    // returns early when the flag is up, so it is lowered first; otherwise the new superviews
    // would not be marked and layout would not reach this view.
    if (view->m_needsLayout || view->m_descendantNeedsLayout) {
        view->m_needsLayout = false;
        view->setNeedsLayout();
    }
    if (view->m_needsUpdateConstraints || view->m_descendantNeedsUpdateConstraints) {
        view->m_needsUpdateConstraints = false;
        view->setNeedsUpdateConstraints();
    }
    // From here on the tree is complete, so the callbacks see the new superview and window.
    if (newWindow != oldWindow)
        view->notifyDidMoveToWindow();
    view->didMoveToSuperview();
    if (auto& hook = layoutEngineHooks().superviewDidChange)
        hook(*view);
    didAddSubview(*view);
    setNeedsLayout();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling)
{
    auto it
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &sibling; });
    if (it == m_subviews.end())
        throw std::invalid_argument("View::insertSubviewAbove: the sibling is not a subview");
    // Later subviews lie above earlier ones, so directly above the sibling is one index further.
    // If the view is already a subview before the sibling, insertSubview corrects the index.
    insertSubview(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling)
{
    auto it
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &sibling; });
    if (it == m_subviews.end())
        throw std::invalid_argument("View::insertSubviewBelow: the sibling is not a subview");
    insertSubview(std::move(view), static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::bringSubviewToFront(const View& subview)
{
    auto it
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &subview; });
    // A view that is not a subview is ignored here, whereas insertSubviewAbove and
    // insertSubviewBelow throw for an unknown sibling.
    if (it != m_subviews.end())
        insertSubview(*it, m_subviews.size());
}

void View::sendSubviewToBack(const View& subview)
{
    auto it
        = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &subview; });
    if (it != m_subviews.end())
        insertSubview(*it, 0);
}

void View::exchangeSubviews(std::size_t index1, std::size_t index2)
{
    if (index1 >= m_subviews.size() || index2 >= m_subviews.size())
        throw std::out_of_range("View::exchangeSubviews: index out of range");
    if (index1 == index2)
        return;
    auto low = std::min(index1, index2);
    auto high = std::max(index1, index2);
    auto a = m_subviews[low];
    auto b = m_subviews[high];
    // Swapping 1 and 3 in [a, b, c, d, e]: moving d to 1 gives [a, d, b, c, e]. Then b goes to 4,
    // counted before its removal, which gives [a, d, c, b, e]. The lower index has to be filled
    // first for these numbers to hold.
    insertSubview(b, low);
    insertSubview(a, high + 1);
}

void View::removeFromSuperview()
{
    assertMainThread();
    auto parent = superview();
    if (!parent)
        return;
    auto protector = sharedAs<View>(); // The superview holds what may be the last reference.
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    // Has to come before the links are cut: giving up first responder needs window() to still find
    // the old window.
    if (oldWindow)
        notifyWillMoveToWindow(nullptr);
    parent->willRemoveSubview(*this);
    std::erase(parent->m_subviews, protector);
    m_layer->removeFromSuperlayer();
    m_superview.reset();
    if (oldWindow)
        notifyDidMoveToWindow();
    didMoveToSuperview();
    if (auto& hook = layoutEngineHooks().superviewDidChange)
        hook(*this);
}

bool View::isDescendantOf(const View& ancestor) const
{
    // The walk starts at the view itself, so a view counts as its own descendant. addConstraint
    // and endEditing rely on this to accept the view they are called on.
    for (const View* v = this; v; v = v->superview().get()) {
        if (v == &ancestor)
            return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // The view itself comes first, then its subviews depth first from back to front; with
    // duplicate tags the first one met wins.
    if (m_tag == tag)
        return sharedAs<View>();
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void View::notifyWillMoveToWindow(const std::shared_ptr<Window>& newWindow)
{
    if (auto controller = m_viewController.lock())
        controller->viewWillMoveToWindow(newWindow);
    willMoveToWindow(newWindow);
    if (isFirstResponder()) {
        // A view off its window cannot keep the keyboard, whatever it would prefer.
        bool wasForcing = std::exchange(s_forcingEndEditing, true);
        // The view may still refuse, so the window is told to clear it afterwards as well. The
        // earlier value of the flag is put back, which lets forced endings nest.
        resignFirstResponder();
        s_forcingEndEditing = wasForcing;
        if (auto oldWindow = window())
            oldWindow->clearFirstResponder(*this);
    }
    for (auto& subview : std::vector(m_subviews))
        subview->notifyWillMoveToWindow(newWindow);
}

void View::notifyDidMoveToWindow()
{
    // The view hears of the new window before its controller, the reverse of the order in
    // notifyWillMoveToWindow.
    didMoveToWindow();
    if (auto controller = m_viewController.lock())
        controller->viewDidMoveToWindow();
    for (auto& subview : std::vector(m_subviews))
        subview->notifyDidMoveToWindow();
}

// MARK: Layout

void View::setLayoutEngineHooks(LayoutEngineHooks hooks)
{
    layoutEngineHooks() = std::move(hooks);
}

void View::setNeedsLayout()
{
    // Returning early relies on a rule: when this flag is up, the superviews are marked too.
    // insertSubview restores the rule for views that arrive with flags already up.
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    // Stops at the first superview already marked, since those above it were marked along with it.
    for (auto p = superview(); p && !p->m_descendantNeedsLayout; p = p->superview())
        p->m_descendantNeedsLayout = true;
}

void View::layoutIfNeeded()
{
    assertMainThread();
    // A superview's layout may move or resize this view, so it goes first.
    auto top = sharedAs<View>();
    // Climbs only while the superviews need layout in an unbroken chain. If the parent needs it
    // and the grandparent does not, layout starts at the parent, even if a view higher up is
    // waiting.
    for (auto p = superview(); p && p->m_needsLayout; p = p->superview())
        top = p;
    // Constraints come first, so that the layout works with their current state.
    top->updateConstraintsIfNeeded();
    top->layoutSubtree();
}

void View::layoutSubtree()
{
    auto protector = sharedAs<View>();
    if (m_needsLayout) {
        // Lowered before the callbacks run, so a setNeedsLayout() made during layout counts for
        // the next pass instead of being wiped out.
        m_needsLayout = false;
        auto controller = m_viewController.lock();
        if (controller)
            controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // Checked after the view's own layout, so subviews that layoutSubviews() has just resized or
    // added are handled in the same pass.
    if (m_descendantNeedsLayout) {
        m_descendantNeedsLayout = false;
        for (auto& subview : std::vector(m_subviews)) {
            // A callback may have moved a subview elsewhere since the copy was made; its new
            // superview then takes care of it.
            if (subview->superview() == protector
                && (subview->m_needsLayout || subview->m_descendantNeedsLayout))
                subview->layoutSubtree();
        }
    }
}

void View::layoutSubviews()
{
    // An override that does not call this base version keeps the hook from running for its view.
    if (auto& hook = layoutEngineHooks().layoutSubviews)
        hook(*this);
}

void View::setNeedsUpdateConstraints()
{
    // Follows the same marking rule as setNeedsLayout(), with its own pair of flags.
    if (m_needsUpdateConstraints)
        return;
    m_needsUpdateConstraints = true;
    for (auto p = superview(); p && !p->m_descendantNeedsUpdateConstraints; p = p->superview())
        p->m_descendantNeedsUpdateConstraints = true;
}

void View::updateConstraintsIfNeeded()
{
    assertMainThread();
    updateConstraintsSubtree();
}

void View::updateConstraintsSubtree()
{
    auto protector = sharedAs<View>();
    // Subviews go before the view itself, the opposite of layout, so a view updates its
    // constraints when those below it are settled.
    if (m_descendantNeedsUpdateConstraints) {
        m_descendantNeedsUpdateConstraints = false;
        for (auto& subview : std::vector(m_subviews))
            subview->updateConstraintsSubtree();
    }
    if (m_needsUpdateConstraints) {
        m_needsUpdateConstraints = false;
        // A controller's view has its constraints updated through the controller.
        if (auto controller = m_viewController.lock())
            controller->updateViewConstraints();
        else
            updateConstraints();
    }
}

void View::updateConstraints()
{
    if (auto& hook = layoutEngineHooks().updateConstraints)
        hook(*this);
}

Size View::sizeThatFits(Size) const
{
    // By default the present size fits, so sizeToFit() changes nothing until a subclass overrides
    // this.
    return bounds().size;
}

void View::sizeToFit()
{
    Rect f = frame();
    f.size = sizeThatFits(f.size);
    setFrame(f);
}

Size View::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

void View::invalidateIntrinsicContentSize()
{
    if (auto& hook = layoutEngineHooks().intrinsicContentSizeDidChange)
        hook(*this);
    // The superview placed this view by its old size, so it is the one that needs a new layout.
    if (auto parent = superview())
        parent->setNeedsLayout();
}

// MARK: Hit testing and conversion

std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    // A view that fails here takes its whole subtree out of hit testing, including subviews that
    // would accept the touch.
    if (!m_userInteractionEnabled || isHidden() || alpha() < 0.01 || m_layer->blocksInteraction())
        return nullptr;
    // Unless pointInside() is overridden, parts of subviews outside these bounds cannot be hit,
    // even when they are visible.
    if (!pointInside(point, event))
        return nullptr;
    // Goes from the last subview to the first, because the last one is drawn on top.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto& subview = *it;
        // The layer's transform leads from the subview to this view; the inverse brings the point
        // down into the subview's coordinates.
        Point inSubview = subview->m_layer->transformToSuperlayer().inverted().apply(point);
        if (auto hit = subview->hitTest(inSubview, event))
            return hit;
    }
    return sharedAs<View>();
}

bool View::pointInside(Point point, const Event*) const
{
    return bounds().contains(point);
}

AffineTransform View::transformToRoot() const
{
    AffineTransform result;
    // Each step applies one more superview's transform after those below it. For plain offsets, a
    // view at (10, 20) inside one at (5, 5) maps its (0, 0) to (15, 25) in the root. The root's
    // own transform is left out.
    for (const View* v = this; v->superview(); v = v->superview().get())
        result = v->m_layer->transformToSuperlayer().after(result);
    return result;
}

AffineTransform View::transformToScreen() const
{
    const View* root = this;
    while (auto parent = root->superview().get())
        root = parent;
    return root->m_layer->transformToSuperlayer().after(transformToRoot());
}

Point View::convertPoint(Point point, const View* to) const
{
    if (!to)
        return transformToRoot().apply(point);
    // Goes up to the screen and down again, so the two views need not share a root. Without a
    // target, the result is in the root's coordinates.
    return to->transformToScreen().inverted().after(transformToScreen()).apply(point);
}

Point View::convertPointFrom(Point point, const View* from) const
{
    if (!from)
        return transformToRoot().inverted().apply(point);
    return from->convertPoint(point, this);
}

Rect View::convertRect(const Rect& rect, const View* to) const
{
    if (!to)
        return transformToRoot().apply(rect);
    return to->transformToScreen().inverted().after(transformToScreen()).apply(rect);
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const
{
    if (!from)
        return transformToRoot().inverted().apply(rect);
    return from->convertRect(rect, this);
}

// MARK: Drawing

void View::draw(Context&, const Rect&)
{
}

void View::drawLayer(const Layer&, Context& context)
{
    // The layer gives no dirty area, so the whole bounds are passed as dirty.
    draw(context, bounds());
}

void View::setNeedsDisplay()
{
    layer()->setNeedsDisplay();
}

// MARK: Gestures

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    assertMainThread();
    if (!recognizer)
        throw std::invalid_argument("View::addGestureRecognizer: no recogniser");
    if (recognizer->view().get() == this)
        return;
    // A recogniser belongs to one view at a time, so it leaves the old one before it joins this
    // one.
    if (auto other = recognizer->view())
        other->removeGestureRecognizer(*recognizer);
    m_gestureRecognizers.push_back(recognizer);
    recognizer->attachToView(sharedAs<View>());
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
        [&](auto& r) { return r.get() == &recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    // Keeps the recogniser alive through the detach, as the vector may hold the last reference and
    // the parameter may refer to that same object.
    auto removed = *it;
    m_gestureRecognizers.erase(it);
    removed->detachFromView(true);
}

// MARK: Accessibility

std::string View::accessibilityLabel() const
{
    // An unset label reads as empty, so callers cannot tell it from one set to an empty string.
    return m_accessibility.label.value_or(std::string());
}

void View::setAccessibilityLabel(std::optional<std::string> label)
{
    m_accessibility.label = std::move(label);
}

void View::setAccessibilityIdentifier(std::string identifier)
{
    m_accessibility.identifier = std::move(identifier);
}

std::string View::accessibilityValue() const
{
    return m_accessibility.value.value_or(std::string());
}

void View::setAccessibilityValue(std::optional<std::string> value)
{
    m_accessibility.value = std::move(value);
}

AccessibilityTraits View::accessibilityTraits() const
{
    return m_accessibility.traits.value_or(AccessibilityTrait::None);
}

void View::setAccessibilityTraits(AccessibilityTraits traits)
{
    m_accessibility.traits = traits;
}

bool View::isAccessibilityElement() const
{
    return m_accessibility.isElement.value_or(false);
}

void View::setIsAccessibilityElement(bool element)
{
    m_accessibility.isElement = element;
}

Point View::accessibilityActivationPoint() const
{
    if (m_accessibility.activationPoint)
        return *m_accessibility.activationPoint;
    // Without a point set, it is the centre of the view in its root's coordinates, worked out at
    // each call so that it follows the view.
    return convertPoint(bounds().center(), nullptr);
}

void View::setAccessibilityActivationPoint(std::optional<Point> point)
{
    m_accessibility.activationPoint = point;
}

// MARK: Responder

std::shared_ptr<Responder> View::nextResponder() const
{
    // A controller stands between its view and that view's superview in the responder chain.
    if (auto controller = m_viewController.lock())
        return controller;
    return superview();
}

bool View::becomeFirstResponder()
{
    assertMainThread();
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto w = window();
    // The window keeps the first responder, so a view outside any window cannot become one.
    if (!w)
        return false;
    return w->setFirstResponder(sharedAs<Responder>());
}

bool View::resignFirstResponder()
{
    // With nothing to give up, this counts as success; false means that the view refused.
    if (!isFirstResponder())
        return true;
    if (!canResignFirstResponder())
        return false;
    if (auto w = window())
        w->clearFirstResponder(*this);
    return true;
}

bool View::isFirstResponder() const
{
    auto w = window();
    return w && w->firstResponder().get() == this;
}

// MARK: Constraints

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    assertMainThread();
    if (!constraint || constraint->m_holder.lock().get() == this)
        return;
    auto first = constraint->firstItem();
    auto second = constraint->secondItem();
    // Both items must lie in this subtree. A constraint made with a second item that is gone by
    // now is refused too, and not treated as having one item.
    bool inside = first && first->isDescendantOf(*this)
        && (!constraint->m_hasSecondItem || (second && second->isDescendantOf(*this)));
    if (!inside) {
        logDiagnostic("View: cannot add " + constraint->description() + ": its items are not this view or its descendants");
        return;
    }
    // A constraint has one holder, so adding it here moves it. The holder owns the constraint,
    // while the constraint points back weakly, which avoids a cycle.
    if (auto oldHolder = constraint->m_holder.lock())
        oldHolder->removeConstraint(constraint);
    m_constraints.push_back(constraint);
    constraint->m_holder = weakAs<View>();
    constraint->m_active = true;
    LayoutEngine::shared().constraintWasAdded(*constraint);
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& constraint : constraints)
        addConstraint(constraint);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    assertMainThread();
    if (!constraint)
        return;
    auto it = std::find(m_constraints.begin(), m_constraints.end(), constraint);
    if (it == m_constraints.end())
        return;
    auto keep = constraint; // The vector may hold the last reference.
    m_constraints.erase(it);
    constraint->m_active = false;
    constraint->m_holder.reset();
    if (auto engine = LayoutEngine::existing())
        engine->constraintWasRemoved(*constraint);
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // The caller may pass this view's own list, which removeConstraint() shortens while the loop
    // runs.
    for (const auto& constraint : std::vector(constraints))
        removeConstraint(constraint);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (m_translatesAutoresizingMask == translates)
        return;
    m_translatesAutoresizingMask = translates;
    if (auto engine = LayoutEngine::existing())
        engine->layoutInputsDidChange(*this);
}

LayoutPriority View::contentHuggingPriority(LayoutAxis axis) const
{
    return m_huggingPriority[axis == LayoutAxis::Horizontal ? 0 : 1];
}

void View::setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis)
{
    auto& slot = m_huggingPriority[axis == LayoutAxis::Horizontal ? 0 : 1];
    // An unchanged priority returns early, so the layout engine is not told of a change that did
    // not happen.
    if (slot == priority)
        return;
    slot = priority;
    if (auto engine = LayoutEngine::existing())
        engine->layoutInputsDidChange(*this);
}

LayoutPriority View::contentCompressionResistancePriority(LayoutAxis axis) const
{
    return m_compressionResistancePriority[axis == LayoutAxis::Horizontal ? 0 : 1];
}

void View::setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis)
{
    auto& slot = m_compressionResistancePriority[axis == LayoutAxis::Horizontal ? 0 : 1];
    if (slot == priority)
        return;
    slot = priority;
    if (auto engine = LayoutEngine::existing())
        engine->layoutInputsDidChange(*this);
}

// MARK: Editing

bool View::endEditing(bool force)
{
    assertMainThread();
    auto w = window();
    if (!w)
        return true;
    auto responder = w->firstResponder();
    auto view = std::dynamic_pointer_cast<View>(responder);
    // Editing elsewhere in the window is none of this view's concern, so it reports success and
    // leaves that responder alone.
    if (!view || !view->isDescendantOf(*this))
        return true;
    if (!force)
        return view->resignFirstResponder();
    bool wasForcing = std::exchange(s_forcingEndEditing, true);
    view->resignFirstResponder();
    s_forcingEndEditing = wasForcing;
    // A responder that would not go is taken off all the same.
    w->clearFirstResponder(*view);
    return true;
}

bool View::isForcingEndEditing()
{
    // True only while a view resigns under endEditing(true) or because it leaves its window, so a
    // view can tell a forced end from a request it may refuse.
    return s_forcingEndEditing;
}

} // namespace platform
