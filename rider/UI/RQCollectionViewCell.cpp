/*
 * Builds one list row and keeps its look in step with the cell style, picture style, accessory
 * style and contents it is given. The cell is constructed first and wired up by setUp() once it is
 * owned. The style setters store their value and change colours, layers or subviews at once, while
 * positions wait for updateConstraints(), which drops the constraints of the last pass and derives
 * new ones from the stored values. Styles 2 and 3 also carry a mask layer, which applyMaskPath()
 * reshapes on each layout pass.
 */
#include "rider/UI/RQCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQBadgeView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Path.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"

#include <algorithm>

namespace rider {

namespace {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;
using ViewPtr = std::shared_ptr<platform::View>;

// Shared by the width constraint and the corner radius: the picture is a circle only while the
// radius is half of this width.
constexpr double kCircularPictureWidth = 40;
// Below the 1000 used for priorities that must hold, so a constraint with this priority can give
// way when a row is too narrow for everything.
constexpr platform::LayoutPriority kHighPriority = 750;

// Draws an open line through the points, in the coordinates of the layer it is added to. The list
// must hold at least one point, since front() of an empty vector is undefined.
std::shared_ptr<platform::ShapeLayer> strokedPath(
    const std::vector<platform::Point>& points, const platform::Color& colour, double lineWidth)
{
    platform::Path path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(points[i]);
    }
    auto shape = platform::ShapeLayer::create();
    shape->setPath(path);
    shape->setStrokeColor(colour);
    // With a clear fill only the line shows, not the area the points enclose.
    shape->setFillColor(RQColor::clearColor());
    shape->setLineWidth(lineWidth);
    return shape;
}

} // namespace

// The picture tells the cell when it changes: the text label moves with it.
class RQCollectionViewCell::PictureView : public platform::ImageView {
public:
    // The cell owns the picture, so the way back is a weak pointer: a shared one would form a
    // cycle and neither would ever be freed.
    explicit PictureView(std::weak_ptr<RQCollectionViewCell> cell)
        : m_cell(std::move(cell))
    {
    }
    void setImage(std::shared_ptr<const platform::Image> image) override
    {
        // The image is stored before the cell is told, because updateConstraints() reads image()
        // to decide where the text starts.
        ImageView::setImage(std::move(image));
        if (auto cell = m_cell.lock()) {
            cell->setNeedsUpdateConstraints();
        }
    }

private:
    std::weak_ptr<RQCollectionViewCell> m_cell;
};

std::shared_ptr<RQCollectionViewCell> RQCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQCollectionViewCell>(frame);
}

// Only creates the views. Wiring them up needs shared_from_this(), which has no owner to share
// during construction, and a virtual setUp() called from here would not reach a subclass's
// override. Until setUp() has run, m_imageView is null.
RQCollectionViewCell::RQCollectionViewCell(const platform::Rect& frame)
    : CollectionViewCell(frame)
    , m_containerView(platform::View::create())
    , m_textLabel(platform::Label::create())
    , m_detailTextLabel(platform::Label::create())
    , m_infoTextLabel(platform::Label::create())
    , m_topSeparatorView(platform::View::create())
    , m_bottomSeparatorView(platform::View::create())
    , m_accessoryView(platform::View::create())
    , m_badgeView(RQBadgeView::create())
{
}

RQCollectionViewCell::~RQCollectionViewCell() = default;

std::shared_ptr<platform::ImageView> RQCollectionViewCell::imageView() const
{
    // Defined here because PictureView is complete only in this file, and the conversion to a
    // pointer to its base needs the full type.
    return m_imageView;
}

void RQCollectionViewCell::setUp()
{
    m_imageView = std::make_shared<PictureView>(std::static_pointer_cast<RQCollectionViewCell>(shared_from_this()));
    setClipsToBounds(true);
    setBackgroundColor(RQColor::whiteColor());
    // Has to come before setStyle(0) below, which colours this view.
    setSelectedBackgroundView(platform::View::create());

    m_textLabel->setFont(RQFont::narrowNews14());
    m_textLabel->setTextColor(RQColor::tavoBlack80());
    // Keeps the label exactly as tall as its text needs: no constraint sets its height, and the
    // detail line hangs from its bottom edge.
    m_textLabel->setContentHuggingPriority(1000, platform::LayoutAxis::Vertical);
    for (const auto& label : { m_textLabel, m_detailTextLabel, m_infoTextLabel }) {
        label->setBackgroundColor(RQColor::clearColor());
    }
    for (const auto& label : { m_detailTextLabel, m_infoTextLabel }) {
        label->setFont(RQFont::bylineText());
        label->setTextColor(RQColor::tavoBlack40());
    }
    m_infoTextLabel->setTextAlignment(platform::TextAlignment::Right);
    m_infoTextLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
    // A long text must shorten itself rather than squeeze the picture.
    m_imageView->setContentCompressionResistancePriority(1000, platform::LayoutAxis::Horizontal);

    const auto& content = contentView();
    // The separators are added after the container, so they are drawn over it.
    for (const ViewPtr& view : { m_containerView, m_topSeparatorView, m_bottomSeparatorView }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(view);
    }
    // The list type is spelled out because the elements are pointers to different classes, from
    // which no common type can be deduced.
    for (const ViewPtr& view : std::initializer_list<ViewPtr> { m_textLabel, m_detailTextLabel, m_infoTextLabel,
             m_imageView, m_accessoryView, m_badgeView }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_containerView->addSubview(view);
    }
    setStyle(0);
    setNeedsUpdateConstraints();
}

double RQCollectionViewCell::cellHeightWithStyle(int style)
{
    switch (style) {
    case 0:
    case 4:
        return 45;
    case 1:
    case 2:
        return 50;
    case 3:
        return 55;
    default:
        return 0;
    }
}

// Styles 2 to 4 leave 15 free on each side, the same as the side insets of the grouped layout: in
// a list 320 wide the cell is 290 wide.
double RQCollectionViewCell::cellWidthWithStyle(int style, double superviewWidth)
{
    switch (style) {
    case 0:
    case 1:
        return superviewWidth;
    case 2:
    case 3:
    case 4:
        return superviewWidth - 30;
    default:
        return 0;
    }
}

// Serves as the picture's left offset, as the gap between a picture that is not circular and the
// text, and as the right inset when there is no accessory.
double RQCollectionViewCell::margin() const
{
    switch (m_style) {
    case 0:
    case 1:
    case 4:
        return 15;
    case 2:
    case 3:
        return 12;
    default:
        return 0;
    }
}

// Without a value no width constraint is made, and the image's own size decides.
std::optional<double> RQCollectionViewCell::squarePictureWidth() const
{
    switch (m_style) {
    case 0:
    case 1:
    case 4:
        return 25;
    case 2:
    case 3:
        return 16;
    default:
        return std::nullopt;
    }
}

// The chevron's tip lies at x = 13, so a width of 13 puts it on the view's right edge. Style 0
// gets a width too, but the view is hidden then and no other view is aligned to it.
std::optional<double> RQCollectionViewCell::accessoryWidth() const
{
    switch (m_accessoryStyle) {
    case 0:
    case 2:
        return 50;
    case 1:
        return 13;
    case 3:
        return 14;
    default:
        return std::nullopt;
    }
}

void RQCollectionViewCell::setStyle(int style)
{
    m_style = style;
    // The old mask goes first, whatever the new style, so a reused cell that changes from 2 to 0
    // is no longer clipped.
    if (m_maskLayer) {
        layer()->setMask(nullptr);
        m_maskLayer.reset();
    }
    const auto& selected = selectedBackgroundView();
    switch (style) {
    case 0:
    case 1:
        setBackgroundColor(RQColor::whiteColor());
        selected->setBackgroundColor(RQColor::tavoGrey20());
        m_textLabel->setHighlightedTextColor(RQColor::tavoBlack80());
        m_detailTextLabel->setHighlightedTextColor(RQColor::tavoBlack40());
        m_topSeparatorView->setBackgroundColor(RQColor::tavoGrey20());
        m_bottomSeparatorView->setBackgroundColor(RQColor::tavoGrey20());
        break;
    case 2:
    case 3:
        setBackgroundColor(RQColor::whiteColor());
        selected->setBackgroundColor(RQColor::tavoAccentBlue100());
        m_textLabel->setHighlightedTextColor(RQColor::whiteColor());
        m_detailTextLabel->setHighlightedTextColor(RQColor::whiteColor());
        m_topSeparatorView->setBackgroundColor(RQColor::clearColor());
        m_bottomSeparatorView->setBackgroundColor(RQColor::clearColor());
        m_maskLayer = platform::ShapeLayer::create();
        m_maskLayer->setFillColor(RQColor::whiteColor());
        layer()->setMask(m_maskLayer);
        // Forgets the place of the row the cell showed before. maskCornersForIndex() therefore has
        // to be called after setStyle(); until then the corners are square.
        m_maskPlace.reset();
        applyMaskPath();
        break;
    case 4:
        setBackgroundColor(RQColor::clearColor());
        selected->setBackgroundColor(RQColor::clearColor());
        // The highlighted colours are copied from the current ones, so highlighting changes
        // nothing visible. They are read at this moment, so text colours set beforehand are the
        // ones that count.
        m_textLabel->setHighlightedTextColor(m_textLabel->textColor());
        m_detailTextLabel->setHighlightedTextColor(m_detailTextLabel->textColor());
        m_topSeparatorView->setBackgroundColor(RQColor::clearColor());
        m_bottomSeparatorView->setBackgroundColor(RQColor::clearColor());
        break;
    // An unknown style keeps the colours of the previous one, but has lost its mask above.
    default:
        break;
    }
}

void RQCollectionViewCell::setImageViewStyle(unsigned style)
{
    m_imageViewStyle = style;
    if (style == 1) {
        // A radius of 20 on a picture 40 by 40 gives a full circle; the clipping set in setUp()
        // cuts the image to it.
        m_imageView->layer()->setCornerRadius(kCircularPictureWidth / 2);
    } else if (style == 0) {
        m_imageView->layer()->setCornerRadius(0);
    }
    setNeedsUpdateConstraints();
}

void RQCollectionViewCell::setAccessoryStyle(int style)
{
    m_accessoryStyle = style;
    // Walks a copy, since removing a subview changes the list being walked. The same holds for the
    // layers below.
    for (const auto& subview : std::vector<ViewPtr>(m_accessoryView->subviews())) {
        subview->removeFromSuperview();
    }
    for (const auto& sublayer : std::vector<std::shared_ptr<platform::Layer>>(m_accessoryView->layer()->sublayers())) {
        sublayer->removeFromSuperlayer();
    }
    switch (style) {
    case 0:
        m_accessoryView->setHidden(true);
        break;
    case 1:
        m_accessoryView->setHidden(false);
        // The points are centred on y = 15, the middle of the 30 high accessory view, so the
        // chevron sits at mid-height of the row.
        m_accessoryView->layer()->addSublayer(strokedPath({ { 8, 10 }, { 13, 15 }, { 8, 20 } }, RQColor::tavoGrey80(), 2));
        break;
    case 2: {
        m_accessoryView->setHidden(false);
        // Each call makes a new switch, so take switchView() afterwards and set its state and
        // handlers again.
        m_switchView = platform::Switch::create();
        m_switchView->setOnTintColor(RQColor::tavoAccentBlue100());
        m_switchView->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_accessoryView->addSubview(m_switchView);
        ViewPtr toggle = m_switchView;
        // Activated directly and not through addLayoutConstraints(), so a rebuild in
        // updateConstraints() leaves the switch in place.
        LayoutConstraint::activate({ pin(toggle, LayoutAttribute::CenterX, m_accessoryView, LayoutAttribute::CenterX),
            pin(toggle, LayoutAttribute::CenterY, m_accessoryView, LayoutAttribute::CenterY) });
        break;
    }
    case 3:
        // Starts hidden, so the first setSelected() call shows the mark and the second hides it.
        m_accessoryView->setHidden(true);
        m_accessoryView->layer()->addSublayer(
            strokedPath({ { 0.999999, 14.2 }, { 5.8, 18.2 }, { 13, 8.6 } }, RQColor::tavoAccentBlue100(), 2.5));
        break;
    default:
        break;
    }
}

void RQCollectionViewCell::setSelected(bool selected)
{
    // The base stores the value first, because updateLabelHighlight() reads it back through
    // isSelected().
    CollectionViewCell::setSelected(selected);
    updateLabelHighlight();
    // A check box relies on the flip, not on the value: see the screens that use it.
    if (m_accessoryStyle == 3) {
        m_accessoryView->setHidden(!m_accessoryView->isHidden());
    }
}

void RQCollectionViewCell::setHighlighted(bool highlighted)
{
    CollectionViewCell::setHighlighted(highlighted);
    updateLabelHighlight();
}

void RQCollectionViewCell::updateLabelHighlight()
{
    // Either state is enough: when the finger leaves a selected cell, setHighlighted(false) does
    // not take the labels' highlighted colours away.
    bool highlighted = isSelected() || isHighlighted();
    for (const auto& label : { m_textLabel, m_detailTextLabel, m_infoTextLabel }) {
        label->setHighlighted(highlighted);
    }
}

void RQCollectionViewCell::maskCornersForIndex(unsigned index, unsigned numberOfItems)
{
    // The place is remembered, not just used, because the path must be built again whenever the
    // cell's size changes.
    m_maskPlace = std::make_pair(index, numberOfItems);
    applyMaskPath();
}

void RQCollectionViewCell::applyMaskPath()
{
    if (!m_maskLayer) {
        return;
    }
    platform::CornerRadii radii;
    if (m_maskPlace) {
        auto [index, count] = *m_maskPlace;
        constexpr double r = 2;
        // The only item is both first and last, so it is tested before either. With three items,
        // index 0 rounds the top, 1 nothing and 2 the bottom, as 2 + 1 == 3.
        if (index == 0 && count == 1) {
            radii = platform::CornerRadii::all(r);
        } else if (index == 0) {
            radii.topLeft = radii.topRight = r;
        } else if (index + 1 == count) {
            radii.bottomLeft = radii.bottomRight = r;
        }
    }
    m_maskLayer->setFrame(bounds());
    // The path starts at 0, 0 because it is drawn in the mask's own coordinates; the frame above
    // places the mask over the cell.
    m_maskLayer->setPath(platform::Path::roundedRect({ 0, 0, bounds().width(), bounds().height() }, radii));
}

void RQCollectionViewCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    // The mask follows the cell's size, whenever it was shaped.
    applyMaskPath();
}

// A subclass adds its own constraints after calling the base updateConstraints(), which empties
// this list at its start.
void RQCollectionViewCell::addLayoutConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    LayoutConstraint::activate(constraints);
    m_layoutConstraints.insert(m_layoutConstraints.end(), constraints.begin(), constraints.end());
}

// Only the first item counts. Removing the text label's constraints frees its own edges, but the
// detail line stays tied to it, because there the text label is the second item.
void RQCollectionViewCell::removeLayoutConstraintsOf(const std::vector<ViewPtr>& views)
{
    Constraints kept;
    Constraints removed;
    for (const auto& constraint : m_layoutConstraints) {
        bool placesView = std::find(views.begin(), views.end(), constraint->firstItem()) != views.end();
        (placesView ? removed : kept).push_back(constraint);
    }
    LayoutConstraint::deactivate(removed);
    m_layoutConstraints = std::move(kept);
}

void RQCollectionViewCell::updateConstraints()
{
    // The old set must be inactive before the new one is activated, or both would apply at once
    // and contradict each other after a change of style.
    LayoutConstraint::deactivate(m_layoutConstraints);
    m_layoutConstraints.clear();

    using A = LayoutAttribute;
    const ViewPtr& content = contentView();
    const ViewPtr& container = m_containerView;
    ViewPtr text = m_textLabel;
    ViewPtr detail = m_detailTextLabel;
    ViewPtr info = m_infoTextLabel;
    ViewPtr picture = m_imageView;
    const ViewPtr& accessory = m_accessoryView;
    ViewPtr badge = m_badgeView;
    double m = margin();
    bool hasAccessory = m_accessoryStyle != 0;

    std::vector<std::shared_ptr<LayoutConstraint>> c = pinEdges(container, content);
    // The detail line takes its left edge and width from the text label, so the choices made for
    // the text below place both.
    c.push_back(pin(detail, A::Left, text, A::Left));
    c.push_back(pin(detail, A::Width, text, A::Width));
    c.push_back(pin(detail, A::Top, text, A::Bottom));

    c.push_back(pin(picture, A::Left, container, A::Left, m));
    c.push_back(pin(picture, A::CenterY, container, A::CenterY));
    std::optional<double> pictureWidth = m_imageViewStyle == 1 ? std::optional<double>(kCircularPictureWidth)
        : m_imageViewStyle == 0                                ? squarePictureWidth()
                                                               : std::nullopt;
    if (pictureWidth) {
        c.push_back(pin(picture, A::Width, *pictureWidth));
    }
    c.push_back(pin(picture, A::Height, picture, A::Width));

    // The distance is a fixed 15, not the style's margin. The height of 30 is what the chevron is
    // drawn for.
    c.push_back(pin(accessory, A::Right, container, A::Right, -15));
    c.push_back(pin(accessory, A::Height, 30));
    c.push_back(pin(accessory, A::CenterY, container, A::CenterY));
    if (auto width = accessoryWidth()) {
        c.push_back(pin(accessory, A::Width, *width));
    }

    if (hasAccessory) {
        c.push_back(withPriority(pin(badge, A::Right, accessory, A::Left), kHighPriority));
        c.push_back(pin(info, A::Right, accessory, A::Left));
    } else {
        c.push_back(pin(badge, A::Right, container, A::Right, -m));
        c.push_back(pin(info, A::Right, container, A::Right, -m));
    }
    c.push_back(pin(badge, A::CenterY, container, A::CenterY));
    c.push_back(LayoutConstraint::create(info, A::Width, LayoutRelation::LessThanOrEqual, 100));
    c.push_back(pin(info, A::CenterY, container, A::CenterY));

    // In style 0 the text starts at 15 without a picture, at 15 + 25 + 15 = 55 beside a square one
    // and at 15 + 40 + 7 = 62 beside a circular one.
    if (m_imageView->image()) {
        c.push_back(pin(text, A::Left, picture, A::Right, m_imageViewStyle == 1 ? 7 : m));
    } else {
        c.push_back(pin(text, A::Left, container, A::Left, m));
    }
    if (hasAccessory) {
        // The text ends at the info label if that has something to show, otherwise at the badge.
        const ViewPtr& neighbour = m_infoTextLabel->text().empty() ? badge : info;
        c.push_back(withPriority(pin(text, A::Right, neighbour, A::Left), kHighPriority));
    } else {
        c.push_back(pin(text, A::Right, container, A::Right, -m));
    }
    // With a detail line the two labels meet at mid-height, at 25 in a row 50 high; alone, the
    // text is centred.
    if (!m_detailTextLabel->text().empty()) {
        c.push_back(pin(text, A::Bottom, container, A::CenterY));
    } else {
        c.push_back(pin(text, A::CenterY, container, A::CenterY));
    }

    auto list = std::dynamic_pointer_cast<platform::CollectionView>(superview());
    auto path = list ? list->indexPathForCell(*this) : std::nullopt;
    // Separators depend on the row's place, so a cell that is not in a list, or that the list has
    // no path for, gets no separator constraints.
    if (path) {
        int count = list->numberOfItemsInSection(path->section);
        double hairline = platform::Screen::main().hairlineWidth();
        const ViewPtr& top = m_topSeparatorView;
        const ViewPtr& bottom = m_bottomSeparatorView;
        c.push_back(pin(top, A::Top, content, A::Top));
        c.push_back(pin(top, A::Right, content, A::Right));
        c.push_back(pin(top, A::Height, hairline));
        // The outer lines of a section span the full width and the inner ones start at the text.
        // Of three rows, row 0 has a full top line, row 2 a full bottom line, and the rest are
        // indented.
        c.push_back(path->item == 0 ? pin(top, A::Left, content, A::Left) : pin(top, A::Left, text, A::Left));
        c.push_back(pin(bottom, A::Bottom, content, A::Bottom));
        c.push_back(pin(bottom, A::Right, content, A::Right));
        c.push_back(pin(bottom, A::Height, hairline));
        c.push_back(path->item + 1 == count ? pin(bottom, A::Left, content, A::Left)
                                            : pin(bottom, A::Left, text, A::Left));
    }
    addLayoutConstraints(c);
    CollectionViewCell::updateConstraints();
}

} // namespace rider
