#pragma once

// The strip at the bottom of the account menu that tells the rider how many free rides they
// have, followed by a small "get more" button whose press goes to the delegate. Main thread only.
//
//   auto footer = RQAccountMenuFooterView::create({ 0, y, width, RQAccountMenuFooterView::accountMenuFooterViewHeight() }, 2);
//   footer->setDelegate(weakSelf);

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQAccountMenuFooterView;
class RQButton;

class RQAccountMenuFooterViewDelegate {
public:
    virtual ~RQAccountMenuFooterViewDelegate() = default;
    virtual void accountMenuFooterViewDidClickGetMoreButton(RQAccountMenuFooterView&) { }
};

class RQAccountMenuFooterView final : public platform::View {
public:
    static constexpr const char* kGetMoreIdentifier = "accountMenuFooter.getMore";

    static double accountMenuFooterViewHeight() { return 77; }
    static std::shared_ptr<RQAccountMenuFooterView> create(const platform::Rect& frame, long tripsBalanceCount);

    void setDelegate(std::weak_ptr<RQAccountMenuFooterViewDelegate> d) { m_delegate = std::move(d); }
    long tripsBalanceCount() const { return m_tripsBalanceCount; }
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<RQButton>& button() const { return m_button; }

private:
    void build();
    void didClickGetMoreButton();

    std::weak_ptr<RQAccountMenuFooterViewDelegate> m_delegate;
    long m_tripsBalanceCount { 0 };
    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<RQButton> m_button;
};

} // namespace rider
