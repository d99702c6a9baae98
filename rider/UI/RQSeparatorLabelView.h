#pragma once

// A caption centred between two hairlines: the left one runs from 10 points inside the left edge
// to 10 points before the caption, the right one from 10 points after it to 10 points inside the
// right edge, each one device pixel high and centred on the caption. Set the caption through
// textLabel().
//
//   auto orLabel = rider::RQSeparatorLabelView::create();
//   orLabel->textLabel()->setText(text);

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQSeparatorLabelView : public platform::View {
public:
    static std::shared_ptr<RQSeparatorLabelView> create(const platform::Rect& frame = {});
    // Through create(): the constraints need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSeparatorLabelView(Passkey, const platform::Rect& frame);
    ~RQSeparatorLabelView() override;

    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    void setTextLabel(std::shared_ptr<platform::Label> l) { m_textLabel = std::move(l); }
    const std::shared_ptr<platform::View>& leftSeparatorView() const { return m_leftSeparatorView; }
    void setLeftSeparatorView(std::shared_ptr<platform::View> v) { m_leftSeparatorView = std::move(v); }
    const std::shared_ptr<platform::View>& rightSeparatorView() const { return m_rightSeparatorView; }
    void setRightSeparatorView(std::shared_ptr<platform::View> v) { m_rightSeparatorView = std::move(v); }

private:
    void buildParts();

    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::View> m_leftSeparatorView;
    std::shared_ptr<platform::View> m_rightSeparatorView;
};

} // namespace rider
