#include "platform/ui/LayoutEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using Variable = LayoutSolver::Variable;
using ConstraintId = LayoutSolver::ConstraintId;
using Expression = LayoutSolver::Expression;

bool sameValue(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

bool sameRect(const Rect& a, const Rect& b)
{
    return sameValue(a.x(), b.x()) && sameValue(a.y(), b.y()) && sameValue(a.width(), b.width())
        && sameValue(a.height(), b.height());
}

// Where the baselines sit in a view that shows text, measured from its top and its bottom.
struct BaselineOffsets {
    double fromTop { 0 };
    double fromBottom { 0 };
};

BaselineOffsets baselineOffsets(const View& view)
{
    const Font* font = nullptr;
    if (auto label = dynamic_cast<const Label*>(&view))
        font = &label->font();
    else if (auto field = dynamic_cast<const TextField*>(&view))
        font = &field->font();
    if (!font)
        return {};
    return { font->ascender(), font->descender() };
}

// Records by the address of what they describe, walked in the order they were made. The walks set
// the order in which constraints reach the solver and variables are handed back for reuse, and
// that order decides between equally good solutions: a walk over a hash of addresses would let
// the allocator decide which of two equally resisting labels gives way, differently from one run
// to the next.
template <class Key, class Value>
class RecordsInOrder {
public:
    Value* find(const Key* key)
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second.value;
    }
    const Value* find(const Key* key) const
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second.value;
    }
    Value& at(const Key* key)
    {
        if (auto* value = find(key))
            return *value;
        throw std::out_of_range("LayoutEngine: no record");
    }
    // The record of `key`, made now (and then last in the walk) when there was none.
    std::pair<Value&, bool> findOrMake(const Key* key)
    {
        if (auto* value = find(key))
            return { *value, false };
        auto entry = m_entries.emplace_hint(m_entries.end(), m_next++, Entry { key, Value() });
        m_index.emplace(key, entry);
        return { entry->second.value, true };
    }
    void erase(const Key* key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_entries.erase(it->second);
        m_index.erase(it);
    }
    bool empty() const { return m_index.empty(); }
    std::size_t size() const { return m_index.size(); }
    // Calls `visit(key, value)` on every record, oldest first. `visit` may make records of the
    // other kind and change this one's, but neither make nor erase records here.
    template <class Visit>
    void forEach(Visit&& visit)
    {
        for (auto& [order, entry] : m_entries)
            visit(entry.key, entry.value);
    }

private:
    struct Entry {
        const Key* key;
        Value value;
    };
    std::map<std::uint64_t, Entry> m_entries;
    std::unordered_map<const Key*, typename std::map<std::uint64_t, Entry>::iterator> m_index;
    std::uint64_t m_next { 0 };
};

} // namespace

struct LayoutEngine::Impl {
    // A view that constraints mention, or that lies between an item and the space its
    // constraint is expressed in.
    struct ViewRecord {
        std::weak_ptr<View> view;
        // minX, minY, width, height in the superview's space.
        std::array<Variable, 4> variables {};
        int uses { 0 };
        std::vector<ConstraintId> implicit;
        bool implicitNeedsRebuild { true };
        // What the implicit constraints were made from.
        bool translates { true };
        Rect frame;
        const View* superview { nullptr };
        bool superviewTracked { false };
        Size superviewSize;
    };
    struct ConstraintRecord {
        std::weak_ptr<LayoutConstraint> constraint;
        std::optional<ConstraintId> id;
        // The views whose variables the expression uses, in order; a different hierarchy gives
        // a different list, and the expression is made again.
        std::vector<const View*> path;
        // The coordinate space: the items' closest common ancestor.
        const View* space { nullptr };
    };

    LayoutSolver solver;
    RecordsInOrder<View, ViewRecord> views;
    RecordsInOrder<LayoutConstraint, ConstraintRecord> constraints;
    std::vector<std::array<Variable, 4>> freeVariables;
    bool needsSolve { false };

    ViewRecord* record(const View* view) { return views.find(view); }

    void track(View& view)
    {
        auto [r, inserted] = views.findOrMake(&view);
        ++r.uses;
        if (!inserted)
            return;
        r.view = view.weakAs<View>();
        if (!freeVariables.empty()) {
            r.variables = freeVariables.back();
            freeVariables.pop_back();
        } else {
            for (auto& variable : r.variables)
                variable = solver.makeVariable();
        }
        // Tracked children that translate their masks now follow this view's variables.
        for (auto& subview : view.subviews()) {
            if (auto child = record(subview.get()))
                child->implicitNeedsRebuild = true;
        }
        needsSolve = true;
    }

    // The tracked views whose autoresizing constraints refer to `parent`'s variables drop them
    // now, before those variables can go to another view, and make them again later.
    void detachChildrenOf(const View* parent)
    {
        views.forEach([&](const View*, ViewRecord& r) {
            if (r.superview != parent || !r.superviewTracked)
                return;
            for (auto id : r.implicit)
                solver.removeConstraint(id);
            r.implicit.clear();
            r.implicitNeedsRebuild = true;
        });
    }

    void untrack(const View* view)
    {
        ViewRecord* r = views.find(view);
        if (!r || --r->uses > 0)
            return;
        for (auto id : r->implicit)
            solver.removeConstraint(id);
        freeVariables.push_back(r->variables);
        views.erase(view);
        detachChildrenOf(view);
        needsSolve = true;
    }

    // The attribute of `item` as an expression in the coordinates of `space` (an ancestor of the
    // item or the item itself); the views used are appended to `path`.
    Expression attributeExpression(
        View& item, LayoutAttribute attribute, const View* space, std::vector<View*>& path)
    {
        Expression e;
        bool horizontal = isHorizontalAttribute(attribute);
        path.push_back(&item);
        // Terms name placeholders until bindExpression(): 0 and 1 for an origin (x, y), 2 and 3
        // for a size (width, height), since the views may not be tracked yet.
        auto size = [&](Expression& into, double coefficient) {
            into.terms.push_back({ Variable(horizontal ? 2 : 3), coefficient });
        };
        // Constraints align the alignment rectangle, the frame less the view's insets.
        const EdgeInsets insets = item.alignmentRectInsets();
        if (isSizeAttribute(attribute)) {
            size(e, 1);
            e.constant -= horizontal ? insets.left + insets.right : insets.top + insets.bottom;
            return e;
        }
        switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
            e.constant += insets.left;
            break;
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
            e.constant -= insets.right;
            break;
        case LayoutAttribute::Top:
            e.constant += insets.top;
            break;
        case LayoutAttribute::Bottom:
            e.constant -= insets.bottom;
            break;
        case LayoutAttribute::CenterX:
            e.constant += (insets.left - insets.right) / 2;
            break;
        case LayoutAttribute::CenterY:
            e.constant += (insets.top - insets.bottom) / 2;
            break;
        default:
            break;
        }
        bool itself = &item == space;
        double sizeShare = 0;
        switch (attribute) {
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
        case LayoutAttribute::Bottom:
            sizeShare = 1;
            break;
        case LayoutAttribute::CenterX:
        case LayoutAttribute::CenterY:
            sizeShare = 0.5;
            break;
        case LayoutAttribute::LastBaseline:
            sizeShare = 1;
            e.constant += baselineOffsets(item).fromBottom;
            break;
        case LayoutAttribute::FirstBaseline:
            e.constant += baselineOffsets(item).fromTop;
            break;
        default:
            break;
        }
        if (sizeShare != 0)
            size(e, sizeShare);
        if (itself)
            return e;
        // The origin, through every superview up to the space.
        e.terms.push_back({ Variable(horizontal ? 0 : 1), 1 });
        for (auto ancestor = item.superview(); ancestor && ancestor.get() != space;
             ancestor = ancestor->superview()) {
            path.push_back(ancestor.get());
            e.terms.push_back({ Variable(horizontal ? 0 : 1), 1 });
        }
        return e;
    }

    // Replaces the placeholder variables (0..3, one term per path entry for origins) with the
    // tracked views' own.
    void bindExpression(Expression& e, const std::vector<View*>& path)
    {
        // The terms were made in path order: the item's size term(s) first use path[0], each
        // origin term the next view of the path.
        std::size_t originIndex = 0;
        for (auto& term : e.terms) {
            if (term.variable >= 2) {
                term.variable = views.at(path.front()).variables[term.variable];
            } else {
                term.variable = views.at(path[originIndex]).variables[term.variable];
                ++originIndex;
            }
        }
    }

    // Makes the solver constraint of an active constraint; false when its items are gone or
    // share no tree under the holder.
    bool build(LayoutConstraint& constraint, ConstraintRecord& r)
    {
        auto first = constraint.firstItem();
        auto second = constraint.secondItem();
        auto holder = constraint.holder();
        if (!first || !holder || (constraint.m_hasSecondItem && !second))
            return false;
        auto space = constraint.commonAncestor();
        if (!space || !space->isDescendantOf(*holder))
            return false;
        std::vector<View*> firstPath;
        std::vector<View*> secondPath;
        Expression lhs = attributeExpression(*first, constraint.firstAttribute(), space.get(), firstPath);
        Expression rhs;
        if (second)
            rhs = attributeExpression(*second, constraint.secondAttribute(), space.get(), secondPath);
        for (auto* view : firstPath)
            track(*view);
        for (auto* view : secondPath)
            track(*view);
        bindExpression(lhs, firstPath);
        if (second)
            bindExpression(rhs, secondPath);
        r.path.assign(firstPath.begin(), firstPath.end());
        r.path.insert(r.path.end(), secondPath.begin(), secondPath.end());
        r.space = space.get();
        // first (relation) second * multiplier + constant, as first - second * m - constant.
        Expression e = lhs;
        for (const auto& term : rhs.terms)
            e.terms.push_back({ term.variable, -term.coefficient * constraint.multiplier() });
        e.constant = lhs.constant - rhs.constant * constraint.multiplier() - constraint.constant();
        r.id = solver.addConstraint(e, constraint.relation(), constraint.priority());
        if (!r.id)
            logDiagnostic("LayoutEngine: unable to satisfy the required constraints; breaking "
                + constraint.description());
        needsSolve = true;
        return true;
    }

    void unbuild(ConstraintRecord& r)
    {
        if (r.id)
            solver.removeConstraint(*r.id);
        r.id.reset();
        for (auto* view : r.path)
            untrack(view);
        r.path.clear();
        r.space = nullptr;
        needsSolve = true;
    }

    // The path the constraint would use now, to see whether the hierarchy moved under it.
    static std::vector<const View*> currentPath(const LayoutConstraint& constraint, const View*& space)
    {
        std::vector<const View*> path;
        auto ancestor = constraint.commonAncestor();
        space = ancestor.get();
        auto walk = [&](const std::shared_ptr<View>& item, LayoutAttribute attribute) {
            if (!item)
                return;
            path.push_back(item.get());
            if (isSizeAttribute(attribute) || item.get() == space)
                return;
            for (auto v = item->superview(); v && v.get() != space; v = v->superview())
                path.push_back(v.get());
        };
        walk(constraint.firstItem(), constraint.firstAttribute());
        if (constraint.m_hasSecondItem)
            walk(constraint.secondItem(), constraint.secondAttribute());
        return path;
    }

    void markForLayout(const LayoutConstraint& constraint)
    {
        for (const auto& item : { constraint.firstItem(), constraint.secondItem() }) {
            if (!item)
                continue;
            if (auto parent = item->superview())
                parent->setNeedsLayout();
            else
                item->setNeedsLayout();
        }
    }

    // Drops the constraints whose items left the holder's tree (or are gone) and remakes those
    // whose path through the hierarchy changed.
    void validateConstraints()
    {
        std::vector<std::shared_ptr<LayoutConstraint>> invalid;
        constraints.forEach([&](const LayoutConstraint*, ConstraintRecord& r) {
            auto constraint = r.constraint.lock();
            if (!constraint)
                return;
            const View* space = nullptr;
            auto path = currentPath(*constraint, space);
            auto holder = constraint->holder();
            bool valid = constraint->firstItem() && holder && space
                && (!constraint->m_hasSecondItem || constraint->secondItem())
                && space->isDescendantOf(*holder);
            if (!valid) {
                invalid.push_back(constraint);
                return;
            }
            if (path != r.path || space != r.space) {
                unbuild(r);
                build(*constraint, r);
            }
        });
        for (auto& constraint : invalid) {
            if (auto holder = constraint->holder())
                holder->removeConstraint(constraint);
            else
                constraint->m_active = false;
            if (auto* r = constraints.find(constraint.get())) {
                unbuild(*r);
                constraints.erase(constraint.get());
            }
        }
    }

    void addImplicit(ViewRecord& r, const Expression& e, LayoutRelation relation, LayoutPriority priority,
        const char* what)
    {
        auto id = solver.addConstraint(e, relation, priority);
        if (id) {
            r.implicit.push_back(*id);
            return;
        }
        auto view = r.view.lock();
        logDiagnostic(std::string("LayoutEngine: unable to satisfy the required constraints; breaking the ") + what
            + " of "
            + (view && !view->accessibilityIdentifier().empty() ? view->accessibilityIdentifier()
                                                                : std::string("a view")));
    }

    // The constraints a view brings itself: its frame as autoresized, or its intrinsic size.
    void rebuildImplicit(ViewRecord& r, View& view)
    {
        for (auto id : r.implicit)
            solver.removeConstraint(id);
        r.implicit.clear();
        r.implicitNeedsRebuild = false;
        r.translates = view.translatesAutoresizingMaskIntoConstraints();
        auto superview = view.superview();
        r.superview = superview.get();
        ViewRecord* parent = superview ? record(superview.get()) : nullptr;
        r.superviewTracked = parent != nullptr;
        r.frame = view.frame();
        r.superviewSize = superview ? superview->bounds().size : Size {};
        needsSolve = true;
        if (r.translates) {
            unsigned mask = view.autoresizingMask();
            // One axis: origin and length follow the superview's length as the mask's flexible
            // parts share its change, in proportion to their sizes (equally when all are 0).
            auto axis = [&](double origin, double length, double total, bool flexBefore, bool flexLength,
                            bool flexAfter, Variable originVar, Variable lengthVar, int parentLengthIndex) {
                double after = total - origin - length;
                double sum = (flexBefore ? origin : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
                int count = int(flexBefore) + int(flexLength) + int(flexAfter);
                auto share = [&](bool flexible, double size) {
                    if (!parent || !flexible)
                        return 0.0;
                    return sum > 0 ? size / sum : 1.0 / count;
                };
                double originShare = share(flexBefore, origin);
                double lengthShare = share(flexLength, length);
                Expression o { { { originVar, 1 } }, -origin + originShare * total };
                Expression l { { { lengthVar, 1 } }, -length + lengthShare * total };
                if (originShare != 0)
                    o.terms.push_back({ parent->variables[parentLengthIndex], -originShare });
                if (lengthShare != 0)
                    l.terms.push_back({ parent->variables[parentLengthIndex], -lengthShare });
                addImplicit(r, o, LayoutRelation::Equal, kLayoutPriorityRequired, "autoresizing position");
                addImplicit(r, l, LayoutRelation::Equal, kLayoutPriorityRequired, "autoresizing size");
            };
            axis(r.frame.x(), r.frame.width(), r.superviewSize.width,
                mask & AutoresizingMask::FlexibleLeftMargin, mask & AutoresizingMask::FlexibleWidth,
                mask & AutoresizingMask::FlexibleRightMargin, r.variables[0], r.variables[2], 2);
            axis(r.frame.y(), r.frame.height(), r.superviewSize.height,
                mask & AutoresizingMask::FlexibleTopMargin, mask & AutoresizingMask::FlexibleHeight,
                mask & AutoresizingMask::FlexibleBottomMargin, r.variables[1], r.variables[3], 3);
            return;
        }
        Size intrinsic = view.intrinsicContentSize();
        auto axis = [&](double metric, LayoutAxis which, Variable lengthVar) {
            if (metric < 0)
                return;
            Expression e { { { lengthVar, 1 } }, -metric };
            addImplicit(
                r, e, LayoutRelation::LessThanOrEqual, view.contentHuggingPriority(which), "content hugging");
            addImplicit(r, e, LayoutRelation::GreaterThanOrEqual,
                view.contentCompressionResistancePriority(which), "compression resistance");
        };
        axis(intrinsic.width, LayoutAxis::Horizontal, r.variables[2]);
        axis(intrinsic.height, LayoutAxis::Vertical, r.variables[3]);
    }

    // Brings the implicit constraints up to date; true when a tracked view is gone.
    bool refreshInputs()
    {
        bool lostView = false;
        views.forEach([&](const View*, ViewRecord& r) {
            auto view = r.view.lock();
            if (!view) {
                lostView = true;
                return;
            }
            bool stale
                = r.implicitNeedsRebuild || r.translates != view->translatesAutoresizingMaskIntoConstraints();
            if (!stale && r.translates) {
                auto superview = view->superview();
                stale = !sameRect(r.frame, view->frame()) || r.superview != superview.get()
                    || r.superviewTracked != (superview && record(superview.get()))
                    || (superview && r.superviewTracked && r.superviewSize != superview->bounds().size);
            }
            if (stale)
                rebuildImplicit(r, *view);
        });
        return lostView;
    }

    void dropLostViews()
    {
        validateConstraints();
        std::vector<const View*> gone;
        views.forEach([&](const View* key, ViewRecord& r) {
            if (r.view.expired())
                gone.push_back(key);
        });
        for (const View* key : gone) {
            for (auto id : views.at(key).implicit)
                solver.removeConstraint(id);
            freeVariables.push_back(views.at(key).variables);
            views.erase(key);
            detachChildrenOf(key);
            needsSolve = true;
        }
    }

    Rect solvedFrame(const ViewRecord& r) const
    {
        auto& screen = Screen::main();
        double x = solver.value(r.variables[0]);
        double y = solver.value(r.variables[1]);
        // Edges go to whole pixels so that neighbours meet without gaps.
        double left = screen.roundToPixel(x);
        double top = screen.roundToPixel(y);
        double right = screen.roundToPixel(x + solver.value(r.variables[2]));
        double bottom = screen.roundToPixel(y + solver.value(r.variables[3]));
        return { left, top, std::max(0.0, right - left), std::max(0.0, bottom - top) };
    }

    void applyFrame(View& view, const ViewRecord& r)
    {
        if (r.translates)
            return;
        Rect frame = solvedFrame(r);
        if (sameRect(frame, view.frame()))
            return;
        if (view.transform().isIdentity()) {
            view.setFrame(frame);
        } else {
            // Keep the transform: the untransformed box takes the frame.
            Rect bounds = view.bounds();
            bounds.size = frame.size;
            view.setBounds(bounds);
            view.setCenter(frame.center());
        }
    }

    void solveAndApply()
    {
        needsSolve = false;
        solver.updateVariables();
        std::vector<std::pair<std::shared_ptr<View>, const ViewRecord*>> placed;
        views.forEach([&](const View*, const ViewRecord& r) {
            if (auto view = r.view.lock(); view && !r.translates)
                placed.emplace_back(std::move(view), &r);
        });
        // Setting frames may re-enter the engine (a resized view lays out), which may change
        // `views`: take copies of what is applied.
        std::vector<std::pair<std::shared_ptr<View>, ViewRecord>> copies;
        copies.reserve(placed.size());
        for (auto& [view, r] : placed)
            copies.emplace_back(view, *r);
        for (auto& [view, r] : copies)
            applyFrame(*view, r);
    }
};

LayoutEngine& LayoutEngine::shared()
{
    return *SharedInstances::get<LayoutEngine>();
}

std::shared_ptr<LayoutEngine> LayoutEngine::existing()
{
    return SharedInstances::existing<LayoutEngine>();
}

LayoutEngine::LayoutEngine()
    : m_impl(std::make_unique<Impl>())
{
    // Each engine plugs itself in, so that a fresh one (after the shared instances were reset)
    // finds the views' layout pass wired to it.
    View::setLayoutEngineHooks({
        .updateConstraints = {},
        .layoutSubviews =
            [](View& view) {
                if (auto engine = existing())
                    engine->layoutSubviews(view);
            },
        .intrinsicContentSizeDidChange =
            [](View& view) {
                if (auto engine = existing())
                    engine->layoutInputsDidChange(view);
            },
        .superviewDidChange =
            [](View& view) {
                if (auto engine = existing())
                    engine->superviewDidChange(view);
            },
    });
}

LayoutEngine::~LayoutEngine() = default;

void LayoutEngine::constraintWasAdded(LayoutConstraint& constraint)
{
    assertMainThread();
    auto& r = m_impl->constraints.findOrMake(&constraint).first;
    r.constraint = constraint.weakAs<LayoutConstraint>();
    m_impl->build(constraint, r);
    m_impl->markForLayout(constraint);
}

void LayoutEngine::constraintWasRemoved(const LayoutConstraint& constraint)
{
    auto* r = m_impl->constraints.find(&constraint);
    if (!r)
        return;
    m_impl->unbuild(*r);
    m_impl->constraints.erase(&constraint);
    m_impl->markForLayout(constraint);
}

void LayoutEngine::constantDidChange(LayoutConstraint& constraint)
{
    auto* found = m_impl->constraints.find(&constraint);
    if (!found)
        return;
    auto& r = *found;
    if (r.id) {
        // Only the expression's constant moves: first - second * m - constant.
        auto first = constraint.firstItem();
        auto second = constraint.secondItem();
        double baseline = 0;
        auto offset = [](const View& v, LayoutAttribute a) {
            if (a == LayoutAttribute::LastBaseline)
                return baselineOffsets(v).fromBottom;
            if (a == LayoutAttribute::FirstBaseline)
                return baselineOffsets(v).fromTop;
            return 0.0;
        };
        if (first)
            baseline += offset(*first, constraint.firstAttribute());
        if (second)
            baseline -= offset(*second, constraint.secondAttribute()) * constraint.multiplier();
        if (!m_impl->solver.setConstant(*r.id, baseline - constraint.constant())) {
            r.id.reset();
            logDiagnostic("LayoutEngine: unable to satisfy the required constraints; breaking "
                + constraint.description());
        }
        m_impl->needsSolve = true;
    } else {
        // A broken constraint gets another chance with its new constant.
        m_impl->unbuild(r);
        m_impl->build(constraint, r);
    }
    m_impl->markForLayout(constraint);
}

void LayoutEngine::priorityDidChange(LayoutConstraint& constraint)
{
    auto* r = m_impl->constraints.find(&constraint);
    if (!r)
        return;
    m_impl->unbuild(*r);
    m_impl->build(constraint, *r);
    m_impl->markForLayout(constraint);
}

void LayoutEngine::layoutInputsDidChange(View& view)
{
    auto r = m_impl->record(&view);
    if (!r)
        return;
    r->implicitNeedsRebuild = true;
    m_impl->needsSolve = true;
    // Baselines follow the font: remake the constraints that use this view's.
    m_impl->constraints.forEach([&](const LayoutConstraint*, Impl::ConstraintRecord& c) {
        auto constraint = c.constraint.lock();
        if (!constraint)
            return;
        bool usesBaseline = (constraint->firstItem().get() == &view
                                && (constraint->firstAttribute() == LayoutAttribute::LastBaseline
                                    || constraint->firstAttribute() == LayoutAttribute::FirstBaseline))
            || (constraint->secondItem().get() == &view
                && (constraint->secondAttribute() == LayoutAttribute::LastBaseline
                    || constraint->secondAttribute() == LayoutAttribute::FirstBaseline));
        if (usesBaseline) {
            m_impl->unbuild(c);
            m_impl->build(*constraint, c);
        }
    });
    if (auto parent = view.superview())
        parent->setNeedsLayout();
    else
        view.setNeedsLayout();
}

void LayoutEngine::superviewDidChange(View& view)
{
    if (m_impl->constraints.empty())
        return;
    if (auto r = m_impl->record(&view))
        r->implicitNeedsRebuild = true;
    m_impl->validateConstraints();
    m_impl->needsSolve = true;
    if (auto parent = view.superview())
        parent->setNeedsLayout();
}

void LayoutEngine::layoutSubviews(View& view)
{
    if (m_impl->views.empty() && m_impl->constraints.empty())
        return;
    if (m_impl->refreshInputs())
        m_impl->dropLostViews();
    if (m_impl->needsSolve)
        m_impl->solveAndApply();
    // A subview placed by constraints keeps its solved frame whatever was set in between.
    for (auto& subview : std::vector(view.subviews())) {
        if (auto r = m_impl->record(subview.get()); r && !r->translates)
            m_impl->applyFrame(*subview, *r);
    }
}

bool LayoutEngine::isSatisfying(const LayoutConstraint& constraint) const
{
    auto* r = m_impl->constraints.find(&constraint);
    return r && r->id && m_impl->solver.hasConstraint(*r->id);
}

std::size_t LayoutEngine::trackedViewCountForTesting() const
{
    return m_impl->views.size();
}

const LayoutSolver& LayoutEngine::solverForTesting() const
{
    return m_impl->solver;
}

} // namespace platform
