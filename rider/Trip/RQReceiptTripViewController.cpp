/*
 * Puts a receipt view below the title bar, lends it a comment editor and sends the finished
 * rating. Tapping the receipt's comment opens the editor and asks for the keyboard; the keyboard
 * notifications, observed between appearing and disappearing, then move the editor, fade the
 * grey-out and swap the editor with the receipt's own comment box. The receipt holds the committed
 * comment: the right title bar button replaces it, while the left one and a tap on the grey-out
 * leave it alone. A submitted rating goes out at once or waits in members until a favorite-driver
 * question is answered.
 */
#include "rider/Trip/RQReceiptTripViewController.h"

#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <string_view>

namespace rider {

namespace {

constexpr const char* kFavoriteDriverExperiment = "rider_ios_favoritedriver";

// The comment without white space and line breaks at either end.
std::string trimmedReceiptComment(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kSpace);
    // Text of nothing but white space comes back empty, which the receipt shows as its
    // placeholder.
    if (first == std::string_view::npos)
        return {};
    // White space inside the comment stays. For "  ok \n" the first kept index is 2 and the last
    // is 3, so 3 - 2 + 1 = 2 characters remain.
    return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// Moves the editor and fades the grey-out with the keyboard's curve, over the editor's own
// duration. Both take touches while they move: a grey-out still fading in that refused them would
// let a tap beside the editor through to the receipt under it (its stars, SUBMIT).
void moveReceiptEditor(const platform::Notification& keyboardNotification, const std::shared_ptr<platform::View>& grayout,
    const std::shared_ptr<platform::TextView>& editor, double grayoutAlpha, platform::Rect frame,
    std::function<void(bool)> done)
{
    platform::AnimationOptions options;
    // Only the curve comes from the notification; the duration is the editor's own constant.
    options.curve = platform::Keyboard::animationOptionsFromUserInfo(keyboardNotification.userInfo()).curve;
    options.allowUserInteraction = true;
    platform::Animation::animate(
        RQReceiptTripViewController::kEditorAnimationDuration, {}, options,
        [grayout, editor, grayoutAlpha, frame] {
            // The lambda holds both views by shared pointer, so they outlive the animation even if
            // the screen goes first.
            grayout->setAlpha(grayoutAlpha);
            editor->setFrame(frame);
        },
        std::move(done));
}

} // namespace

std::shared_ptr<RQReceiptTripViewController> RQReceiptTripViewController::create(std::shared_ptr<RQTripRider> trip)
{
    return std::make_shared<RQReceiptTripViewController>(std::move(trip));
}

RQReceiptTripViewController::RQReceiptTripViewController(std::shared_ptr<RQTripRider> trip)
    : m_trip(std::move(trip))
{
}

RQReceiptTripViewController::~RQReceiptTripViewController() = default;

void RQReceiptTripViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto root = view();
    // The editor's start frame can lie just below the bottom edge, and clipping keeps it out of
    // sight there.
    root->setClipsToBounds(true);
    const auto& bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setTitle(localizedCapitals("receipt_title"), false);
    bar->setLeftButtonVisible(false);
    bar->setRightButtonVisible(false);

    const double barHeight = RQTitleBar::height();
    // The receipt and the grey-out share this rectangle. It leaves the title bar uncovered, so the
    // bar's buttons stay within reach while the editor is open.
    const platform::Rect below { 0, barHeight, root->bounds().width(), root->bounds().height() - barHeight };
    m_receiptView = RQReceiptTripView::create(below, m_trip);
    m_receiptView->setDelegate(weakAs<RQReceiptTripViewController>());
    root->addSubview(m_receiptView);

    m_grayoutView = platform::View::create(below);
    m_grayoutView->setBackgroundColor(RQColor::tavoGrey20());
    m_grayoutView->setAlpha(0);
    m_grayoutView->setAccessibilityIdentifier(kGrayoutIdentifier);
    auto tap = platform::TapGestureRecognizer::create();
    tap->addTarget(this, [](RQReceiptTripViewController& self, platform::GestureRecognizer&) { self._tapGrayoutAction(); });
    m_grayoutView->addGestureRecognizer(tap);
    // Order of adding is order of stacking: the grey-out lies over the receipt, and the editor,
    // added last, lies over both.
    root->addSubview(m_grayoutView);

    m_optionalCommentsInputTextView = platform::TextView::create({});
    alignFrame(*m_optionalCommentsInputTextView);
    m_optionalCommentsInputTextView->setDelegate(weakAs<RQReceiptTripViewController>());
    m_optionalCommentsInputTextView->setFont(RQFont::narrowNewsWithFontSize(12));
    m_optionalCommentsInputTextView->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
    m_optionalCommentsInputTextView->setReturnKeyType(platform::ReturnKeyType::Done);
    m_optionalCommentsInputTextView->setTextContainerInset({ 8, 3, 8, 3 });
    auto& layer = *m_optionalCommentsInputTextView->layer();
    layer.setCornerRadius(2);
    layer.setBorderColor(RQColor::tavoGrey80());
    // One device pixel at any scale: at scale 2 the border is 0.5 points wide.
    layer.setBorderWidth(1 / platform::Screen::main().scale());
    m_optionalCommentsInputTextView->setAccessibilityIdentifier(kCommentEditorIdentifier);
    m_optionalCommentsInputTextView->setHidden(true);
    root->addSubview(m_optionalCommentsInputTextView);

    updateStrings();
}

void RQReceiptTripViewController::updateStrings()
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    bar->leftButton()->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
    bar->rightButton()->setTitle(localizedCapitals("done"), platform::ControlState::Normal);
}

void RQReceiptTripViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Dropping old tokens first keeps a single pair of observers if the screen appears again, so
    // one keyboard notification does not start the animation twice.
    m_keyboardObservers.clear();
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQReceiptTripViewController::_keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQReceiptTripViewController::_keyboardWillHide)));
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, titleBar());
}

void RQReceiptTripViewController::viewDidDisappear(bool animated)
{
    RQViewController::viewDidDisappear(animated);
    m_keyboardObservers.clear();
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
}

// --- The comment editor.

void RQReceiptTripViewController::receiptViewDidTapOptionalCommentsWithText(
    RQReceiptTripView& receipt, const std::optional<std::string>& text)
{
    receipt.setAccessibilityElementsHidden(true);
    const auto& bar = titleBar();
    bar->setTitle(localizedCapitals("feedback_title"), false);
    bar->setLeftButtonVisible(true);
    bar->setRightButtonVisible(true);
    auto& editor = *m_optionalCommentsInputTextView;
    // Starts from the committed comment each time, so text typed earlier and abandoned through the
    // grey-out does not come back.
    editor.setText(text.value_or(""));
    // A hidden input takes no keyboard: the editor shows at its start frame, from where the
    // keyboard's arrival moves it up.
    editor.setFrame(_optionalCommentsInputTextViewAnimationStartFrame());
    editor.setHidden(false);
    editor.becomeFirstResponder();
}

platform::Rect RQReceiptTripViewController::_optionalCommentsInputTextViewAnimationStartFrame() const
{
    const double barHeight = RQTitleBar::height();
    const auto& box = m_receiptView->commentsTextView();
    // The test reads alpha and not the hidden flag, because _keyboardWillShow hides the box while
    // the editor is open, and the way back must still end at it.
    if (box && box->alpha() == 1) {
        const auto frame = box->frame();
        // The box's frame is measured inside the receipt, which begins one bar height down, so y
        // is shifted by that much; x needs no shift as the receipt starts at 0.
        return { frame.x(), frame.y() + barHeight, frame.width(), frame.height() };
    }
    const auto bounds = viewIfLoaded()->bounds();
    // With bounds of 375 by 667 and a bar of 64 this gives x 20, y 667, width 335 and height 383:
    // fully below the bottom edge.
    return { 20, bounds.height(), bounds.width() - 40, bounds.height() - barHeight - 220 };
}

void RQReceiptTripViewController::_keyboardWillShow(const platform::Notification& notification)
{
    auto& editor = *m_optionalCommentsInputTextView;
    // Placed before the box is hidden, so the editor takes over on the same spot and the comment
    // is not drawn twice during the move.
    editor.setFrame(_optionalCommentsInputTextViewAnimationStartFrame());
    if (const auto& box = m_receiptView->commentsTextView())
        box->setHidden(true);
    editor.setHidden(false);
    const auto bounds = viewIfLoaded()->bounds();
    const double barHeight = RQTitleBar::height();
    // Leaves 20 points on the left, the right and under the bar, and 236 at the bottom for the
    // keyboard. With bounds of 375 by 667 and a bar of 64, y is 84 and the height 667 - 236 - 84 =
    // 347, so the editor ends at 431.
    const platform::Rect open { 20, barHeight + 20, bounds.width() - 40, bounds.height() - 236 - (barHeight + 20) };
    moveReceiptEditor(notification, m_grayoutView, m_optionalCommentsInputTextView, 1, open,
        [weak = weakAs<RQReceiptTripViewController>()](bool) {
            if (auto self = weak.lock())
                platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, self->m_optionalCommentsInputTextView);
        });
}

void RQReceiptTripViewController::_keyboardWillHide(const platform::Notification& notification)
{
    // The box returns and the editor disappears only once the animation is over, when the two
    // coincide; swapping earlier would show the comment in two places.
    moveReceiptEditor(notification, m_grayoutView, m_optionalCommentsInputTextView, 0,
        _optionalCommentsInputTextViewAnimationStartFrame(), [weak = weakAs<RQReceiptTripViewController>()](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (const auto& box = self->m_receiptView->commentsTextView())
                box->setHidden(false);
            self->m_optionalCommentsInputTextView->setHidden(true);
        });
}

void RQReceiptTripViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Committing comes before closing because it lays the receipt's options out again, and the
    // hide animation reads the comment box's frame to find its destination.
    m_receiptView->setOptionalCommentsText(trimmedReceiptComment(m_optionalCommentsInputTextView->text()));
    _tapGrayoutAction();
}

void RQReceiptTripViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Puts the committed comment back in the editor, so the text being cancelled is not what
    // slides away.
    m_optionalCommentsInputTextView->setText(m_receiptView->optionalComments().value_or(""));
    _tapGrayoutAction();
}

bool RQReceiptTripViewController::shouldChangeTextInRange(
    platform::TextView& editor, platform::TextRange range, std::string_view replacement)
{
    // The return key acts as Done, and refusing the change keeps the line break out of the text.
    // Only a lone line break counts; pasted text that merely contains one goes on to the length
    // check.
    if (replacement == "\n") {
        rightTitleBarButtonTouchUpInside(*titleBar());
        return false;
    }
    // A comment longer than the receipt keeps would be cut without the rider seeing where.
    const std::size_t length = platform::utf16Length(editor.text()) - range.length + platform::utf16Length(replacement);
    // Over the limit, an edit still passes if it does not lengthen the text. At 998 units, pasting
    // 5 more gives 1003 and is refused; at 1200, deleting 10 gives 1190 and is allowed, so an
    // overlong text can be shortened.
    return length <= RQReceiptTripView::kOptionalCommentsMaxLength || length <= platform::utf16Length(editor.text());
}

void RQReceiptTripViewController::_tapGrayoutAction()
{
    const auto& bar = titleBar();
    bar->setTitle(localizedCapitals("receipt_title"), false);
    bar->setLeftButtonVisible(false);
    bar->setRightButtonVisible(false);
    m_optionalCommentsInputTextView->resignFirstResponder();
    m_receiptView->setAccessibilityElementsHidden(false);
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, bar);
}

// --- Submitting.

bool RQReceiptTripViewController::shouldAskFavorite(unsigned numberOfStars) const
{
    if (numberOfStars <= 3)
        return false;
    auto signedIn = RQSharedRider();
    if (!signedIn->isAdmin() || !signedIn->activeExperiments())
        return false;
    const auto& experiments = *signedIn->activeExperiments();
    const auto found = experiments.find(kFavoriteDriverExperiment);
    return found != experiments.end() && found->second && !found->second->isInControlGroup();
}

void RQReceiptTripViewController::receiptViewDidTapSubmitButtonWithNumberOfStars(RQReceiptTripView&,
    unsigned numberOfStars, std::optional<std::int64_t> feedbackId, const std::optional<std::string>& optionalComments)
{
    // No star chosen is no rating: the receipt stays until the rider gives one.
    if (numberOfStars < 1 || numberOfStars > 5)
        return;
    if (!shouldAskFavorite(numberOfStars)) {
        _submitFeedbackWithNumberOfStars(numberOfStars, feedbackId, optionalComments, false);
        return;
    }
    // The answer comes after this call has returned, so the values wait in members, where both
    // buttons read them; they differ only in the favorite flag.
    m_numberOfStars = numberOfStars;
    m_feedbackId = feedbackId;
    m_comments = optionalComments;
    auto alert = RQAlertController::alertControllerWithTitle(
        localized("favorite_driver_title"), localized("favorite_driver_message"), 0);
    auto answer = [weak = weakAs<RQReceiptTripViewController>()](bool favorite) {
        return [weak, favorite](RQAlertAction&) {
            if (auto self = weak.lock())
                self->_submitFeedbackWithNumberOfStars(self->m_numberOfStars, self->m_feedbackId, self->m_comments, favorite);
            return true;
        };
    };
    alert->addAction(RQAlertAction::actionWithTitle(localized("no"), 3, answer(false)));
    alert->addAction(RQAlertAction::actionWithTitle(localized("yes"), 2, answer(true)));
    alert->show();
}

void RQReceiptTripViewController::_submitFeedbackWithNumberOfStars(unsigned numberOfStars,
    std::optional<std::int64_t> feedbackId, const std::optional<std::string>& comments, bool favorite)
{
    auto modal = m_presentingModalViewController.lock();
    // A rating needs a trip id. Without one nothing is sent, but the screen still closes, so the
    // rider is not held on a receipt that cannot be rated.
    if (!m_trip || !m_trip->tripId() || m_trip->tripId()->empty()) {
        // Nothing the service could file it under.
        RQLogs::logString("RatingDriver not sent: the receipt's trip has no id");
        if (modal)
            modal->closeModalViewController();
        return;
    }
    RQTripRating rating;
    rating.tripId = *m_trip->tripId();
    rating.rating = numberOfStars;
    rating.favorite = favorite;
    rating.feedbackId = feedbackId;
    // An empty comment is left unset and not sent as empty text.
    if (comments && !comments->empty())
        rating.feedback = comments;
    if (m_pickupLocation)
        rating.pickupLocation = m_pickupLocation->pingFormattedLocation();
    // The screen closes right below without waiting for the response, hence the weak reference:
    // the callback clears the held values only if the screen still exists.
    RQTripRatingSender::sharedInstance()->submit(rating, [weak = weakAs<RQReceiptTripViewController>()](const RQDispatchResponse&) {
        if (auto self = weak.lock()) {
            self->m_numberOfStars = 0;
            self->m_feedbackId.reset();
            self->m_comments.reset();
        }
    });
    if (modal)
        modal->closeModalViewController();
}

} // namespace rider
