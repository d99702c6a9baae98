#pragma once

// A single-line form row: a bordered text view with a small picture at its left or right, or a
// drop-down chevron at its right. Main thread only.
//
//   auto row = rider::RQFormCollectionViewCell::create({ 0, 0, 345,
//   rider::RQFormCollectionViewCell::cellHeight() }); row->setFormStyle(1);
//   row->imageView()->setImage(platform::Image::named("ic_email"));
//
// Form styles: 0 plain, 1 a picture at the left with the text moved past it, 2 a picture at the
// right, 3 a chevron at the right. Each style resets what the previous one set.

#include "rider/UI/RQInputCollectionViewCell.h"

namespace rider {

class RQFormCollectionViewCell : public RQInputCollectionViewCell {
public:
    static std::shared_ptr<RQFormCollectionViewCell> create(const platform::Rect& frame = {});
    using RQInputCollectionViewCell::RQInputCollectionViewCell;

    static std::string identifier() { return "RQFormCollectionViewCell"; }
    static double cellHeight() { return 65; }

    int formStyle() const { return m_formStyle; }
    void setFormStyle(int);

    // View
    // No width of its own; the row's height.
    platform::Size intrinsicContentSize() const override;
    void updateConstraints() override;

protected:
    void setUp() override;
    // The height of the row's own class, for intrinsicContentSize().
    virtual double ownCellHeight() const { return cellHeight(); }

private:
    int m_formStyle { 0 };
};

} // namespace rider
