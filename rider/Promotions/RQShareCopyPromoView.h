#pragma once

// The rider's promo code description on the share screen, over which a tap shows a one-item edit
// menu ("copy_promo_code"); choosing it tells the delegate, which copies the code. Any channel
// button resigns it first, which hides the menu. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <string_view>

namespace rider {

class RQShareCopyPromoView;

class RQShareCopyPromoViewDelegate {
public:
    virtual ~RQShareCopyPromoViewDelegate() = default;
    virtual void shareCopyPromoViewSelected(RQShareCopyPromoView&) = 0;
};

class RQShareCopyPromoView final : public platform::View {
public:
    // The menu item's action, as it travels up the responder chain.
    static constexpr std::string_view kCopyPromoCodeAction = "_copyPromoCode:";

    static std::shared_ptr<RQShareCopyPromoView> create(const platform::Rect& frame);
    explicit RQShareCopyPromoView(const platform::Rect& frame);

    void setDelegate(std::weak_ptr<RQShareCopyPromoViewDelegate> d) { m_delegate = std::move(d); }

    // platform::View
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool canPerformAction(std::string_view action, const std::shared_ptr<platform::Object>& sender) const override;
    void performAction(std::string_view action, const std::shared_ptr<platform::Object>& sender) override;

private:
    void copyPromoCode();

    std::weak_ptr<RQShareCopyPromoViewDelegate> m_delegate;
};

} // namespace rider
