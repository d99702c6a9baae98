/*
 * Turns a tap on a transparent view into the shared edit menu and carries the chosen item back to
 * the delegate. The tap makes the view first responder, which fills the menu and shows it over the
 * view's bounds. The pick returns as an action string through performAction. Giving up first
 * responder hides the menu again.
 */
#include "rider/Promotions/RQShareCopyPromoView.h"

#include "rider/Models/RQLocalizationRider.h"

#include "platform/ui/MenuController.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace rider {

std::shared_ptr<RQShareCopyPromoView> RQShareCopyPromoView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQShareCopyPromoView>(frame);
    auto tap = platform::TapGestureRecognizer::create();
    tap->addTarget(view.get(), [](RQShareCopyPromoView& self, platform::GestureRecognizer&) { self.becomeFirstResponder(); });
    view->addGestureRecognizer(tap);
    return view;
}

RQShareCopyPromoView::RQShareCopyPromoView(const platform::Rect& frame)
{
    setFrame(frame);
    setBackgroundColor(platform::Color::clear());
}

bool RQShareCopyPromoView::becomeFirstResponder()
{
    // The base class decides first: if it refuses, the menu stays untouched and the caller gets
    // false.
    if (!View::becomeFirstResponder())
        return false;
    auto& menu = platform::MenuController::shared();
    menu.setMenuItems({ { localized("copy_promo_code"), std::string(kCopyPromoCodeAction) } });
    menu.setTargetRect(bounds(), sharedAs<View>());
    menu.setMenuVisible(true, true);
    return true;
}

bool RQShareCopyPromoView::resignFirstResponder()
{
    if (!View::resignFirstResponder())
        return false;
    auto& menu = platform::MenuController::shared();
    menu.setMenuVisible(false, true);
    menu.update();
    return true;
}

bool RQShareCopyPromoView::canPerformAction(std::string_view action, const std::shared_ptr<platform::Object>& sender) const
{
    // Other actions keep the base class's answer, here and in performAction, so the two stay in
    // step.
    return action == kCopyPromoCodeAction || View::canPerformAction(action, sender);
}

void RQShareCopyPromoView::performAction(std::string_view action, const std::shared_ptr<platform::Object>& sender)
{
    if (action == kCopyPromoCodeAction) {
        copyPromoCode();
        return;
    }
    View::performAction(action, sender);
}

void RQShareCopyPromoView::copyPromoCode()
{
    // Keeps this view alive through the call, even if the delegate drops the last other reference
    // to it.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->shareCopyPromoViewSelected(*this);
}

} // namespace rider
