#pragma once

// The fixture of the UI tests: the platform fixture plus a visible key window the size of the
// screen, and helpers to touch it.

#include "support/PlatformTest.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>

namespace tavo::test {

class UITest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_window = platform::Window::create();
        m_window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        m_window.reset();
        PlatformTest::TearDown();
    }

    platform::Window& window() { return *m_window; }
    std::shared_ptr<platform::Window> windowPtr() { return m_window; }

    // Adds a view with `frame` to the window.
    template <class V = platform::View> std::shared_ptr<V> addView(const platform::Rect& frame)
    {
        auto view = std::make_shared<V>(frame);
        m_window->addSubview(view);
        return view;
    }

    void down(platform::Point p, int id = 0) { m_window->sendTouch(id, platform::TouchPhase::Began, p); }
    void move(platform::Point p, int id = 0) { m_window->sendTouch(id, platform::TouchPhase::Moved, p); }
    void up(platform::Point p, int id = 0) { m_window->sendTouch(id, platform::TouchPhase::Ended, p); }
    // A finger from `from` moving by `step` every 10 ms for `steps` moves; lifts after `hold`.
    void drag(platform::Point from, platform::Point step, int steps, platform::Duration hold = 0ms)
    {
        down(from);
        platform::Point at = from;
        for (int i = 0; i < steps; ++i) {
            clock().advance(10ms);
            at = at + step;
            move(at);
        }
        clock().advance(hold);
        up(at);
    }
    void cancel(platform::Point p, int id = 0)
    {
        m_window->sendTouch(id, platform::TouchPhase::Cancelled, p);
    }

private:
    std::shared_ptr<platform::Window> m_window;
};

} // namespace tavo::test
