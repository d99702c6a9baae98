/*
 * Builds the invitation dialog in code and runs it as a small state machine around one flag,
 * whether it is showing, and one payment info object. An accept tap stores the payment profile,
 * collects wallet data through a sheet if that is needed, and then sends the acceptance; the reply
 * closes the dialog, opens the arrears screen or shows an error text under the buttons. The sheet
 * and the arrears screen report back through delegate methods that lead into the same acceptance
 * step. Independently, a change notice from the shared fare split closes the dialog. The delegate
 * is told of the dismissal after the slide-out, and from then on may drop the view.
 */
#include "rider/FareSplit/RQFareSplitMapConfirmModalView.h"

#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQChangedKeys.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQApplePayUtilities.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQSpinnerView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kHeaderHeight = 120;
constexpr double kAvatarSide = 40;
constexpr double kSpinnerSide = 20;
constexpr double kButtonHeight = 40;
constexpr double kMargin = 10;
// The panel's height once a secondary text shows: this plus the text's height plus a bottom margin.
constexpr double kSecondaryTextTop = 189;
// The figures follow from the layout: the panel rests at 181 and the text starts about 8 below
// that, hence 189. A text 12 points high gives 189 + 12 + 8 = 209. Changing kDialogHeight means
// changing kSecondaryTextTop too.
constexpr double kSecondaryTextBottomMargin = 8;
constexpr platform::Duration kAvatarGrowDuration = std::chrono::milliseconds(150);

// One device pixel in points, for hairlines and thin borders: 0.5 at a screen scale of 2, a third
// at 3.
double fareSplitAnswerPixel()
{
    return 1.0 / platform::Screen::main().scale();
}

// Rounds to the nearest whole device pixel, so that edges stay sharp: at scale 2, 10.3 becomes
// 20.6 pixels, rounds to 21 and comes back as 10.5.
double fareSplitAnswerPixelAligned(double value)
{
    const double scale = platform::Screen::main().scale();
    return std::round(value * scale) / scale;
}

// Arguments are filled in before the text is uppercased, so an inserted name is uppercased as
// well. The current locale does the conversion because case rules differ between languages.
std::string fareSplitAnswerUpperLocalized(const std::string& key, const std::vector<std::string>& args = {})
{
    const auto localization = RQSharedLocalizationRider();
    return platform::Locale::current().uppercaseString(
        args.empty() ? localization->localizationForStringKey(key) : localization->localizationForStringKey(key, args));
}

std::shared_ptr<platform::Label> makeCentredLabel(const platform::Rect& frame, const platform::Color& color, const platform::Font& font)
{
    auto label = std::make_shared<platform::Label>(frame);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(color);
    label->setFont(font);
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<RQFareSplitMapConfirmModalView> RQFareSplitMapConfirmModalView::create(const platform::Rect& frame)
{
    // Construction has two phases because the later steps bind callbacks to the view, which needs
    // a shared pointer that already owns it; the constructor is too early for that. The parts are
    // built first, since the picture callback and the change notice both reach into them.
    auto view = std::make_shared<RQFareSplitMapConfirmModalView>(Passkey(), frame);
    view->buildParts();
    view->loadInviterPicture();
    view->observeFareSplit();
    return view;
}

RQFareSplitMapConfirmModalView::RQFareSplitMapConfirmModalView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
    // A payment info exists from the start, so the accept path can use it without a null check.
    // Whoever replaces it through setPaymentInfo must not pass null.
    m_paymentInfo = std::make_shared<RQPaymentInfo>();
    m_paymentInfo->setUseCredits(true);
}

RQFareSplitMapConfirmModalView::~RQFareSplitMapConfirmModalView() = default;

std::string RQFareSplitMapConfirmModalView::inviterDisplayName()
{
    const auto initiator = RQFareSplit::sharedInstance()->fareSplitClientInitiator();
    if (!initiator)
        return {};
    // An empty full name counts as none, so the line falls back to the phone number. Missing
    // digits or country code go to the formatter as empty strings.
    if (const auto& fullName = initiator->fullName(); fullName && !fullName->empty())
        return *fullName;
    return RQPhoneNumberFormatter::nationalNumberFormat(
        initiator->mobileDigits().value_or(""), initiator->mobileCountryISO2().value_or(""));
}

void RQFareSplitMapConfirmModalView::buildParts()
{
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    setBackgroundColor(platform::Color::clear());

    // No action: the backdrop only keeps touches from the map while the dialog asks.
    m_backgroundButton = RQMessagePopOverBackgroundButton::create(bounds());
    // Stays hidden, like the panel below, until the dialog is shown.
    m_backgroundButton->setHidden(true);
    addSubview(m_backgroundButton);

    // Centred in the view: with bounds of 320 by 480 the panel rests at x 20, y 149.5. This frame
    // is the one the slide uses, and setPanelHeight keeps its height current.
    m_panelFrame = platform::Rect((W - kDialogWidth) / 2, (H - kDialogHeight) / 2, kDialogWidth, kDialogHeight);
    // The shadow has a view of its own, beneath the panel with the same frame, because the panel
    // clips to its rounded corners and would cut off a shadow of its own.
    m_shadowView = std::make_shared<platform::View>(m_panelFrame);
    m_shadowView->setBackgroundColor(platform::Color::clear());
    const auto shadow = m_shadowView->layer();
    shadow->setShadowColor(platform::Color::black());
    shadow->setShadowOpacity(0.75);
    shadow->setShadowRadius(5);
    shadow->setShadowOffset({ 0, 2.5 });
    // The view is clear, so the shadow takes its shape from this path and not from any content.
    // The path does not follow the frame: whoever changes the panel's height must set it again.
    shadow->setShadowPath(platform::Path::rect(m_shadowView->bounds()));
    addSubview(m_shadowView);

    m_dialogView = std::make_shared<platform::View>(m_panelFrame);
    m_dialogView->setBackgroundColor(RQColor::tavoGrey20());
    m_dialogView->layer()->setCornerRadius(3);
    m_dialogView->setClipsToBounds(true);
    m_dialogView->setHidden(true);
    addSubview(m_dialogView);

    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, kDialogWidth, kHeaderHeight));
    // Without the tile image the header stays unpainted and the panel's grey shows through.
    if (auto tile = platform::Image::named("generic_grid"))
        header->setBackgroundColor(platform::Color::patternImage(tile));
    m_dialogView->addSubview(header);

    auto hairline = std::make_shared<platform::View>(platform::Rect(0, kHeaderHeight, kDialogWidth, fareSplitAnswerPixel()));
    hairline->setBackgroundColor(RQColor::tavoGrey80());
    m_dialogView->addSubview(hairline);

    const platform::Rect avatarFrame((kDialogWidth - kAvatarSide) / 2, 20, kAvatarSide, kAvatarSide);
    m_avatarView = platform::ImageView::create();
    m_avatarView->setFrame(avatarFrame);
    // Hidden until a picture arrives; the spinner below holds its place meanwhile.
    m_avatarView->setHidden(true);
    m_avatarView->layer()->setBorderWidth(fareSplitAnswerPixel());
    m_avatarView->layer()->setBorderColor(RQColor::tavoBlack80());
    m_avatarView->layer()->setCornerRadius(kAvatarSide / 2);
    m_avatarView->setClipsToBounds(true);
    m_avatarView->setAccessibilityIdentifier(kAvatarAccessibilityIdentifier);
    m_dialogView->addSubview(m_avatarView);

    // Centred on the avatar: the avatar spans x 120 to 160 and y 20 to 60, so the 20-point spinner
    // lands at 130, 30.
    m_avatarSpinnerView = RQSpinnerView::create({ fareSplitAnswerPixelAligned(avatarFrame.midX() - kSpinnerSide / 2),
        fareSplitAnswerPixelAligned(avatarFrame.midY() - kSpinnerSide / 2), kSpinnerSide, kSpinnerSide });
    m_avatarSpinnerView->setSpinnerSchema(1);
    m_avatarSpinnerView->startAnimating();
    m_dialogView->addSubview(m_avatarSpinnerView);

    // The title's line is taller than its 20-point box in our typeface: the label grows around
    // the box's middle, so that the text is not cut, and the inviter line keeps its place.
    const platform::Rect titleBox(10, avatarFrame.maxY() + 7, 260, 20);
    // The box runs from y 67 to 87 with its middle at 77. A line height of 24 thus gives a label
    // from 65 to 89, while a line height of 20 or less leaves the box as it is.
    const double titleHeight = std::max(titleBox.size.height, std::ceil(RQFont::book18().lineHeight()));
    m_titleLabel = makeCentredLabel({ titleBox.origin.x, titleBox.midY() - titleHeight / 2, titleBox.size.width, titleHeight },
        platform::Color::black(), RQFont::book18());
    // A long translation shrinks to about two thirds of the font size before it is truncated.
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.66);
    m_titleLabel->setText(fareSplitAnswerUpperLocalized("fare_split_confirm_dialog_title"));
    m_titleLabel->setAccessibilityIdentifier(kTitleAccessibilityIdentifier);
    m_dialogView->addSubview(m_titleLabel);

    // Placed from the title's box and not from its grown label, so it starts at 87 - 2 = 85
    // whatever the font's line height.
    m_inviterLabel = makeCentredLabel(
        { 0, titleBox.maxY() - 2, kDialogWidth, 20 }, RQColor::tavoBlack40(), RQFont::book11());
    m_inviterLabel->setText(fareSplitAnswerUpperLocalized("fare_split_confirm_with_name", { inviterDisplayName() }));
    m_inviterLabel->setAccessibilityIdentifier(kInviterAccessibilityIdentifier);
    m_dialogView->addSubview(m_inviterLabel);

    // Two buttons and three margins fill the width: (280 - 30) / 2 = 125 each, decline at x 10 and
    // accept at x 145, both at y 181 - 40 - 10 = 131.
    const double buttonWidth = (kDialogWidth - 3 * kMargin) / 2;
    const double buttonY = kDialogHeight - kButtonHeight - kMargin;
    // Each answer also fires its analytics tap.
    const auto makeAnswerButton = [&](unsigned style, double x, const char* titleKey, const char* identifier,
                                      const char* eventName, void (RQFareSplitMapConfirmModalView::*answer)()) {
        auto button = RQButton::buttonWithStyle(style);
        button->setFrame({ x, buttonY, buttonWidth, kButtonHeight });
        button->setTitle(fareSplitAnswerUpperLocalized(titleKey), platform::ControlState::Normal);
        button->setAccessibilityIdentifier(identifier);
        button->addTarget(this, answer, platform::ControlEvent::TouchUpInside);
        RQRegisterEventNameForControlEvents(*button, eventName, platform::ControlEvent::TouchUpInside);
        m_dialogView->addSubview(button);
        return button;
    };
    m_declineButton = makeAnswerButton(2, kMargin, "fare_split_confirm_dialog_decline_button", kDeclineAccessibilityIdentifier,
        "fare_split_reject", &RQFareSplitMapConfirmModalView::_declineButtonTouchUpInside);
    m_acceptButton = makeAnswerButton(3, kMargin + buttonWidth + kMargin, "fare_split_confirm_dialog_accept_button",
        kAcceptAccessibilityIdentifier, "fare_split_accept", &RQFareSplitMapConfirmModalView::_acceptButtonTouchUpInside);

    // Centred in the panel and in the button row: x 130 is (280 - 20) / 2, and 10 points down
    // centres 20 in 40. It spins from the start at zero alpha, so showing and hiding it is a
    // matter of fading alone.
    m_acceptSpinnerView = RQSpinnerView::create({ 130, buttonY + 10, kSpinnerSide, kSpinnerSide });
    m_acceptSpinnerView->setSpinnerSchema(1);
    m_acceptSpinnerView->setAlpha(0);
    m_acceptSpinnerView->startAnimating();
    m_dialogView->addSubview(m_acceptSpinnerView);

    // Lies at 171 + 10 = 181, exactly the resting panel's bottom edge, so the divider and the text
    // below it come into view as the panel grows.
    m_secondaryLabelDivider = std::make_shared<platform::View>(
        platform::Rect(0, m_declineButton->frame().maxY() + kMargin, kDialogWidth, fareSplitAnswerPixel()));
    m_secondaryLabelDivider->setBackgroundColor(RQColor::tavoGrey80());
    m_secondaryLabelDivider->setHidden(true);
    m_dialogView->addSubview(m_secondaryLabelDivider);

    // Starts with no height; _showSecondaryText measures the text and sets it. Zero lines means no
    // limit, so a long message wraps.
    m_secondaryLabel = std::make_shared<platform::Label>(
        platform::Rect(kMargin, m_secondaryLabelDivider->frame().maxY() + 8, kDialogWidth - 2 * kMargin, 0));
    m_secondaryLabel->setBackgroundColor(platform::Color::clear());
    m_secondaryLabel->setTextAlignment(platform::TextAlignment::Center);
    m_secondaryLabel->setNumberOfLines(0);
    m_secondaryLabel->setHidden(true);
    m_secondaryLabel->setAccessibilityIdentifier(kSecondaryTextAccessibilityIdentifier);
    m_dialogView->addSubview(m_secondaryLabel);
}

void RQFareSplitMapConfirmModalView::observeFareSplit()
{
    // The returned token keeps the subscription, so it has to be stored for as long as changes
    // matter.
    m_fareSplitObserver = platform::NotificationCenter::defaultCenter().addObserver(kFareSplitPropChangedNotification, nullptr,
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, const platform::Notification& notification) {
            self._fareSplitPropertiesChanged(notification);
        }));
}

// --- The inviter's picture.

void RQFareSplitMapConfirmModalView::loadInviterPicture()
{
    const auto initiator = RQFareSplit::sharedInstance()->fareSplitClientInitiator();
    const auto& url = initiator ? initiator->pictureURL() : std::nullopt;
    if (!url || url->empty()) {
        // The application's own picture stands in; it comes on the next turn, as a download would.
        platform::dispatchAsyncMain(platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self) {
            self.showInviterPicture(platform::Image::named("avatar"));
        }));
        return;
    }
    // Every outcome other than a loaded image is passed on as null, which takes the spinner away
    // and leaves the avatar hidden.
    platform::ImageLoader::shared()->load(*url, {},
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, const platform::ImageLoadResult& result) {
            self.showInviterPicture(
                result.outcome == platform::ImageLoadResult::Outcome::Loaded ? result.image : nullptr);
        }));
}

void RQFareSplitMapConfirmModalView::showInviterPicture(std::shared_ptr<const platform::Image> image)
{
    // With nothing to show, the spinner must still go, or it would turn for as long as the dialog
    // is up.
    if (!image) {
        m_avatarSpinnerView->removeFromSuperview();
        return;
    }
    m_avatarView->setImage(std::move(image));
    m_avatarView->setAccessibilityLabel(inviterDisplayName());
    // The starting state is set outside the animation: the picture grows from 36 to 40 points
    // while it fades in and the spinner fades out.
    m_avatarView->setTransform(platform::AffineTransform::scale(0.9, 0.9));
    m_avatarView->setAlpha(0);
    m_avatarView->setHidden(false);
    platform::Animation::animate(
        kAvatarGrowDuration,
        [this] {
            m_avatarView->setTransform(platform::AffineTransform::identity());
            m_avatarView->setAlpha(1);
            m_avatarSpinnerView->setAlpha(0);
        },
        [spinner = std::weak_ptr<RQSpinnerView>(m_avatarSpinnerView)](bool) {
            // The spinner is held weakly, so a dialog released during the animation does not leave
            // it alive for this callback.
            if (auto gone = spinner.lock())
                gone->removeFromSuperview();
        });
}

// --- Showing and hiding.

RQSlideUpDialog RQFareSplitMapConfirmModalView::slide() const
{
    // Assembled anew on each call, so a slide-out after a text has changed the panel's height
    // starts from the current frame.
    return { m_backgroundButton, m_shadowView, m_dialogView, m_panelFrame };
}

void RQFareSplitMapConfirmModalView::showDialog()
{
    if (m_isShowing)
        return;
    // Set before the slide begins, so that a second call during the animation does nothing.
    // _hideDialog clears it, after which the dialog could be shown again.
    m_isShowing = true;
    const auto slideUp = slide();
    slideUp.placeBelow(bounds().size.height);

    // The fee text comes from the rider's own entry in the split, not the inviter's. With no entry
    // or an empty fee, the panel keeps its resting height.
    const auto self = RQFareSplit::sharedInstance()->fareSplitClientSelf();
    if (self && self->inviteeFeeString() && !self->inviteeFeeString()->empty())
        _showSecondaryText(*self->inviteeFeeString(), RQColor::tavoBlack40(), 10);

    slideUp.slideIn(kAnimationDuration);
}

void RQFareSplitMapConfirmModalView::_hideDialog()
{
    // Several paths end here: a decline, a successful acceptance and the change notice, often two
    // of them for one answer. The flag lets the first one through, so the delegate hears of one
    // dismissal for each showing.
    if (!m_isShowing)
        return;
    m_isShowing = false;
    slide().slideOut(bounds().size.height, kAnimationDuration,
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, bool) {
            auto protector = self.sharedAs<RQFareSplitMapConfirmModalView>(); // The host removes and releases us.
            if (auto delegate = self.m_delegate.lock())
                delegate->fareSplitMapConfirmModalViewDidDismiss(self);
        }));
}

// --- The secondary text and the spinner.

void RQFareSplitMapConfirmModalView::setPanelHeight(double height)
{
    // The origin stays put, so the panel grows and shrinks at its bottom edge and the header and
    // buttons do not move. The stored frame changes along with both views, as slide() and the
    // check in _hideSecondaryText depend on it.
    for (const auto& part : { m_shadowView, m_dialogView }) {
        auto frame = part->frame();
        frame.size.height = height;
        part->setFrame(frame);
    }
    m_panelFrame.size.height = height;
}

void RQFareSplitMapConfirmModalView::_showSecondaryText(const std::string& text, const platform::Color& textColor, double fontSize)
{
    m_secondaryLabel->setHidden(false);
    m_secondaryLabelDivider->setHidden(false);
    m_secondaryLabel->setText(text);
    m_secondaryLabel->setTextColor(textColor);
    m_secondaryLabel->setFont(RQFont::narrowNewsWithFontSize(fontSize));
    auto frame = m_secondaryLabel->frame();
    // The huge height leaves the width as the sole limit, so the label reports its full wrapped
    // height. The font and text must be set before this, and rounding up keeps the last line from
    // being cut.
    frame.size.height = std::ceil(m_secondaryLabel->sizeThatFits({ frame.size.width, 1e6 }).height);
    m_secondaryLabel->setFrame(frame);
    const double height = kSecondaryTextTop + frame.size.height + kSecondaryTextBottomMargin;
    platform::Animation::animate(
        kAnimationDuration, [this, height] { setPanelHeight(height); },
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, bool) {
            // The shadow grows after the panel has, and _hideSecondaryText shrinks it beforehand,
            // so it does not stick out below the panel in either direction. It reads the bounds at
            // that moment, not the height aimed for, in case another change has come in between.
            self.m_shadowView->layer()->setShadowPath(platform::Path::rect(self.m_shadowView->bounds()));
        }));
}

void RQFareSplitMapConfirmModalView::_hideSecondaryText()
{
    // Uses the resting height directly, because the view's own bounds still have the old one here.
    m_shadowView->layer()->setShadowPath(
        platform::Path::rect(platform::Rect(0, 0, m_shadowView->bounds().size.width, kDialogHeight)));
    // The label and divider are hidden after the panel has closed over them, so the text does not
    // vanish in mid-animation. The height check works because even an empty secondary text makes
    // the panel 189 + 0 + 8 = 197, which differs from the resting 181. With no text showing, the
    // whole call changes nothing visible.
    platform::Animation::animate(
        kAnimationDuration, [this] { setPanelHeight(kDialogHeight); },
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, bool) {
            // A text shown again meanwhile stays.
            if (self.m_panelFrame.size.height != kDialogHeight)
                return;
            self.m_secondaryLabel->setHidden(true);
            self.m_secondaryLabelDivider->setHidden(true);
        }));
}

void RQFareSplitMapConfirmModalView::_showAcceptSpinner()
{
    // Both buttons fade out together, so while an acceptance is under way the rider sees the
    // spinner in place of either answer.
    platform::Animation::animate(kAnimationDuration, [this] {
        m_acceptSpinnerView->setAlpha(1);
        m_acceptButton->setAlpha(0);
        m_declineButton->setAlpha(0);
    });
}

void RQFareSplitMapConfirmModalView::_hideAcceptSpinner()
{
    platform::Animation::animate(kAnimationDuration, [this] {
        m_acceptSpinnerView->setAlpha(0);
        m_acceptButton->setAlpha(1);
        m_declineButton->setAlpha(1);
    });
}

// --- The answers.

void RQFareSplitMapConfirmModalView::_declineButtonTouchUpInside()
{
    // The dialog leaves at once, without waiting for the service, and no callbacks are passed for
    // the reply. A later change notice finds the flag cleared and does nothing.
    _hideDialog();
    // The answer is a ping result: the model, not this dialog, decides what follows.
    const auto rider = RQSharedRider();
    RQServiceRider::sharedInstance()->fareSplitDeclineInvitationWithToken(
        rider ? rider->token() : std::nullopt, RQUserLocation::sharedInstance()->location(), {}, {}, {});
}

void RQFareSplitMapConfirmModalView::_acceptButtonTouchUpInside()
{
    _showAcceptSpinner();
    _hideSecondaryText();
    const auto rider = RQSharedRider();
    // The profile is read at the tap, so a selection changed while the dialog was open counts.
    // Without a rider it is null, which is not a wallet profile, so the acceptance goes straight
    // to the service.
    m_paymentInfo->setPaymentProfile(rider ? rider->selectedPaymentProfile() : nullptr);
    _acceptFareSplit();
}

void RQFareSplitMapConfirmModalView::_acceptFareSplit()
{
    // A wallet payment passes through here twice. The first time there is no payment data, so the
    // sheet is presented and the method returns; once the sheet has stored its data, the second
    // call fails this test and sends the acceptance. Other profiles, and a retry with the data
    // still held, go directly to the request.
    if (std::dynamic_pointer_cast<RQApplePayPaymentProfile>(m_paymentInfo->paymentProfile()) && !m_paymentInfo->applePayPaymentData()) {
        const auto request = RQApplePayUtilities::paymentRequestForFareSplitAcceptWithCity(RQSharedCityRider());
        auto sheet = RQApplePayUtilities::paymentControllerWithRequest(
            request, std::static_pointer_cast<platform::PaymentAuthorizationViewControllerDelegate>(
                         sharedAs<RQFareSplitMapConfirmModalView>()));
        auto delegate = m_delegate.lock();
        if (!sheet || !delegate) {
            // Without a sheet to pay with, the rider hears so and may decline or try again.
            RQLogs::logString("ApplePay framework error: no payment sheet for the fare split acceptance.");
            acceptanceFailed();
            return;
        }
        // This view does not present the sheet itself but hands it to the delegate. The flow
        // resumes in paymentAuthorizationViewControllerDidFinish.
        delegate->fareSplitMapConfirmModalViewPresentModalViewController(*this, std::move(sheet), {});
        return;
    }
    const auto rider = RQSharedRider();
    RQServiceRider::sharedInstance()->fareSplitAcceptInvitationWithPaymentInfo(*m_paymentInfo,
        rider ? rider->token() : std::nullopt, RQUserLocation::sharedInstance()->location(), {},
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, const RQDispatchResponse& response) {
            self.acceptanceAnswered(response.json.get());
        }),
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self, const RQDispatchResponse&) { self.acceptanceFailed(); }));
}

void RQFareSplitMapConfirmModalView::acceptanceAnswered(const platform::Json* answer)
{
    const auto errorCode = answer ? platform::jsonFind(*answer, "errorCode") : nullptr;
    // A missing answer, a missing code or one that is not a number all count as 0: the number 430
    // opens the arrears screen, the string "430" does not.
    const auto code = errorCode && errorCode->is_number() ? errorCode->get<double>() : 0;
    if (code == 430 || code == 431) {
        // The arrears screen is built from the same answer and reports back to this view, which
        // may then retry with another profile.
        auto arrears = RQArrearsViewController::create(answer);
        arrears->setModalDelegate(std::static_pointer_cast<RQArrearsViewControllerDelegate>(sharedAs<RQFareSplitMapConfirmModalView>()));
        if (auto presenting = m_presentingViewController.lock())
            presenting->presentViewController(arrears, platform::Animated::Yes);
        // Runs whether or not there was a controller to present on, so the rider gets the buttons
        // back in either case.
        platform::dispatchAfterMain(kArrearsSpinnerDelay,
            platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self) { self._hideAcceptSpinner(); }));
        return;
    }
    const auto messageType = answer ? platform::jsonFind(*answer, "messageType") : nullptr;
    // A message type can be found only in an answer that exists, so the answer may be dereferenced
    // below without another check.
    if (messageType && messageType->is_string() && messageType->get<std::string>() == "Error") {
        _hideAcceptSpinner();
        const auto description = platform::jsonFind(*answer, "description");
        // A missing description still opens the secondary area, with an empty text.
        _showSecondaryText(description && description->is_string() ? description->get<std::string>() : std::string(),
            RQColor::redColor(), 11);
        // The service has refused this invitation, so accept is switched off and decline is left.
        // The dimming must come after _hideAcceptSpinner, which brings both buttons back to full
        // alpha.
        m_acceptButton->setEnabled(false);
        m_acceptButton->setAlpha(0.2);
        return;
    }
    // Reached when the answer carries neither an arrears code nor an error message, and also when
    // there is no answer body at all.
    _hideDialog();
}

void RQFareSplitMapConfirmModalView::acceptanceFailed()
{
    // Unlike a refusal by the service, this leaves accept enabled, so the rider can try again. It
    // serves both a failed request and a payment sheet that could not be shown.
    _hideAcceptSpinner();
    _showSecondaryText(RQSharedLocalizationRider()->localizationForStringKey("fare_split_invite_error_message"),
        RQColor::redColor(), 11);
}

// --- The payment sheet.

void RQFareSplitMapConfirmModalView::paymentAuthorizationViewControllerDidAuthorizePayment(
    platform::PaymentAuthorizationViewController&, const platform::AuthorizedPayment& payment,
    std::function<void(platform::PaymentAuthorizationStatus)> completion)
{
    // The data is stored before the sheet is told of success, because the finish callback looks at
    // it to tell a payment from a cancellation. Success here means that the data was received; the
    // service has not been asked yet.
    m_paymentInfo->setApplePayPaymentData(RQApplePayUtilities::paymentBundleWithPassKitPayment(payment));
    if (completion)
        completion(platform::PaymentAuthorizationStatus::Success);
}

void RQFareSplitMapConfirmModalView::paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // The next step is handed over as the dismissal's callback, so that an arrears screen or error
    // text follows the sheet and does not compete with it. As the sheet is presented only when no
    // data is held, data found here comes from its authorization.
    delegate->fareSplitMapConfirmModalViewDismissPresentedViewController(*this,
        platform::weakBlock(this, [](RQFareSplitMapConfirmModalView& self) {
            // A sheet cancelled without paying must not come straight back: the rider gets the
            // buttons again and chooses.
            if (!self.m_paymentInfo->applePayPaymentData()) {
                self._hideAcceptSpinner();
                return;
            }
            self._acceptFareSplit();
        }));
}

// --- The arrears screen.

void RQFareSplitMapConfirmModalView::arrearsViewControllerDidSelectAlternatePaymentProfile(
    RQArrearsViewController&, const std::shared_ptr<RQPaymentProfile>& profile)
{
    // Goes to _acceptFareSplit directly, because the accept button's handler would overwrite this
    // choice with the rider's selected profile. The spinner is shown again since the delayed step
    // in acceptanceAnswered has brought the buttons back.
    m_paymentInfo->setPaymentProfile(profile);
    _showAcceptSpinner();
    _acceptFareSplit();
}

void RQFareSplitMapConfirmModalView::didCloseModalViewController(RQModalViewController&)
{
    // Closing and cancelling are treated alike: the arrears screen goes away and the dialog stays,
    // ready for another answer.
    dismissPresentedArrears();
}

void RQFareSplitMapConfirmModalView::didCancelModalViewController(RQModalViewController&)
{
    dismissPresentedArrears();
}

void RQFareSplitMapConfirmModalView::dismissPresentedArrears()
{
    if (auto presenting = m_presentingViewController.lock())
        presenting->dismissViewControllerAnimated(platform::Animated::Yes);
}

// --- The fare split's changes.

void RQFareSplitMapConfirmModalView::_fareSplitPropertiesChanged(const platform::Notification& notification)
{
    // Changes that do not touch the list of clients cannot alter the rider's own entry, so they
    // are ignored.
    if (!RQChangedKeysContain(notification, kFareSplitPropChangedKey, { "clients" }))
        return;
    const auto self = RQFareSplit::sharedInstance()->fareSplitClientSelf();
    // A missing entry counts as no longer pending, so the dialog also closes when the rider has
    // been taken out of the split.
    if (!self || self->fareSplitStatus() != kRQFareSplitStatusPending)
        _hideDialog();
}

void RQInstallFareSplitMapConfirmModalView()
{
    // Stores a factory in the shared seam, so this has to run before the request screen asks for
    // the dialog. The factory creates and wires the view but neither adds it to a parent nor shows
    // it; that is left to the caller. It holds the delegate and the presenting controller weakly,
    // so the dialog does not keep its owner alive.
    RQRequestScreenSeam::shared().makeFareSplitMapConfirmModalView
        = [](const platform::Rect& frame, std::weak_ptr<RQFareSplitMapConfirmModalViewDelegate> delegate,
              std::weak_ptr<platform::ViewController> presenting) {
              auto dialog = RQFareSplitMapConfirmModalView::create(frame);
              dialog->setDelegate(std::move(delegate));
              dialog->setPresentingViewController(std::move(presenting));
              return std::static_pointer_cast<RQRequestScreenDialog>(dialog);
          };
}

} // namespace rider
