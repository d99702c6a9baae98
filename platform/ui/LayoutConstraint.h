#pragma once

// A linear relation between two views' attributes, which layout keeps:
//     first.attribute (relation) second.attribute * multiplier + constant
// A constraint is active while a view holds it: the closest common ancestor of its items when it
// is activated, or the view it was added to. Active constraints are solved in the layout pass
// (see LayoutEngine.h); a view takes the solved frame when it does not translate its
// autoresizing mask into constraints. Items are held weakly: a constraint never keeps its views
// alive, and one whose views leave a common tree is deactivated. Main thread only.
//
//   label->setTranslatesAutoresizingMaskIntoConstraints(false);
//   platform::LayoutConstraint::activate({
//       platform::LayoutConstraint::create(label, platform::LayoutAttribute::Leading,
//           platform::LayoutRelation::Equal, card, platform::LayoutAttribute::Leading, 1, 16),
//       platform::LayoutConstraint::create(label, platform::LayoutAttribute::Width,
//           platform::LayoutRelation::LessThanOrEqual, 200),
//   });
//   topConstraint->setConstant(40);   // re-solved in the next layout pass

#include "platform/foundation/Object.h"
#include "platform/ui/LayoutSolver.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class View;

// Leading and trailing are left and right: text runs left to right here. LastBaseline (also
// called Baseline) is the last text line's baseline of a label or text field, else the bottom;
// FirstBaseline the first line's, else the top.
enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    LastBaseline,
    Baseline = LastBaseline,
    FirstBaseline,
};

const char* layoutAttributeName(LayoutAttribute);
bool isHorizontalAttribute(LayoutAttribute);
bool isSizeAttribute(LayoutAttribute);

class LayoutConstraint final : public Object {
public:
    // Throws std::invalid_argument for a relation layout cannot mean: no first item or
    // attribute, locations of different axes, a location against a size, a location without a
    // second item, or left/right against leading/trailing. A width against a height is an
    // aspect ratio, and allowed.
    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& firstItem,
        LayoutAttribute firstAttribute, LayoutRelation, const std::shared_ptr<View>& secondItem,
        LayoutAttribute secondAttribute, double multiplier = 1, double constant = 0);
    // A size against a constant: `first.width (relation) constant`.
    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& firstItem,
        LayoutAttribute firstAttribute, LayoutRelation, double constant);
    LayoutConstraint(const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute, LayoutRelation,
        const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute, double multiplier,
        double constant);
    ~LayoutConstraint() override;

    std::shared_ptr<View> firstItem() const { return m_firstItem.lock(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutRelation relation() const { return m_relation; }
    std::shared_ptr<View> secondItem() const { return m_secondItem.lock(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // The layout engine takes the change in place, without rebuilding the other constraints.
    void setConstant(double);
    LayoutPriority priority() const { return m_priority; }
    // Clamped to 1..1000.
    void setPriority(LayoutPriority);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    bool isActive() const { return m_active; }
    // Activating adds the constraint to the closest common ancestor of its items; when they have
    // none the constraint stays inactive and the problem is logged.
    void setActive(bool);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>&);
    // The view that holds the constraint while it is active.
    std::shared_ptr<View> holder() const { return m_holder.lock(); }
    // The closest common ancestor of the items (the first item alone when there is no second);
    // null when they share no tree.
    std::shared_ptr<View> commonAncestor() const;

    // "label.width == card.width * 0.5 + 10 @750", for logs and tests.
    std::string description() const;

private:
    friend class View;
    friend class LayoutEngine;

    std::weak_ptr<View> m_firstItem;
    LayoutAttribute m_firstAttribute;
    LayoutRelation m_relation;
    std::weak_ptr<View> m_secondItem;
    bool m_hasSecondItem;
    LayoutAttribute m_secondAttribute;
    double m_multiplier;
    double m_constant;
    LayoutPriority m_priority { kLayoutPriorityRequired };
    std::string m_identifier;
    // Set by the holding view.
    bool m_active { false };
    std::weak_ptr<View> m_holder;
};

} // namespace platform
