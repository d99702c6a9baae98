/*
 * Builds one fixed stack of labels, buttons and a divider for choosing between a wallet and a
 * card, and hands taps on to a weakly held delegate. create() is the way in: it constructs the
 * view and then runs build(), which needs the finished, shared object and so can't run from the
 * constructor. build() makes the subviews from top to bottom, gathers the constraints between them
 * and activates these together at the end. Later calls only set the delegate or switch the wallet
 * button, and the button handlers hold no state of their own.
 */
#include "rider/Payment/RQSelectPaymentView.h"

#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQWalletLabel.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace rider {

namespace {

using A = platform::LayoutAttribute;

constexpr unsigned kSelectPaymentWalletButtonStyle = 3;
constexpr unsigned kSelectPaymentCardButtonStyle = 31;
constexpr unsigned kSelectPaymentTermsButtonStyle = 26;
constexpr double kSelectPaymentLogoWidth = 33;
constexpr double kSelectPaymentLogoHeight = 11;
// Used for the divider's starting frame as well as for its left and right pins, so both describe
// the same width.
constexpr double kSelectPaymentDividerInset = 17;
constexpr double kSelectPaymentCardButtonBorder = 0.5;
constexpr double kSelectPaymentTermsHeight = 20;
// Not localized: the light look's notice is the same in every language.
constexpr const char* kSelectPaymentLightNotice
    = "This payment method will only be charged when you request an Tavo.";

} // namespace

std::shared_ptr<RQSelectPaymentView> RQSelectPaymentView::create(int appearance, const platform::Rect& frame)
{
    auto view = std::make_shared<RQSelectPaymentView>(frame);
    view->build(appearance);
    return view;
}

// Leaves the panel empty: the buttons stay null until build() has run. A view made without
// create() must not get setAddWalletButtonEnabled(), which uses the wallet button unchecked.
RQSelectPaymentView::RQSelectPaymentView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQSelectPaymentView::~RQSelectPaymentView() = default;

// Meant to run once per view, as a second run would add another set of subviews and constraints
// over the first. The wrap widths are computed here from the bounds at creation; the constraints
// follow a later resize, but those widths don't.
void RQSelectPaymentView::build(int appearance)
{
    const bool dark = appearance == kRQSelectPaymentViewAppearanceDark;
    if (appearance == kRQSelectPaymentViewAppearanceLight)
        setBackgroundColor(RQColor::whiteColor());
    const auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    // The dark look turns every text white, greys included, so the code below names just the light
    // look's colour.
    const auto text = [dark](platform::Color light) { return dark ? RQColor::whiteColor() : light; };

    auto instructions = RQWalletLabel(RQFont::h5(), text(RQColor::blackColor()), 2);
    // Has to match the side pins of 30 and -30 below: a panel 320 points wide leaves 260 for the
    // text to wrap in.
    instructions->setPreferredMaxLayoutWidth(bounds().width() - 60);
    instructions->setText(localized("wallet_instructions"));
    addSubview(instructions);

    m_walletButton = RQButton::buttonWithStyle(kSelectPaymentWalletButtonStyle);
    // Constraints place everything here. Left on, this setting would turn the view's frame into
    // constraints of its own, which would clash with the pins below.
    m_walletButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_walletButton->setTitle(localizedCapitals("add_wallet"));
    m_walletButton->setAccessibilityIdentifier("selectPayment.wallet");
    // The lambda captures nothing and is handed the view, so the action itself adds no owning
    // pointer from the button back to its parent.
    m_walletButton->addTarget(
        this, [](RQSelectPaymentView& view, platform::Control&) { view.walletButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(
        *m_walletButton, "add_prepaid_wallet", platform::ControlEvent::TouchUpInside);
    addSubview(m_walletButton);

    // The powered-by caption and the logo beside it, centred together under the wallet button.
    auto poweredBy = platform::View::create();
    poweredBy->setTranslatesAutoresizingMaskIntoConstraints(false);
    // This container has no size of its own. The caption fixes its left edge and its height, and
    // the logo its right edge, so a caption 50 points wide makes it 50 + 4 + 33 = 87 wide.
    addSubview(poweredBy);
    auto poweredByLabel = RQWalletLabel(RQFont::narrowNews10(), text(RQColor::tavoBlack40()), 1);
    poweredByLabel->setTextAlignment(platform::TextAlignment::Left);
    poweredByLabel->setText(localizedCapitals("powered_by"));
    poweredBy->addSubview(poweredByLabel);
    auto logo = platform::ImageView::create(
        platform::Image::named(dark ? "paytm_logo_white.png" : "paytm_logo.png"));
    logo->setTranslatesAutoresizingMaskIntoConstraints(false);
    logo->setAccessibilityIdentifier("selectPayment.logo");
    poweredBy->addSubview(logo);

    auto divider = RQLineBoundedLabel::create(
        { kSelectPaymentDividerInset, 0, bounds().width() - 2 * kSelectPaymentDividerInset, 0 });
    divider->setTranslatesAutoresizingMaskIntoConstraints(false);
    divider->setTextColor(text(RQColor::tavoBlack40()));
    divider->setShadowColor(RQColor::clearColor());
    divider->setLineAlpha(0.8F);
    divider->setText(localizedCapitals("or"));
    // Read after the text is set, because the divider was created with a height of 0. Whatever
    // height it reports then becomes its fixed height below.
    const double dividerHeight = divider->frame().height();
    addSubview(divider);

    auto question = RQWalletLabel(RQFont::h6(), text(RQColor::blackColor()), 1);
    question->setText(localized("india_card_question"));
    addSubview(question);

    m_linkCardButton = RQButton::buttonWithStyle(kSelectPaymentCardButtonStyle);
    m_linkCardButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto cardColour = text(RQColor::tavoBlack80());
    // These calls come after buttonWithStyle() so that they override what the style chose. Title
    // and border share one colour and therefore change together with the look.
    m_linkCardButton->titleLabel()->setFont(RQFont::h3());
    m_linkCardButton->setTitleColor(cardColour);
    m_linkCardButton->layer()->setBorderWidth(kSelectPaymentCardButtonBorder);
    m_linkCardButton->layer()->setBorderColor(cardColour);
    m_linkCardButton->setTitle(localizedCapitals("add_international_card"));
    m_linkCardButton->setAccessibilityIdentifier("selectPayment.card");
    m_linkCardButton->addTarget(
        this, [](RQSelectPaymentView& view, platform::Control&) { view.linkCardButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    RQRegisterEventNameForControlEvents(
        *m_linkCardButton, "add_intl_cc", platform::ControlEvent::TouchUpInside);
    addSubview(m_linkCardButton);

    // Each part hangs from the bottom of the one above, so longer instructions push everything
    // down as far as the card button. The notice and the terms link are tied to the panel's bottom
    // edge instead, and the frame must be tall enough for both groups.
    Constraints constraints {
        pin(instructions, A::Top, self, A::Top, 40),
        pin(instructions, self, A::Left, 30),
        pin(instructions, self, A::Right, -30),
        pin(m_walletButton, A::Top, instructions, A::Bottom, 20),
        pin(m_walletButton, self, A::Left, 15),
        pin(m_walletButton, self, A::Right, -15),
        pin(m_walletButton, A::Height, RQButton::height()),
        pin(poweredBy, A::Top, m_walletButton, A::Bottom, 5),
        pin(poweredBy, m_walletButton, A::CenterX),
        pin(poweredByLabel, poweredBy, A::Top),
        pin(poweredByLabel, poweredBy, A::Left),
        pin(poweredByLabel, poweredBy, A::Bottom),
        pin(logo, A::Left, poweredByLabel, A::Right, 4),
        pin(logo, poweredByLabel, A::Top),
        pin(logo, poweredBy, A::Right),
        pin(logo, A::Width, kSelectPaymentLogoWidth),
        pin(logo, A::Height, kSelectPaymentLogoHeight),
        pin(divider, A::Top, poweredBy, A::Bottom, 20),
        pin(divider, self, A::Left, kSelectPaymentDividerInset),
        pin(divider, self, A::Right, -kSelectPaymentDividerInset),
        pin(divider, A::Height, dividerHeight),
        pin(question, A::Top, divider, A::Bottom, 30),
        pin(question, divider, A::CenterX),
        pin(m_linkCardButton, A::Top, question, A::Bottom, 10),
        pin(m_linkCardButton, self, A::Left, 45),
        pin(m_linkCardButton, self, A::Right, -45),
        pin(m_linkCardButton, A::Height, 30),
    };

    auto notice = RQWalletLabel(RQFont::h6(), text(RQColor::tavoBlack40()), dark ? 1 : 2);
    notice->setAccessibilityIdentifier("selectPayment.notice");
    addSubview(notice);
    constraints.push_back(pin(notice, A::Bottom, self, A::Bottom, -20));
    // The dark notice is a single line centred on the card button and needs no width. The light
    // one may take two lines, so it gets side pins and a wrap width that agree: 320 - 40 = 280.
    if (dark) {
        notice->setText(localized("tos_agreement_message"));
        constraints.push_back(pin(notice, m_linkCardButton, A::CenterX));
    } else {
        notice->setText(kSelectPaymentLightNotice);
        notice->setPreferredMaxLayoutWidth(bounds().width() - 40);
        constraints.push_back(pin(notice, self, A::Left, 20));
        constraints.push_back(pin(notice, self, A::Right, -20));
    }
    // Every look has the terms link: the screens that show the light one open the terms too, and
    // a rider linking a wallet must be able to read them.
    m_termsButton = RQButton::buttonWithStyle(kSelectPaymentTermsButtonStyle);
    m_termsButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_termsButton->setTitle(localized("tos_and_pp"));
    m_termsButton->setAccessibilityIdentifier("selectPayment.terms");
    m_termsButton->addTarget(
        this, [](RQSelectPaymentView& view, platform::Control&) { view.termsButtonTouchUpInside(); },
        platform::ControlEvent::TouchUpInside);
    addSubview(m_termsButton);
    // Right under the notice, in the 20 points below it: a link drawn over the notice's last
    // line could not be read.
    constraints.push_back(pin(m_termsButton, A::Top, notice, A::Bottom));
    // The notice ends 20 points above the panel's bottom and the link is 20 high, so it ends
    // exactly at the edge. Change the two values together.
    constraints.push_back(pin(m_termsButton, A::Height, kSelectPaymentTermsHeight));
    constraints.push_back(pin(m_termsButton, notice, A::CenterX));
    // Done last, when every view named above is under the panel: a constraint can be activated
    // only between views that share an ancestor.
    platform::LayoutConstraint::activate(constraints);
}

// The flag only serves the getter. Taps are held back by the disabled button itself, as
// walletButtonTouchUpInside() doesn't look at the flag.
void RQSelectPaymentView::setAddWalletButtonEnabled(bool enabled)
{
    m_addWalletButtonEnabled = enabled;
    m_walletButton->setEnabled(enabled);
}

void RQSelectPaymentView::walletButtonTouchUpInside()
{
    auto protector = shared_from_this(); // The owner may take the panel away.
    // lock() keeps the delegate alive during the call. If none was set, or it is gone, the tap is
    // dropped.
    if (auto delegate = m_delegate.lock())
        delegate->selectPaymentViewDidPressWalletButton(*this);
}

void RQSelectPaymentView::linkCardButtonTouchUpInside()
{
    // The delegate may release the panel during this call too, while *this is still in use as its
    // argument.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectPaymentViewDidPressLinkCardButton(*this);
}

void RQSelectPaymentView::termsButtonTouchUpInside()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->selectPaymentViewDidPressTermsButton(*this);
}

} // namespace rider
