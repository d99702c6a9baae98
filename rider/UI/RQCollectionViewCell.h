#pragma once

// The kit's list cell: a text label with an optional detail line, an info text on the right, a
// picture on the left, an accessory (chevron, switch or check mark), a badge and hairline
// separators, in five cell styles. Everything is laid out by constraints rebuilt in
// updateConstraints(); screens set the style, texts and picture on every dequeue and the look
// follows the last values set. Main thread only.
//
//   list->registerClass(rider::RQCollectionViewCell::identifier(), [] { return rider::RQCollectionViewCell::create(); });
//   auto cell = std::static_pointer_cast<rider::RQCollectionViewCell>(
//       list->dequeueReusableCellWithIdentifier(rider::RQCollectionViewCell::identifier(), path));
//   cell->setStyle(2);
//   cell->maskCornersForIndex(path.item, itemCount);
//
// Cell styles: 0 and 1 plain rows (45 and 50 high, full width), 2 and 3 rounded rows of a group
// (50 and 55 high, 30 narrower than the list), 4 a transparent row without highlight (45 high, 30
// narrower).

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LayoutConstraint.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class ShapeLayer;
class Switch;
} // namespace platform

namespace rider {

class RQBadgeView;

class RQCollectionViewCell : public platform::CollectionViewCell {
public:
    static std::shared_ptr<RQCollectionViewCell> create(const platform::Rect& frame = {});
    explicit RQCollectionViewCell(const platform::Rect& frame);
    ~RQCollectionViewCell() override;

    // The reuse identifier: the class's name.
    static std::string identifier() { return "RQCollectionViewCell"; }
    // 0 for styles outside 0-4.
    static double cellHeightWithStyle(int style);
    static double cellWidthWithStyle(int style, double superviewWidth);

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::Label>& detailTextLabel() const { return m_detailTextLabel; }
    const std::shared_ptr<platform::Label>& infoTextLabel() const { return m_infoTextLabel; }
    std::shared_ptr<platform::ImageView> imageView() const;
    const std::shared_ptr<platform::View>& topSeparatorView() const { return m_topSeparatorView; }
    const std::shared_ptr<platform::View>& bottomSeparatorView() const { return m_bottomSeparatorView; }
    const std::shared_ptr<platform::View>& accessoryView() const { return m_accessoryView; }
    // The switch of accessory style 2; none before.
    const std::shared_ptr<platform::Switch>& switchView() const { return m_switchView; }
    // A small badge left of the accessory.
    const std::shared_ptr<RQBadgeView>& badgeView() const { return m_badgeView; }

    int style() const { return m_style; }
    void setStyle(int);
    // 0 a square picture, 1 a circular one 40 wide.
    unsigned imageViewStyle() const { return m_imageViewStyle; }
    void setImageViewStyle(unsigned);
    // 0 none, 1 chevron, 2 switch, 3 check mark (shown while selected).
    int accessoryStyle() const { return m_accessoryStyle; }
    void setAccessoryStyle(int);
    // Rounds the corners of styles 2 and 3 by the item's place in its section: all four for the
    // only item, the top two for the first, the bottom two for the last, none between.
    void maskCornersForIndex(unsigned index, unsigned numberOfItems);

    // CollectionViewCell
    // With the check mark, every call flips it, whatever the value.
    void setSelected(bool) override;
    // The labels take their highlighted colours while the cell is selected or highlighted.
    void setHighlighted(bool) override;

    // View
    void updateConstraints() override;
    void layoutSubviews() override;

protected:
    template <class Cell> static std::shared_ptr<Cell> make(const platform::Rect& frame)
    {
        auto cell = std::make_shared<Cell>(frame);
        static_cast<RQCollectionViewCell&>(*cell).setUp();
        return cell;
    }
    // Builds the views once the cell is owned; subclasses call the base first.
    virtual void setUp();
    // The side margin of the style.
    double margin() const;
    using Constraints = std::vector<std::shared_ptr<platform::LayoutConstraint>>;
    // Installs constraints that the next update removes again.
    void addLayoutConstraints(const Constraints&);
    // What the last update installed, so that a subclass can place a view anew.
    const Constraints& layoutConstraints() const { return m_layoutConstraints; }
    // Deactivates and forgets those of the constraints whose first item is one of `views`.
    void removeLayoutConstraintsOf(const std::vector<std::shared_ptr<platform::View>>& views);

private:
    class PictureView;

    std::optional<double> squarePictureWidth() const;
    std::optional<double> accessoryWidth() const;
    void applyMaskPath();
    void updateLabelHighlight();

    std::shared_ptr<platform::ShapeLayer> m_maskLayer;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::Label> m_detailTextLabel;
    std::shared_ptr<platform::Label> m_infoTextLabel;
    std::shared_ptr<PictureView> m_imageView;
    std::shared_ptr<platform::View> m_topSeparatorView;
    std::shared_ptr<platform::View> m_bottomSeparatorView;
    std::shared_ptr<platform::View> m_accessoryView;
    std::shared_ptr<platform::Switch> m_switchView;
    std::shared_ptr<RQBadgeView> m_badgeView;
    int m_style { 0 };
    unsigned m_imageViewStyle { 0 };
    int m_accessoryStyle { 0 };
    std::optional<std::pair<unsigned, unsigned>> m_maskPlace;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_layoutConstraints;
};

} // namespace rider
