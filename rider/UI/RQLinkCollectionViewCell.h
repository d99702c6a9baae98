#pragma once

// A form row holding one link-styled button, left aligned, filling the row. Main thread only.
//
//   auto row = rider::RQLinkCollectionViewCell::create({ 0, 0, 345,
//   rider::RQLinkCollectionViewCell::cellHeight() }); row->linkButton()->setTitle("Forgot password?");

#include "rider/UI/RQCollectionViewCell.h"

namespace rider {

class RQButton;

class RQLinkCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQLinkCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;

    static std::string identifier() { return "RQLinkCollectionViewCell"; }
    static double cellHeight() { return 44; }

    const std::shared_ptr<RQButton>& linkButton() const { return m_linkButton; }
    // The new button takes the old one's place in the row.
    void setLinkButton(std::shared_ptr<RQButton>);

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    std::shared_ptr<RQButton> m_linkButton;
};

} // namespace rider
