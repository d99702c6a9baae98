/*
 * Shows the form for adding a payment card: a promotion strip, the card input, two small buttons,
 * the terms and, when asked for, one other way to pay. create() constructs the view and then runs
 * build(), which makes the subviews. The promotion setters store a value and call updateStrings,
 * which fills in the texts and requests a layout; layoutSubviews then works out the positions from
 * the bounds, the texts, the strip and m_keyboardShift. Keyboard notifications change that shift
 * and animate the same layout. Button presses and the card input's events go on to the delegate,
 * if it still exists.
 */
#include "rider/Account/RQLinkCardView.h"

#include "rider/Account/RQCreateAccountStyle.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kStripHeight = 40;
constexpr double kLinkCardSide = 9;
constexpr double kCardInputHeight = 45;
constexpr double kSmallButtonHeight = 30;
constexpr double kTermsButtonHeight = 26;
constexpr double kInfoLabelHeight = 30;
constexpr double kInviterPictureSize = 20;
constexpr unsigned kSmallButtonStyle = 30;
constexpr unsigned kTermsButtonStyle = 31;
constexpr unsigned kAlternativeButtonStyle = 2;
constexpr auto kExplanationFade = std::chrono::milliseconds(200);

// Follows the current locale's rules and covers letters outside ASCII, which a byte-by-byte
// conversion would leave small.
std::string capitals(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

// Rounded up, so that a title measured at 71.2 gets 72 points and is not cut short by a fraction.
double titleWidth(const std::string& title, const platform::Font& font)
{
    return std::ceil(platform::TextLayout::measure(title, font).width);
}

// An exact match: every other height, larger ones included, takes the tighter spacing in
// layoutSubviews when the strip is shown.
bool isTallScreen()
{
    return platform::Screen::main().size().height == 568;
}

// Riders reading Japanese or traditional Chinese are shown where the security code is.
bool languageExplainsSecurityCode()
{
    // Put in lower case first, so that "zh_TW" and "zh_tw" compare alike. Japanese matches by its
    // first two letters, with or without a region; the Chinese code must match whole. The unsigned
    // char parameter matters, because std::tolower is undefined for negative values.
    std::string code = RQPreferredLanguageCode();
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (code.size() >= 2 && code.compare(0, 2, "ja") == 0) || code == "zh_tw";
}

} // namespace

std::shared_ptr<RQLinkCardView> RQLinkCardView::create(OtherPaymentMethod method, const platform::Rect& frame)
{
    // Two steps, because build() hands out shared and weak references to the view, and these exist
    // only once a shared_ptr owns it. Calling build() from the constructor would fail.
    auto view = std::make_shared<RQLinkCardView>(Passkey(), method, frame);
    view->build();
    return view;
}

RQLinkCardView::RQLinkCardView(Passkey, OtherPaymentMethod method, const platform::Rect& frame)
    : platform::View(frame)
    , m_otherPaymentMethod(method)
{
}

RQLinkCardView::~RQLinkCardView() = default;

void RQLinkCardView::build()
{
    const double w = frame().size.width;
    setAccessibilityIdentifier("linkCard.form");

    m_promoView = std::make_shared<platform::View>(platform::Rect { 0, 0, w, kStripHeight });
    m_promoView->setBackgroundColor(platform::Color::white(1, 0.15));
    m_promoView->setHidden(true);
    // layoutSubviews never sets the strip's own frame, so this mask is what keeps it as wide as
    // the form after a resize.
    m_promoView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    addSubview(m_promoView);
    m_promoLabel = platform::Label::create();
    m_promoLabel->setTextColor(platform::Color::white());
    m_promoLabel->setFont(RQFont::news11());
    m_promoView->addSubview(m_promoLabel);
    m_promoColonLabel = platform::Label::create();
    m_promoColonLabel->setTextColor(platform::Color::white());
    m_promoColonLabel->setFont(RQFont::book11());
    m_promoView->addSubview(m_promoColonLabel);
    m_promoCodeLabel = platform::Label::create();
    m_promoCodeLabel->setTextColor(platform::Color::white());
    m_promoCodeLabel->setFont(RQFont::book11());
    m_promoCodeLabel->setAccessibilityIdentifier("linkCard.promoCode");
    m_promoView->addSubview(m_promoCodeLabel);
    m_promoValueStringLabel = RQUseCreditsIndicatorView::create();
    m_promoValueStringLabel->setShowIcon(false);
    m_promoView->addSubview(m_promoValueStringLabel);
    m_promoCodeInviterPictureImageView = platform::ImageView::create();
    // A picture of 20 at y 10 sits in the middle of the strip's 40, and a corner radius of half
    // its size makes it round. layoutSubviews reads this frame to place the text beside it but
    // does not move it, so a change of size needs a new origin here.
    m_promoCodeInviterPictureImageView->setFrame({ 10, 10, kInviterPictureSize, kInviterPictureSize });
    m_promoCodeInviterPictureImageView->layer()->setCornerRadius(kInviterPictureSize / 2);
    m_promoCodeInviterPictureImageView->setClipsToBounds(true);
    m_promoCodeInviterPictureImageView->setHidden(true);
    m_promoView->addSubview(m_promoCodeInviterPictureImageView);

    // A first position only, matching the layout without a strip; layoutSubviews sets the frame
    // again on each pass.
    m_creditCardInputView = RQCreditCardInputView::create({ kLinkCardSide, 18, w - 2 * kLinkCardSide, kCardInputHeight });
    m_creditCardInputView->setDelegate(std::static_pointer_cast<RQCreditCardInputViewDelegate>(sharedAs<RQLinkCardView>()));
    addSubview(m_creditCardInputView);

    // Makes a button that reports an analytics event and passes its press to the delegate through
    // `tell`. The handler receives the view as an argument instead of capturing it, and looks the
    // delegate up at the press, so a delegate set after build() is found and a vanished one is
    // skipped.
    auto makeSmallButton = [this](const char* image, const char* identifier, const char* event, auto tell) {
        auto button = RQButton::buttonWithStyle(kSmallButtonStyle);
        button->setImage(platform::Image::named(image));
        button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
        button->setAccessibilityIdentifier(identifier);
        RQRegisterEventNameForControlEvents(*button, event, platform::ControlEvent::TouchUpInside);
        button->addTarget(this, [tell](RQLinkCardView& view, platform::Control&) {
            if (auto delegate = view.lockedDelegate())
                tell(*delegate, view);
        }, platform::ControlEvent::TouchUpInside);
        addSubview(button);
        return button;
    };
    m_scanCardButton = makeSmallButton("cardio", "linkCard.scanCard", "sign_up_payment_cardio_start",
        [](RQLinkCardViewDelegate& d, RQLinkCardView& v) { d.linkCardViewDidClickScanCardButton(v); });
    m_enterPromoButton = makeSmallButton("promoicon_blue", "linkCard.enterPromo", "sign_up_payment_promo",
        [](RQLinkCardViewDelegate& d, RQLinkCardView& v) { d.linkCardViewDidClickEnterPromoButton(v); });

    m_securityCodeExplanationLabel = platform::Label::create();
    m_securityCodeExplanationLabel->setFont(RQFont::book11());
    m_securityCodeExplanationLabel->setTextColor(RQColor::tavoGrey40());
    m_securityCodeExplanationLabel->setTextAlignment(platform::TextAlignment::Center);
    // Starts invisible; creditCardInputViewDidChangeField fades it in and out.
    m_securityCodeExplanationLabel->setAlpha(0);
    addSubview(m_securityCodeExplanationLabel);

    m_infoLabel = RQCreateAccountStyle::infoLabel();
    m_infoLabel->setNumberOfLines(2);
    addSubview(m_infoLabel);

    m_termsButton = RQButton::buttonWithStyle(kTermsButtonStyle);
    m_termsButton->setAccessibilityIdentifier("linkCard.terms");
    RQRegisterEventNameForControlEvents(*m_termsButton, "sign_up_payment_legal", platform::ControlEvent::TouchUpInside);
    // The button is black while a finger is down on it. Sliding off clears it, sliding back on
    // blackens it again, and only lifting the finger inside counts as a press.
    m_termsButton->addTarget(this, [](RQLinkCardView& view, platform::Control&) {
        view.m_termsButton->setBackgroundColor(platform::Color::black());
    }, platform::ControlEvent::TouchDown | platform::ControlEvent::TouchDragEnter);
    m_termsButton->addTarget(this, [](RQLinkCardView& view, platform::Control&) {
        view.m_termsButton->setBackgroundColor(platform::Color::clear());
    }, platform::ControlEvent::TouchUpOutside | platform::ControlEvent::TouchCancel | platform::ControlEvent::TouchDragExit);
    m_termsButton->addTarget(this, [](RQLinkCardView& view, platform::Control&) {
        // Cleared before the delegate is told, so that the button is no longer drawn as pressed if
        // the delegate covers the form with another screen.
        view.m_termsButton->setBackgroundColor(platform::Color::clear());
        if (auto delegate = view.lockedDelegate())
            delegate->linkCardViewDidClickTermsButton(view);
    }, platform::ControlEvent::TouchUpInside);
    addSubview(m_termsButton);

    // The button, the labelled line above it and the tap recogniser exist only with another
    // payment method. Without one their members stay null, so code that uses them has to test
    // first.
    if (m_otherPaymentMethod != OtherPaymentMethod::None) {
        const bool alipay = m_otherPaymentMethod == OtherPaymentMethod::Alipay;
        auto button = RQButton::buttonWithStyle(kAlternativeButtonStyle);
        button->setImage(platform::Image::named(alipay ? "alipay_logo" : "paypal_logo"));
        button->setAccessibilityLabel(alipay ? "Alipay" : "PayPal");
        button->setAccessibilityIdentifier(alipay ? "linkCard.alipay" : "linkCard.paypal");
        RQRegisterEventNameForControlEvents(*button,
            alipay ? "sign_up_payment_button_alipay" : "sign_up_payment_button_paypal", platform::ControlEvent::TouchUpInside);
        button->addTarget(this, [alipay](RQLinkCardView& view, platform::Control&) {
            auto delegate = view.lockedDelegate();
            if (delegate && alipay)
                delegate->linkCardViewDidPressPayWithAlipayButton(view);
            else if (delegate)
                delegate->linkCardViewDidPressPayWithPayPalButton(view);
        }, platform::ControlEvent::TouchUpInside);
        addSubview(button);
        (alipay ? m_payWithAlipayButton : m_payWithPayPalButton) = button;

        m_orLineBoundedLabel = RQLineBoundedLabel::create({ kLinkCardSide, 0, w - 2 * kLinkCardSide, 0 });
        m_orLineBoundedLabel->setTextColor(RQColor::tavoGrey80());
        m_orLineBoundedLabel->setShadowColor(platform::Color::clear());
        m_orLineBoundedLabel->setLineAlpha(0.2f);
        addSubview(m_orLineBoundedLabel);

        // While the keyboard is up the other payment button is faded out and hidden. A tap on an
        // empty part of the form gives up the card input's focus, so that the keyboard can go and
        // the button return.
        m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
        m_tapGestureRecognizer->addTarget(this, [](RQLinkCardView& view, platform::GestureRecognizer&) {
            view.m_creditCardInputView->resignFirstResponder();
        });
        m_tapGestureRecognizer->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(sharedAs<RQLinkCardView>()));
        addGestureRecognizer(m_tapGestureRecognizer);
    }
    // Comes last, because it writes to labels and buttons that must all exist by now.
    updateStrings();
}

std::shared_ptr<RQButton> RQLinkCardView::alternativeButton() const
{
    // At most one of the two is ever made, so the order of the test does not matter; the result is
    // null when the form offers no other method.
    return m_payWithAlipayButton ? m_payWithAlipayButton : m_payWithPayPalButton;
}

void RQLinkCardView::setPromoCode(std::optional<std::string> v)
{
    m_promoCode = std::move(v);
    updateStrings();
}

void RQLinkCardView::setPromoValueString(std::optional<std::string> v)
{
    m_promoValueString = std::move(v);
    updateStrings();
}

void RQLinkCardView::setPromoInviterFirstName(std::optional<std::string> v)
{
    m_promoInviterFirstName = std::move(v);
    updateStrings();
}

void RQLinkCardView::setPromoInviterPictureURL(std::optional<std::string> v)
{
    // Nothing is fetched here: the layout that updateStrings requests starts the download, and
    // only if an inviter's name is set too.
    m_promoInviterPictureURL = std::move(v);
    updateStrings();
}

bool RQLinkCardView::showsScanYourCardButton() const
{
    return !m_scanCardButton->isHidden();
}

void RQLinkCardView::setShowsScanYourCardButton(bool shows)
{
    // The button's hidden flag is the only record of this setting. A layout is needed because the
    // wrapping of the two titles depends on which buttons show.
    m_scanCardButton->setHidden(!shows);
    setNeedsLayout();
}

bool RQLinkCardView::showsEnterPromoButton() const
{
    return !m_enterPromoButton->isHidden();
}

void RQLinkCardView::setShowsEnterPromoButton(bool shows)
{
    // While a promotion code is set, the next layout hides the button again whatever was asked for
    // here. Clearing the code does not bring it back; that takes another call.
    m_enterPromoButton->setHidden(!shows);
    setNeedsLayout();
}

bool RQLinkCardView::showsTermsButton() const
{
    // The agreement text and the button belong together, so both must be visible. The setter
    // always changes them as a pair.
    return !m_termsButton->isHidden() && !m_infoLabel->isHidden();
}

void RQLinkCardView::setShowsTermsButton(bool shows)
{
    // No layout is requested, since no other frame depends on whether these two are hidden.
    m_termsButton->setHidden(!shows);
    m_infoLabel->setHidden(!shows);
}

// The single place where texts are set; build() and the four promotion setters end here. With an
// inviter's name, the code label shows whose promotion it is instead of the code.
void RQLinkCardView::updateStrings()
{
    m_promoLabel->setText(localizedCapitals("promo"));
    m_promoColonLabel->setText(":");
    if (m_promoInviterFirstName && !m_promoInviterFirstName->empty())
        m_promoCodeLabel->setText(capitals(localized("promo_owner_name_possessive", { *m_promoInviterFirstName })));
    else
        m_promoCodeLabel->setText(capitals(m_promoCode.value_or("")));
    m_promoValueStringLabel->setText(capitals(m_promoValueString.value_or("")));
    m_scanCardButton->setTitle(localized("scan_your_card"));
    m_enterPromoButton->setTitle(localized("enter_promo_code"));
    m_securityCodeExplanationLabel->setText(localized("security_code"));
    m_infoLabel->setText(localized("tos_agreement_message"));
    m_termsButton->setTitle(localized("tos_and_pp"));
    if (m_orLineBoundedLabel)
        m_orLineBoundedLabel->setText(localizedCapitals("or"));
    // Widths, and whether the button titles wrap, follow from the texts, so new texts need a new
    // layout.
    setNeedsLayout();
}

void RQLinkCardView::loadInviterPicture()
{
    if (!m_promoInviterPictureURL || m_promoInviterPictureURL->empty() || m_loadedInviterPictureURL == m_promoInviterPictureURL)
        return;
    // Recorded before the download starts. layoutSubviews calls this method on every pass, and
    // without the record each pass would start the same download again. It also means that a
    // failed download is not repeated while the URL stays the same.
    m_loadedInviterPictureURL = m_promoInviterPictureURL;
    platform::ImageLoader::shared()->load(*m_promoInviterPictureURL, {},
        [weak = weakAs<RQLinkCardView>()](const platform::ImageLoadResult& result) {
            auto view = weak.lock();
            if (!view || result.outcome != platform::ImageLoadResult::Outcome::Loaded)
                return;
            view->m_promoCodeInviterPictureImageView->setImage(result.image);
            view->m_promoCodeInviterPictureImageView->setHidden(false);
            // The picture takes room at the left, so the name has to move: its start goes from 8
            // to 38. The new pass calls loadInviterPicture again, which returns at once because
            // the URL is already recorded.
            view->setNeedsLayout();
        });
}

void RQLinkCardView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Only the absence of a code hides the strip; a code set to the empty text still shows it.
    const bool strip = m_promoCode.has_value();
    const bool tall = isTallScreen();

    // The promotion strip.
    m_promoView->setHidden(!strip);
    const bool inviter = m_promoInviterFirstName && !m_promoInviterFirstName->empty();
    // Sized before being placed, because each position follows from the width before it. A label
    // 30 wide ends at 39, the colon starts at 44 and, if it is 3 wide, the code starts at 52.
    m_promoLabel->sizeToFit();
    m_promoColonLabel->sizeToFit();
    m_promoLabel->setFrame({ 9, 0, width(*m_promoLabel), kStripHeight });
    m_promoColonLabel->setFrame({ m_promoLabel->frame().maxX() + 5, 0, width(*m_promoColonLabel), kStripHeight });
    double codeX = m_promoColonLabel->frame().maxX() + 5;
    m_promoLabel->setHidden(inviter);
    m_promoColonLabel->setHidden(inviter);
    if (inviter) {
        // With an inviter the "promo" label and its colon are hidden, so the name starts near the
        // edge, or 8 past the picture, whose right side is at 30.
        codeX = 8;
        loadInviterPicture();
        if (!m_promoCodeInviterPictureImageView->isHidden())
            codeX = m_promoCodeInviterPictureImageView->frame().maxX() + 8;
    } else {
        m_promoCodeInviterPictureImageView->setHidden(true);
    }
    const auto valueSize = m_promoValueStringLabel->sizeThatFits({ w, RQUseCreditsIndicatorView::kHeight });
    m_promoValueStringLabel->setHidden(!m_promoValueString || m_promoValueString->empty());
    m_promoValueStringLabel->setFrame({ w - 9 - valueSize.width, (kStripHeight - RQUseCreditsIndicatorView::kHeight) / 2,
        valueSize.width, RQUseCreditsIndicatorView::kHeight });
    // The code gets what the value at the right leaves free. At a width of 320 with a value 60
    // wide, the value starts at 251 and the code must end at 246; starting at 52 it gets 194. When
    // nothing is left, the width below stops at zero instead of going negative.
    const double codeEnd = m_promoValueStringLabel->isHidden() ? w - 9 : m_promoValueStringLabel->frame().minX() - 5;
    m_promoCodeLabel->setFrame({ codeX, 0, std::max(0.0, codeEnd - codeX), kStripHeight });

    // The card input and the explanation above it.
    const double cardTop = strip ? kStripHeight + (tall ? 18 : 10) : 18;
    // The top is 18 without the strip, and 58 or 50 below it on a tall or another screen. The
    // buttons under the card and the explanation above it are placed from here, so they move
    // along.
    m_creditCardInputView->setFrame({ kLinkCardSide, cardTop, w - 2 * kLinkCardSide, kCardInputHeight });
    // Measured on a sample with a tall letter and a descender, so that the height does not change
    // with the translation. The label ends 1 point above the card.
    const double lineHeight = std::ceil(platform::TextLayout::measure("Ag", RQFont::book11()).height);
    m_securityCodeExplanationLabel->setFrame({ 10, cardTop - 1 - lineHeight, w - 20, lineHeight });

    // Scan and enter-promo.
    if (strip)
        m_enterPromoButton->setHidden(true);
    // One font serves for both measurements, as makeSmallButton gives both buttons the same style.
    const auto buttonFont = m_scanCardButton->titleLabel()->font();
    double scanWidth = titleWidth(localized("scan_your_card"), buttonFont) + 22;
    double promoWidth = titleWidth(localized("enter_promo_code"), buttonFont) + 22;
    const double buttonsTop = m_creditCardInputView->frame().maxY() + 5;
    const bool promoShown = !m_enterPromoButton->isHidden();
    // Alone, the scan button is centred; next to the promotion button it keeps to the left edge.
    double scanX = promoShown ? 10 : (w - scanWidth) / 2;
    double promoX = w - 9 - promoWidth;
    double buttonsY = buttonsTop;
    double buttonsHeight = kSmallButtonHeight;
    // Puts both titles back on one line, because an earlier, narrower pass may have left them
    // wrapping.
    for (const auto& button : { m_scanCardButton, m_enterPromoButton }) {
        button->titleLabel()->setNumberOfLines(1);
        button->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    }
    if (promoShown && !m_scanCardButton->isHidden() && scanX + scanWidth > promoX) {
        // Both titles wrap by word, side by side.
        scanWidth = w / 2 - 10;
        const double promoTitleWidth = w / 2 - 9 - 22;
        const auto promoTitle = platform::TextLayout::measure(localized("enter_promo_code"), buttonFont, promoTitleWidth);
        const auto scanTitle = platform::TextLayout::measure(localized("scan_your_card"), buttonFont, scanWidth - 22);
        promoWidth = std::ceil(promoTitle.width) + 22;
        promoX = w - 9 - promoWidth;
        buttonsY = m_creditCardInputView->frame().maxY() + 12;
        // Both buttons share the height of the taller wrapped title, and never less than the
        // single-line height.
        buttonsHeight = std::max({ kSmallButtonHeight, std::ceil(promoTitle.height), std::ceil(scanTitle.height) });
        for (const auto& button : { m_scanCardButton, m_enterPromoButton }) {
            button->titleLabel()->setNumberOfLines(0);
            button->titleLabel()->setLineBreakMode(platform::LineBreakMode::WordWrap);
        }
    }
    m_scanCardButton->setFrame({ scanX, buttonsY, scanWidth, buttonsHeight });
    m_enterPromoButton->setFrame({ promoX, buttonsY, promoWidth, buttonsHeight });

    // The agreement and the terms at the bottom, raised by the keyboard when it shows.
    const double termsWidth = std::min(w - 2 * kLinkCardSide,
        titleWidth(localized("tos_and_pp"), m_termsButton->titleLabel()->font()) + 14);
    const double termsBottomGap = strip && !tall ? 10 : 18;
    // Measured up from the bottom edge. In a form 504 high without a strip this gives 460, and 244
    // when the keyboard has risen by 216. The agreement text hangs on the same value, so it rises
    // by the same amount.
    const double termsY = h - termsBottomGap - kTermsButtonHeight - m_keyboardShift;
    m_termsButton->setFrame({ (w - termsWidth) / 2, termsY, termsWidth, kTermsButtonHeight });
    const double infoGap = strip && !tall ? -2 : 2;
    m_infoLabel->setFrame({ kLinkCardSide, termsY - infoGap - kInfoLabelHeight, w - 2 * kLinkCardSide, kInfoLabelHeight });

    if (auto alternative = alternativeButton()) {
        // Must come after the scan button has its frame, since it is placed 100 below that
        // button's top. Without a strip the card ends at 63, the scan button starts at 68, this
        // button at 168 and the labelled line at 138.
        alternative->setFrame({ 10, m_scanCardButton->frame().minY() + 100, m_creditCardInputView->frame().size.width,
            kCardInputHeight });
        m_orLineBoundedLabel->setFrame({ 10, alternative->frame().minY() - 30, alternative->frame().size.width,
            m_orLineBoundedLabel->frame().size.height });
    }
}

void RQLinkCardView::keyboardWillShow(const platform::Notification& notification)
{
    moveForKeyboard(notification, true);
}

void RQLinkCardView::keyboardWillHide(const platform::Notification& notification)
{
    moveForKeyboard(notification, false);
}

// Moves the bottom texts with the keyboard and swaps the other payment method out while it is up.
// The distance is how far the keyboard's top edge travels: from 568 to 352 gives 216. Hiding
// ignores the distance and returns the shift to 0.
void RQLinkCardView::moveForKeyboard(const platform::Notification& notification, bool showing)
{
    const auto& info = notification.userInfo();
    const auto end = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    const auto begin = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameBeginUserInfoKey);
    const double distance = std::trunc(std::abs(end.origin.y - begin.origin.y));
    std::vector<std::weak_ptr<platform::View>> alternatives;
    if (auto alternative = alternativeButton()) {
        alternatives.push_back(alternative);
        alternatives.push_back(m_orLineBoundedLabel);
    }
    if (!showing) {
        // Made visible before the animation starts; a view that is still hidden would show nothing
        // of the fade back in.
        for (const auto& weakView : alternatives) {
            if (auto view = weakView.lock())
                view->setHidden(false);
        }
    }
    // Set before the animation, because the layout forced inside it reads this value.
    m_keyboardShift = showing ? distance : 0;
    // The animation keeps its blocks until it ends, so they hold the form and the other views
    // weakly and skip whatever has gone by then.
    std::weak_ptr<RQLinkCardView> weakSelf = sharedAs<RQLinkCardView>();
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [weakSelf, alternatives, showing] {
            if (auto self = weakSelf.lock()) {
                self->setNeedsLayout();
                // Forces the layout to happen inside the block, so that the new frames are
                // animated along with the keyboard. A mere request would be carried out later, and
                // the texts would jump.
                self->layoutIfNeeded();
            }
            for (const auto& weakView : alternatives) {
                if (auto view = weakView.lock())
                    view->setAlpha(showing ? 0 : 1);
            }
        },
        [alternatives, showing](bool) {
            if (!showing)
                return;
            // Hidden only when the fade is over, so that it can be seen; once hidden, the views no
            // longer take touches.
            for (const auto& weakView : alternatives) {
                if (auto view = weakView.lock())
                    view->setHidden(true);
            }
        });
}

bool RQLinkCardView::becomeFirstResponder()
{
    // The form takes no typing itself, so focus goes straight to the card input, and the answer is
    // the input's.
    return m_creditCardInputView->becomeFirstResponder();
}

bool RQLinkCardView::resignFirstResponder()
{
    View::resignFirstResponder();
    return m_creditCardInputView->resignFirstResponder();
}

// This method and the three after it pass the input's events on under the form's own delegate
// calls, giving the form as sender, so the delegate need not know the input view. Without a
// delegate the event is dropped.
void RQLinkCardView::creditCardInputViewDidCompleteFields(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->linkCardViewDidCompleteFields(*this);
}

void RQLinkCardView::creditCardInputViewNeedsToCompleteFields(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->linkCardViewNeedsToCompleteFields(*this);
}

void RQLinkCardView::creditCardInputViewDidClickFlagButton(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->linkCardViewDidClickFlagButton(*this);
}

void RQLinkCardView::creditCardInputViewDidPressDoneKey(RQCreditCardInputView&)
{
    if (auto delegate = lockedDelegate())
        delegate->linkCardViewDidPressDoneKey(*this);
}

void RQLinkCardView::creditCardInputViewDidChangeField(RQCreditCardInputView&, RQCreditCardInputField field)
{
    std::weak_ptr<platform::Label> label = m_securityCodeExplanationLabel;
    if (field == RQCreditCardInputField::SecurityCode) {
        // In other languages the label has never been faded in, so it can be left as it is.
        if (!languageExplainsSecurityCode())
            return;
        platform::Animation::animate(kExplanationFade, [label] {
            if (auto l = label.lock())
                l->setAlpha(1);
        });
        return;
    }
    // Moving to any field but the security code fades the explanation out; if it was not showing,
    // this changes nothing.
    platform::Animation::animate(kExplanationFade, [label] {
        if (auto l = label.lock())
            l->setAlpha(0);
    });
}

bool RQLinkCardView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Walks up from the touched view to the form. A touch on a button's title label reaches the
    // button, which is a control, and is refused, so that pressing a button does not also drop the
    // keyboard. A touch that meets no control on the way up is accepted.
    for (auto view = touch.view(); view && view.get() != this; view = view->superview()) {
        if (std::dynamic_pointer_cast<platform::Control>(view))
            return false;
    }
    return true;
}

} // namespace rider
