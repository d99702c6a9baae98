#pragma once

// The on-screen keyboard. It comes up while a text input (a responder that takes KeyInput) is
// the first responder of a visible window and goes down when none is; the hosts' keys reach that
// input through its window. Each move is announced: "will show" at once and "did show" when the
// slide is over on the clock (likewise for hiding), with the keyboard's frames in screen
// coordinates, the slide's duration and its curve in the user information. Handing the first
// responder from one text input to another keeps it up without a word, unless the two ask for
// different input views (see KeyInput): then "will show" comes again with the new frames. An
// input's own view and accessory bar show in a window of their own across the keyboard's frame,
// above the application's windows, so that a rider can tap them. Main thread only.
//
//   m_keyboardObserver = platform::NotificationCenter::defaultCenter().addObserver(
//       platform::kKeyboardWillShowNotification, nullptr,
//       platform::weakMethod(this, &Panel::keyboardWillShow));
//
//   void Panel::keyboardWillShow(const platform::Notification& n)
//   {
//       const auto& info = n.userInfo();
//       auto end = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
//       platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), 0s,
//           platform::Keyboard::animationOptionsFromUserInfo(info), [&] { ... });
//   }

#include "platform/foundation/Clock.h"
#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/KeyInput.h"

#include <memory>
#include <string_view>

namespace platform {

class Responder;
class Timer;
class View;
class Window;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// Frames are JSON objects {"x", "y", "width", "height"} in screen points; the duration is in
// seconds; the curve is the platform's animation curve number (7 for the keyboard's own).
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

class Keyboard final : public Object {
public:
    static constexpr double kHeight = 216;
    static constexpr Duration kAnimationDuration = std::chrono::milliseconds(250);
    static constexpr int kAnimationCurve = 7;

    // The keyboard (a shared instance: tests start with it down).
    static Keyboard& shared();
    Keyboard();
    ~Keyboard() override;

    // From "will show" until "will hide".
    bool isVisible() const { return m_visible; }
    // Across the bottom of the screen when shown; just below the screen when hidden. As high as
    // the client's input view (kHeight without one) and its accessory bar together.
    Rect frame() const;
    // The window holding the client's input view and accessory bar while they show; none else.
    std::shared_ptr<Window> inputViewsWindow() const;
    // The input it types into while up.
    std::shared_ptr<Responder> client() const { return m_client.lock(); }
    // What the client asks of the keyboard (defaults while down).
    TextInputTraits traits() const;

    // Reading the notifications' user information; zero values where an entry is missing.
    static Rect frameFromUserInfo(const Json& userInfo, std::string_view key);
    static Duration animationDurationFromUserInfo(const Json& userInfo);
    static int animationCurveFromUserInfo(const Json& userInfo);
    // Options that move with the keyboard: its curve as the nearest one animations have.
    static AnimationOptions animationOptionsFromUserInfo(const Json& userInfo);

    // Shows or hides to match the windows' first responders. Windows call it when theirs change.
    void update();

    // Holds updates until the outermost scope ends, so that a hand-over between responders, or
    // a text input's own bookkeeping around its change, ends in one settled state.
    class [[nodiscard]] UpdateScope {
    public:
        UpdateScope();
        ~UpdateScope();
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        std::shared_ptr<Keyboard> m_keyboard;
    };

private:
    void show(const std::shared_ptr<Responder>& client);
    void hide();
    // Posts a pending "did" notification now.
    void finishSlide();
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    // Puts the client's input views on screen, or takes them away.
    void placeInputViews();
    static Json userInfo(const Rect& begin, const Rect& end);

    bool m_visible { false };
    std::weak_ptr<Responder> m_client;
    int m_deferDepth { 0 };
    bool m_updatePending { false };
    // The "did show" or "did hide" that waits for the slide to end.
    std::shared_ptr<Timer> m_slideTimer;
    const char* m_slideNotification { nullptr };
    Rect m_slideBegin;
    Rect m_slideEnd;
    std::shared_ptr<Window> m_inputWindow;
};

} // namespace platform
