/*
 * Follows the text input that is first responder and turns its changes into announced slides.
 * update() finds the input and calls show() or hide(), which record the frames, place the input's
 * own views, start a timer and post the "will" notification. finishSlide() posts the matching
 * "did", either from that timer or early when another slide begins. The frames are computed from
 * the current client's views, so the order in which the client, the visible flag and the frames
 * change matters throughout.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <utility>

namespace platform {

namespace {

Json rectJson(const Rect& r)
{
    return Json { { "x", r.x() }, { "y", r.y() }, { "width", r.width() }, { "height", r.height() } };
}

double number(const Json& object, const char* key)
{
    // A missing or non-numeric entry reads as zero, which the user information readers below rely
    // on.
    auto value = jsonFind(object, key);
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// The text input among the visible windows' first responders: the key window's first.
std::shared_ptr<Responder> currentTextInput()
{
    auto isInput = [](const std::shared_ptr<Responder>& r) { return r && dynamic_cast<KeyInput*>(r.get()); };
    // A hidden key window is passed over, even if it still has a first responder.
    if (auto key = Window::keyWindow(); key && !key->isHidden()) {
        if (auto responder = key->firstResponder(); isInput(responder))
            return responder;
    }
    auto windows = Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto responder = (*it)->firstResponder(); isInput(responder))
            return responder;
    }
    return nullptr;
}

// The views an input shows in place of, and above, the keyboard.
struct KeyboardInputViews {
    std::shared_ptr<View> body;
    std::shared_ptr<View> accessory;
    // Compares view pointers. An input that built a new view on each call would look changed at
    // every update and make the keyboard announce itself again.
    bool operator==(const KeyboardInputViews&) const = default;
};

KeyboardInputViews keyboardInputViewsOf(const std::shared_ptr<Responder>& client)
{
    // An empty client, such as one that has been destroyed, gives no views and therefore the plain
    // keyboard's height.
    auto input = std::dynamic_pointer_cast<KeyInput>(client);
    if (!input)
        return {};
    return { input->inputView(), input->inputAccessoryView() };
}

// Above the application's windows and the status bar, below alerts.
constexpr double kKeyboardInputWindowLevel = 1500;

} // namespace

Keyboard& Keyboard::shared()
{
    return *SharedInstances::get<Keyboard>();
}

Keyboard::Keyboard() = default;

Keyboard::~Keyboard()
{
    if (m_slideTimer)
        m_slideTimer->invalidate();
    if (m_inputWindow)
        m_inputWindow->setHidden(true);
}

std::shared_ptr<Window> Keyboard::inputViewsWindow() const
{
    // The window is kept for reuse after its views go away, so its existence alone does not mean
    // it shows.
    return m_inputWindow && !m_inputWindow->isHidden() ? m_inputWindow : nullptr;
}

Rect Keyboard::frame() const
{
    return m_visible ? shownFrame() : hiddenFrame();
}

namespace {

double keyboardHeightFor(const KeyboardInputViews& views)
{
    double height = Keyboard::kHeight;
    // A view that has no height yet gets the keyboard's. An accessory bar of 44 points alone gives
    // 216 + 44 = 260; with a view of 300 points the total is 344.
    if (views.body && views.body->frame().height() > 0)
        height = views.body->frame().height();
    if (views.accessory)
        height += views.accessory->frame().height();
    return height;
}

} // namespace

Rect Keyboard::shownFrame() const
{
    Size screen = Screen::main().size();
    const double height = keyboardHeightFor(keyboardInputViewsOf(m_client.lock()));
    return { 0, screen.height - height, screen.width, height };
}

Rect Keyboard::hiddenFrame() const
{
    Size screen = Screen::main().size();
    return { 0, screen.height, screen.width, keyboardHeightFor(keyboardInputViewsOf(m_client.lock())) };
}

void Keyboard::placeInputViews()
{
    // While the keyboard is down the views count as empty, so everything placed earlier is removed
    // and the window is hidden.
    const auto views = m_visible ? keyboardInputViewsOf(m_client.lock()) : KeyboardInputViews {};
    if (m_inputWindow) {
        const auto placed = m_inputWindow->subviews(); // A copy: removing changes the list.
        for (const auto& subview : placed) {
            // Views that stay in use are not detached and added again.
            if (subview != views.body && subview != views.accessory)
                subview->removeFromSuperview();
        }
    }
    if (!views.body && !views.accessory) {
        if (m_inputWindow)
            m_inputWindow->setHidden(true);
        return;
    }
    const Rect frame = shownFrame();
    if (!m_inputWindow) {
        m_inputWindow = Window::create(frame);
        m_inputWindow->setWindowLevel(kKeyboardInputWindowLevel);
        m_inputWindow->setAccessibilityIdentifier("keyboard.inputViews");
    }
    m_inputWindow->setFrame(frame);
    double y = 0;
    if (views.accessory) {
        const double height = views.accessory->frame().height();
        // The bar keeps its height, because keyboardHeightFor reads it again for later frames.
        views.accessory->setFrame({ 0, 0, frame.width(), height });
        m_inputWindow->addSubview(views.accessory);
        y = height;
    }
    if (views.body) {
        // The view takes what is left below the bar, which is the keyboard's height if it had none
        // of its own.
        views.body->setFrame({ 0, y, frame.width(), frame.height() - y });
        m_inputWindow->addSubview(views.body);
    } else if (views.accessory) {
        // A bar without a view of its own stands above the keyboard, which draws nothing here.
        m_inputWindow->setFrame({ frame.x(), frame.y(), frame.width(), y });
    }
    m_inputWindow->setHidden(false);
    m_inputWindow->layoutIfNeeded();
}

TextInputTraits Keyboard::traits() const
{
    if (!m_visible)
        return {};
    auto input = std::dynamic_pointer_cast<KeyInput>(m_client.lock());
    return input ? input->textInputTraits() : TextInputTraits {};
}

Rect Keyboard::frameFromUserInfo(const Json& userInfo, std::string_view key)
{
    auto frame = jsonFind(userInfo, key);
    // Anything but an object gives an empty rectangle.
    if (!frame || !frame->is_object())
        return {};
    return { number(*frame, "x"), number(*frame, "y"), number(*frame, "width"), number(*frame, "height") };
}

Duration Keyboard::animationDurationFromUserInfo(const Json& userInfo)
{
    return fromSeconds(number(userInfo, kKeyboardAnimationDurationUserInfoKey));
}

int Keyboard::animationCurveFromUserInfo(const Json& userInfo)
{
    return static_cast<int>(number(userInfo, kKeyboardAnimationCurveUserInfoKey));
}

AnimationOptions Keyboard::animationOptionsFromUserInfo(const Json& userInfo)
{
    AnimationOptions options;
    // A missing curve reads as 0 and ends in the default, ease in and out.
    switch (animationCurveFromUserInfo(userInfo)) {
    case 1:
        options.curve = AnimationCurve::EaseIn;
        break;
    case 2:
    case kAnimationCurve: // The keyboard's own curve starts fast and settles.
        options.curve = AnimationCurve::EaseOut;
        break;
    case 3:
        options.curve = AnimationCurve::Linear;
        break;
    default:
        options.curve = AnimationCurve::EaseInOut;
        break;
    }
    return options;
}

Json Keyboard::userInfo(const Rect& begin, const Rect& end)
{
    // The duration goes out as seconds in floating point: 250 ms becomes 0.25.
    return Json {
        { kKeyboardFrameBeginUserInfoKey, rectJson(begin) },
        { kKeyboardFrameEndUserInfoKey, rectJson(end) },
        { kKeyboardAnimationDurationUserInfoKey, std::chrono::duration<double>(kAnimationDuration).count() },
        { kKeyboardAnimationCurveUserInfoKey, kAnimationCurve },
    };
}

void Keyboard::update()
{
    assertMainThread();
    // Inside an UpdateScope the request is only noted; the end of the outermost scope carries it
    // out once, however many came in.
    if (m_deferDepth > 0) {
        m_updatePending = true;
        return;
    }
    m_updatePending = false;
    auto input = currentTextInput();
    if (input) {
        // A new input with the same views, or with none like the old one, takes over silently
        // below. Different views need new frames, and so another "will show".
        if (!m_visible || keyboardInputViewsOf(input) != keyboardInputViewsOf(m_client.lock())) {
            show(input);
        } else {
            m_client = input;
        }
    } else if (m_visible) {
        hide();
    }
}

void Keyboard::show(const std::shared_ptr<Responder>& client)
{
    auto protector = sharedAs<Keyboard>(); // Observers may reset the shared instances.
    // The earlier slide's "did" carries m_slideBegin and m_slideEnd, so it must be posted before
    // they are overwritten.
    finishSlide();
    const bool wasVisible = m_visible;
    // Must be read before the client changes, since the height still belongs to the old client's
    // views.
    const Rect before = frame();
    m_visible = true;
    m_client = client;
    // When coming up from below, the start frame already has the new client's height, so only the
    // position changes during the slide.
    m_slideBegin = wasVisible ? before : hiddenFrame();
    m_slideEnd = shownFrame();
    // Needs m_visible and m_client set above. It runs before the notification, so that observers
    // find the input views in place.
    placeInputViews();
    m_slideNotification = kKeyboardDidShowNotification;
    m_slideTimer = Timer::scheduled(kAnimationDuration, Timer::Repeats::No,
        weakBlock(this, [](Keyboard& self, Timer&) { self.finishSlide(); }));
    NotificationCenter::defaultCenter().post(
        kKeyboardWillShowNotification, nullptr, userInfo(m_slideBegin, m_slideEnd));
}

void Keyboard::hide()
{
    auto protector = sharedAs<Keyboard>();
    finishSlide();
    // Both frames need the client that is leaving: with a total height of 260 it slides down by
    // 260, whereas after the reset below the height would fall back to 216.
    m_slideBegin = shownFrame();
    m_slideEnd = hiddenFrame();
    m_visible = false;
    m_client.reset();
    // With m_visible now false, this takes the views off at once rather than at the end of the
    // slide.
    placeInputViews();
    m_slideNotification = kKeyboardDidHideNotification;
    m_slideTimer = Timer::scheduled(kAnimationDuration, Timer::Repeats::No,
        weakBlock(this, [](Keyboard& self, Timer&) { self.finishSlide(); }));
    NotificationCenter::defaultCenter().post(
        kKeyboardWillHideNotification, nullptr, userInfo(m_slideBegin, m_slideEnd));
}

void Keyboard::finishSlide()
{
    // Every "will" gets its "did", also when the keyboard turns back half-way.
    auto notification = std::exchange(m_slideNotification, nullptr);
    // Both members are emptied before posting, so an observer that gets back here finds nothing
    // pending and no "did" is posted twice.
    if (auto timer = std::exchange(m_slideTimer, nullptr))
        timer->invalidate();
    if (notification)
        NotificationCenter::defaultCenter().post(notification, nullptr, userInfo(m_slideBegin, m_slideEnd));
}

Keyboard::UpdateScope::UpdateScope()
    : m_keyboard(SharedInstances::get<Keyboard>())
{
    // The scope owns the keyboard it counted on, so its destructor lowers the same counter even if
    // the shared instances are reset meanwhile.
    ++m_keyboard->m_deferDepth;
}

Keyboard::UpdateScope::~UpdateScope()
{
    // Nested scopes only lower the count; the last one updates, and only if an update was asked
    // for.
    if (--m_keyboard->m_deferDepth == 0 && m_keyboard->m_updatePending)
        m_keyboard->update();
}

} // namespace platform
