/*
 * Builds the body of the add-card screen and reports its taps and form events to a weakly held
 * delegate. Creation takes two steps: a shared pointer owns the object first, then build() makes
 * the parts, so the form, the scan button and the explanation can be used afterwards without a
 * null check. The alternative payment button, its caption and the tap recognizer may stay null.
 * Keyboard notifications end in moveForKeyboard(), which acts only while m_showsOtherPaymentMethod
 * is set.
 */
#include "rider/Payment/RQAddCardView.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <array>
#include <string_view>

namespace rider {

namespace {

constexpr double addCardViewFormX = 10;
constexpr double addCardViewFormY = 22;
constexpr double addCardViewFormHeight = 45;
constexpr double addCardViewScanButtonX = 12;
constexpr double addCardViewScanButtonGap = 5;
constexpr double addCardViewScanButtonHeight = 30;
constexpr double addCardViewInfoLabelInset = 20;
// Measured from the top of the scan button, not its bottom. The form ends at 22 + 45 = 67, the
// scan button runs from 72 to 102, the method button starts at 172 and its caption at 172 - 30 =
// 142.
constexpr double addCardViewMethodButtonOffset = 100;
constexpr double addCardViewOrCaptionOffset = 30;

} // namespace

// The order decides: a rider for whom both tests hold gets Alipay, as PayPal is asked about only
// once Alipay is ruled out. A developer setting without a value counts as off.
RQAddCardOtherPaymentMethod RQAddCardView::otherPaymentMethodForCurrentRegion()
{
    if (RQLocationIsInChina(RQUserLocation::sharedInstance()->location())
        || RQDeveloperRider::sharedInstance()->enableAlipayEverywhere().value_or(false))
        return RQAddCardOtherPaymentMethod::Alipay;
    if (RQPayPalViewController::supportsPayPal())
        return RQAddCardOtherPaymentMethod::PayPal;
    return RQAddCardOtherPaymentMethod::None;
}

std::shared_ptr<RQAddCardView> RQAddCardView::create(const platform::Rect& frame)
{
    // build() takes shared pointers to the view, which exist only once make_shared() has returned,
    // so it can't run from the constructor.
    auto view = std::make_shared<RQAddCardView>(Passkey {}, frame);
    view->build();
    return view;
}

RQAddCardView::RQAddCardView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQAddCardView::~RQAddCardView()
{
    // The card leaves with the screen that took it.
    if (m_creditCardInputView)
        m_creditCardInputView->clear();
}

// The order of the steps matters: the scan button, the method button and the caption are placed
// from parts already laid out, and updateStrings() comes last because it writes to the scan button
// and the explanation without a null check.
void RQAddCardView::build()
{
    const double w = frame().size.width;
    const double h = frame().size.height;
    setAccessibilityIdentifier("add card");

    m_creditCardInputView = RQCreditCardInputView::create({ addCardViewFormX, addCardViewFormY, w - 20, addCardViewFormHeight });
    m_creditCardInputView->setDelegate(std::static_pointer_cast<RQCreditCardInputViewDelegate>(sharedAs<RQAddCardView>()));
    addSubview(m_creditCardInputView);

    m_scanCardButton = RQButton::buttonWithStyle(9);
    m_scanCardButton->setFrame({ addCardViewScanButtonX, bottom(*m_creditCardInputView) + addCardViewScanButtonGap, w - 20, addCardViewScanButtonHeight });
    m_scanCardButton->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    m_scanCardButton->setImage(platform::Image::named("cardio"));
    m_scanCardButton->setAccessibilityIdentifier("scan card");
    // The handler receives the view as an argument and captures nothing, so the closure adds no
    // owning reference to it. The delegate is locked at each tap; if it is gone, the tap does
    // nothing.
    m_scanCardButton->addTarget(this, [](RQAddCardView& view, platform::Control&) {
        if (auto delegate = view.lockedDelegate())
            delegate->addCardViewDidClickScanButton(view);
    }, platform::ControlEvent::TouchUpInside);
    addSubview(m_scanCardButton);

    m_infoLabel = platform::Label::create({ addCardViewInfoLabelInset, h - kInfoLabelHeight, w - 2 * addCardViewInfoLabelInset, kInfoLabelHeight });
    m_infoLabel->setTextColor(RQColor::tavoBlack40());
    m_infoLabel->setTextAlignment(platform::TextAlignment::Center);
    m_infoLabel->setBackgroundColor(platform::Color::clear());
    m_infoLabel->setFont(RQFont::helveticaNeue11());
    m_infoLabel->setNumberOfLines(3);
    addSubview(m_infoLabel);

    m_otherPaymentMethod = otherPaymentMethodForCurrentRegion();
    if (m_otherPaymentMethod != RQAddCardOtherPaymentMethod::None) {
        const bool alipay = m_otherPaymentMethod == RQAddCardOtherPaymentMethod::Alipay;
        auto button = RQButton::buttonWithStyle(2);
        button->setImage(platform::Image::named(alipay ? "alipay_logo" : "paypal_logo"));
        button->setFrame({ addCardViewFormX, y(*m_scanCardButton) + addCardViewMethodButtonOffset, width(*m_creditCardInputView), height(*m_creditCardInputView) });
        button->setAccessibilityLabel(alipay ? "Alipay" : "PayPal");
        button->setAccessibilityIdentifier(alipay ? "pay with alipay" : "pay with paypal");
        if (alipay) {
            button->addTarget(this, [](RQAddCardView& view, platform::Control&) {
                if (auto delegate = view.lockedDelegate())
                    delegate->addCardViewDidClickAlipayButton(view);
            }, platform::ControlEvent::TouchUpInside);
            m_payWithAlipayButton = button;
        } else {
            button->addTarget(this, [](RQAddCardView& view, platform::Control&) {
                if (auto delegate = view.lockedDelegate())
                    delegate->addCardViewDidClickPayPalButton(view);
            }, platform::ControlEvent::TouchUpInside);
            m_payWithPayPalButton = button;
        }
        addSubview(button);

        m_orLineBoundedLabel = RQLineBoundedLabel::create({ addCardViewFormX, y(*button) - addCardViewOrCaptionOffset, width(*button), 0 });
        m_orLineBoundedLabel->setTextColor(RQColor::tavoGrey120());
        addSubview(m_orLineBoundedLabel);

        // Only a view with a method button has room to tap outside the form.
        m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
        m_tapGestureRecognizer->addTarget(this, [](RQAddCardView& view, platform::GestureRecognizer&) {
            view.m_creditCardInputView->resignFirstResponder();
        });
        // With the view as its delegate, the recognizer asks
        // gestureRecognizerShouldReceiveTouch(), which turns away touches on controls.
        m_tapGestureRecognizer->setDelegate(std::static_pointer_cast<RQAddCardView>(shared_from_this()));
        addGestureRecognizer(m_tapGestureRecognizer);
    }
    updateStrings();
}

// Can be called again after a language change, since each text is fetched anew. The method button
// needs no update: it carries a logo and a fixed accessibility label. Capitals come from the
// current locale because the mapping differs by language; in Turkish, i becomes a dotted capital.
void RQAddCardView::updateStrings()
{
    m_scanCardButton->setTitle(localized("scan_your_card"));
    m_infoLabel->setText(localized("cc_charge_explanation"));
    if (m_orLineBoundedLabel)
        m_orLineBoundedLabel->setText(platform::Locale::current().uppercaseString(localized("or")));
}

bool RQAddCardView::showsFooterText() const
{
    return !m_infoLabel->isHidden();
}

void RQAddCardView::setShowsFooterText(bool shows)
{
    m_infoLabel->setHidden(!shows);
}

bool RQAddCardView::showsScanYourCardButton() const
{
    return !m_scanCardButton->isHidden();
}

void RQAddCardView::setShowsScanYourCardButton(bool shows)
{
    m_scanCardButton->setHidden(!shows);
}

// The flag is kept even when no method button exists. moveForKeyboard() reads it, so turning this
// on in a region without another method still lets the explanation follow the keyboard.
void RQAddCardView::setShowsOtherPaymentMethod(bool shows)
{
    m_showsOtherPaymentMethod = shows;
    if (m_payWithAlipayButton)
        m_payWithAlipayButton->setHidden(!shows);
    if (m_payWithPayPalButton)
        m_payWithPayPalButton->setHidden(!shows);
    if (m_orLineBoundedLabel)
        m_orLineBoundedLabel->setHidden(!shows);
}

void RQAddCardView::keyboardWillShow(const platform::Notification& notification)
{
    moveForKeyboard(notification, true);
}

void RQAddCardView::keyboardWillHide(const platform::Notification& notification)
{
    moveForKeyboard(notification, false);
}

void RQAddCardView::moveForKeyboard(const platform::Notification& notification, bool showing)
{
    if (!m_showsOtherPaymentMethod)
        return;
    const auto& info = notification.userInfo();
    const auto keyboard = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    // The same formula serves both directions. In a view 603 high placed at y 64, a keyboard edge
    // at 451 converts to 387 and gives 387 - 55 = 332; after hiding, an edge at 667 gives 603 - 55
    // = 548, the place build() chose.
    const double top = convertPointFrom(keyboard.origin, nullptr).y - kInfoLabelHeight;
    // Weak references, like the one to the label below, keep a running animation from prolonging
    // the life of these views. None of the closures captures this.
    std::vector<std::weak_ptr<platform::View>> methodViews;
    for (const std::shared_ptr<platform::View>& view : { std::shared_ptr<platform::View>(m_payWithAlipayButton),
             std::shared_ptr<platform::View>(m_payWithPayPalButton), std::shared_ptr<platform::View>(m_orLineBoundedLabel) }) {
        if (view)
            methodViews.push_back(view);
    }
    auto eachMethodView = [](const std::vector<std::weak_ptr<platform::View>>& views, auto&& body) {
        for (const auto& weakView : views) {
            if (auto view = weakView.lock())
                body(*view);
        }
    };
    // Unhidden before the fade-in starts, because a hidden view shows nothing of a change in
    // alpha. The early return above keeps this from revealing a button the owner switched off.
    if (!showing)
        eachMethodView(methodViews, [](platform::View& view) { view.setHidden(false); });
    std::weak_ptr<platform::View> weakInfoLabel = m_infoLabel;
    platform::Animation::animate(
        platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [weakInfoLabel, top, showing, methodViews, eachMethodView] {
            if (auto label = weakInfoLabel.lock())
                setY(*label, static_cast<float>(top));
            eachMethodView(methodViews, [showing](platform::View& view) { view.setAlpha(showing ? 0 : 1); });
        },
        [showing, methodViews, eachMethodView](bool) {
            // Hiding waits for the end of the fade-out; done earlier, the button would vanish at
            // once.
            if (showing)
                eachMethodView(methodViews, [](platform::View& view) { view.setHidden(true); });
        });
}

bool RQAddCardView::becomeFirstResponder()
{
    return m_creditCardInputView->becomeFirstResponder();
}

bool RQAddCardView::resignFirstResponder()
{
    // The base class's result is dropped; callers learn only whether the card form gave up focus.
    View::resignFirstResponder();
    return m_creditCardInputView->resignFirstResponder();
}

// Like the three notices below, this is passed on with the view as sender, so a delegate reaches
// the form through creditCardInputView().
void RQAddCardView::creditCardInputViewDidCompleteFields(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->addCardViewDidCompleteFields(*this);
}

void RQAddCardView::creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->addCardViewNeedsToCompleteFields(*this);
}

void RQAddCardView::creditCardInputViewDidClickFlagButton(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->addCardViewDidClickFlagButton(*this);
}

void RQAddCardView::creditCardInputViewDidPressDoneKey(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->addCardViewDidPressDoneKey(*this);
}

bool RQAddCardView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Climbs from the touched view towards this one, so a touch on a plain child inside a control
    // is refused just like one on the control itself. This view is not tested, and a touch on its
    // bare background passes.
    for (auto view = touch.view(); view && view.get() != this; view = view->superview()) {
        if (std::dynamic_pointer_cast<platform::Control>(view))
            return false;
    }
    return true;
}

} // namespace rider
