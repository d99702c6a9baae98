/*
 * Builds, checks, activates and prints linear relations between view attributes. The constructor
 * refuses relations that layout cannot mean, so the engine only gets combinations it can turn into
 * an expression. Activation finds the closest common ancestor and hands the constraint to that
 * view; deactivation goes back through the view holding it. Later changes to the constant or
 * priority are stored here and passed to the layout engine only while the constraint is active.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

bool isLeftRight(LayoutAttribute a)
{
    return a == LayoutAttribute::Left || a == LayoutAttribute::Right;
}

bool isLeadingTrailing(LayoutAttribute a)
{
    return a == LayoutAttribute::Leading || a == LayoutAttribute::Trailing;
}

// A view without an identifier is named by its address, so that two unnamed views can still be
// told apart in one message.
std::string itemName(const std::shared_ptr<View>& view)
{
    if (!view)
        return "(gone)";
    if (!view->accessibilityIdentifier().empty())
        return view->accessibilityIdentifier();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "View@%p", static_cast<const void*>(view.get()));
    return buffer;
}

std::string number(double value)
{
    char buffer[32];
    // %g keeps six significant digits and drops trailing zeros: 16.0 prints as 16, 0.5 as 0.5.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

const char* layoutAttributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::NotAnAttribute:
        return "notAnAttribute";
    case LayoutAttribute::Left:
        return "left";
    case LayoutAttribute::Right:
        return "right";
    case LayoutAttribute::Top:
        return "top";
    case LayoutAttribute::Bottom:
        return "bottom";
    case LayoutAttribute::Leading:
        return "leading";
    case LayoutAttribute::Trailing:
        return "trailing";
    case LayoutAttribute::Width:
        return "width";
    case LayoutAttribute::Height:
        return "height";
    case LayoutAttribute::CenterX:
        return "centerX";
    case LayoutAttribute::CenterY:
        return "centerY";
    // Baseline has the same enum value, so it prints as lastBaseline too; a case of its own would
    // be a duplicate label and not compile.
    case LayoutAttribute::LastBaseline:
        return "lastBaseline";
    case LayoutAttribute::FirstBaseline:
        return "firstBaseline";
    }
    return "?";
}

bool isHorizontalAttribute(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return true;
    // Height, the vertical locations, both baselines and NotAnAttribute end up here, so false does
    // not by itself mean a vertical attribute.
    default:
        return false;
    }
}

bool isSizeAttribute(LayoutAttribute attribute)
{
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const std::shared_ptr<View>& firstItem,
    LayoutAttribute firstAttribute, LayoutRelation relation, const std::shared_ptr<View>& secondItem,
    LayoutAttribute secondAttribute, double multiplier, double constant)
{
    return std::make_shared<LayoutConstraint>(
        firstItem, firstAttribute, relation, secondItem, secondAttribute, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const std::shared_ptr<View>& firstItem,
    LayoutAttribute firstAttribute, LayoutRelation relation, double constant)
{
    return std::make_shared<LayoutConstraint>(
        firstItem, firstAttribute, relation, nullptr, LayoutAttribute::NotAnAttribute, 1, constant);
}

// Items are kept weakly, so a null secondItem() could mean "gone" or "never given";
// m_hasSecondItem records which, and is fixed here for the constraint's life.
LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute,
    LayoutRelation relation, const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute,
    double multiplier, double constant)
    : m_firstItem(firstItem)
    , m_firstAttribute(firstAttribute)
    , m_relation(relation)
    , m_secondItem(secondItem)
    , m_hasSecondItem(secondItem != nullptr)
    , m_secondAttribute(secondAttribute)
    , m_multiplier(multiplier)
    , m_constant(constant)
{
    if (!firstItem || firstAttribute == LayoutAttribute::NotAnAttribute)
        throw std::invalid_argument("LayoutConstraint: a constraint needs a first item and attribute");
    if (!secondItem) {
        if (secondAttribute != LayoutAttribute::NotAnAttribute)
            throw std::invalid_argument("LayoutConstraint: a second attribute without a second item");
        // A width of 200 means something alone, but a left of 20 needs a view to be measured from.
        if (!isSizeAttribute(firstAttribute))
            throw std::invalid_argument(std::string("LayoutConstraint: a location (")
                + layoutAttributeName(firstAttribute) + ") cannot equal a constant; it needs a second item");
        return;
    }
    if (secondAttribute == LayoutAttribute::NotAnAttribute)
        throw std::invalid_argument("LayoutConstraint: a second item without an attribute");
    if (isSizeAttribute(firstAttribute) != isSizeAttribute(secondAttribute))
        throw std::invalid_argument("LayoutConstraint: a size cannot be related to a location");
    // Sizes may cross axes (an aspect ratio); locations may not.
    if (!isSizeAttribute(firstAttribute)
        && isHorizontalAttribute(firstAttribute) != isHorizontalAttribute(secondAttribute))
        throw std::invalid_argument("LayoutConstraint: the locations belong to different axes");
    // CenterX belongs to neither pair, so it can be related to left and right as well as to
    // leading and trailing.
    if ((isLeftRight(firstAttribute) && isLeadingTrailing(secondAttribute))
        || (isLeadingTrailing(firstAttribute) && isLeftRight(secondAttribute)))
        throw std::invalid_argument(
            "LayoutConstraint: left and right cannot be related to leading and trailing");
    // With left == other.right * 0 + 20 the second item drops out and left would equal 20, the
    // case refused above. A size may have a multiplier of 0, since it may equal a constant.
    if (!isSizeAttribute(firstAttribute) && multiplier == 0)
        throw std::invalid_argument(
            "LayoutConstraint: a location with a multiplier of 0 would equal a constant");
}

LayoutConstraint::~LayoutConstraint()
{
    // No shared pointer to this object can be made any more, so the engine is told directly
    // instead of through the holder. Its records are keyed by address, and one left behind could
    // be taken for a later constraint's. existing() avoids creating an engine just for this.
    if (m_active) {
        if (auto engine = LayoutEngine::existing())
            engine->constraintWasRemoved(*this);
    }
}

void LayoutConstraint::setConstant(double constant)
{
    if (m_constant == constant)
        return;
    m_constant = constant;
    // While inactive the new value is only stored; the engine reads it when it builds the
    // constraint on activation.
    if (m_active)
        LayoutEngine::shared().constantDidChange(*this);
}

void LayoutConstraint::setPriority(LayoutPriority priority)
{
    // Clamping comes before the comparison, so asking for 1500 on a constraint already at 1000
    // counts as no change and causes no rebuild.
    priority = std::clamp(priority, LayoutPriority(1), kLayoutPriorityRequired);
    if (m_priority == priority)
        return;
    m_priority = priority;
    if (m_active)
        LayoutEngine::shared().priorityDidChange(*this);
}

void LayoutConstraint::setActive(bool active)
{
    assertMainThread();
    if (m_active == active)
        return;
    // Keeps the constraint alive through the call even if the holder drops the last other
    // reference to it. m_active is not written here: the holding view sets it.
    auto self = sharedAs<LayoutConstraint>();
    if (!active) {
        if (auto holder = m_holder.lock())
            holder->removeConstraint(self);
        return;
    }
    auto ancestor = commonAncestor();
    if (!ancestor) {
        logDiagnostic("LayoutConstraint: cannot activate " + description() + ": its items have no common ancestor");
        return;
    }
    ancestor->addConstraint(self);
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    // Constraints are handled one by one: null entries are skipped, and one without a common
    // ancestor is logged while the rest still go ahead.
    for (const auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& constraint : constraints) {
        if (constraint)
            constraint->setActive(false);
    }
}

std::shared_ptr<View> LayoutConstraint::commonAncestor() const
{
    auto first = firstItem();
    if (!first)
        return nullptr;
    // Testing the flag and not the pointer keeps a constraint whose second view is gone from
    // passing as one that never had any.
    if (!m_hasSecondItem)
        return first;
    auto second = secondItem();
    if (!second)
        return nullptr;
    // Climbing from the first item makes the first match the closest. For two siblings in a card,
    // the first sibling fails the test and the card passes.
    for (auto candidate = first; candidate; candidate = candidate->superview()) {
        if (second->isDescendantOf(*candidate))
            return candidate;
    }
    return nullptr;
}

std::string LayoutConstraint::description() const
{
    std::string text = itemName(firstItem()) + "." + layoutAttributeName(m_firstAttribute);
    switch (m_relation) {
    case LayoutRelation::LessThanOrEqual:
        text += " <= ";
        break;
    case LayoutRelation::Equal:
        text += " == ";
        break;
    case LayoutRelation::GreaterThanOrEqual:
        text += " >= ";
        break;
    }
    if (m_hasSecondItem) {
        text += itemName(secondItem()) + "." + layoutAttributeName(m_secondAttribute);
        if (m_multiplier != 1)
            text += " * " + number(m_multiplier);
        // The sign moves into the operator, so a constant of -8 reads "- 8" and not "+ -8".
        if (m_constant != 0)
            text += (m_constant < 0 ? " - " : " + ") + number(m_constant < 0 ? -m_constant : m_constant);
    } else {
        // Without a second item the constant is the whole right side, so it is printed even when
        // it is 0, as in "label.width == 0".
        text += number(m_constant);
    }
    if (m_priority < kLayoutPriorityRequired)
        text += " @" + number(m_priority);
    if (!m_identifier.empty())
        text += " (" + m_identifier + ")";
    return text;
}

} // namespace platform
