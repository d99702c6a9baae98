#pragma once

// One item of a collection view: a content view, where the cell's own views go, over optional
// background and selected-background views. The collection view sets the selection and the
// highlight (while a finger is on it). Main thread only.
//
//   class PlaceCell : public platform::CollectionViewCell {
//   public:
//       using CollectionViewCell::CollectionViewCell;
//       void prepareForReuse() override { CollectionViewCell::prepareForReuse(); m_title->setText({}); }
//   };
//   collection->registerCellClass<PlaceCell>("Place");

#include "platform/ui/CollectionReusableView.h"

#include <memory>

namespace platform {

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    ~CollectionViewCell() override;

    const std::shared_ptr<View>& contentView() const;
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    // Shown behind the content while selected or highlighted.
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);

    // CollectionReusableView
    void prepareForReuse() override;

    // View
    void layoutSubviews() override;

private:
    // A view takes subviews only once it is owned, so the content view goes in on first use.
    void installSubviews() const;
    void updateBackgrounds();

    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
    mutable bool m_installed { false };
};

} // namespace platform
