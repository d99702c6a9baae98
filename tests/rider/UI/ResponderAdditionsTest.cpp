/*
 * Checks the lookup of the responder that holds the focus: nothing without a window or before a
 * field takes the focus, then the field itself, and nothing again once it resigns.
 */
#include "rider/UI/ResponderAdditions.h"

#include "support/PlatformTest.h"

#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

class ResponderAdditionsTest : public tavo::test::PlatformTest { };

TEST_F(ResponderAdditionsTest, FindsTheKeyWindowsFirstResponder)
{
    EXPECT_FALSE(rider::currentFirstResponder()) << "no window";
    auto window = platform::Window::create();
    window->makeKeyAndVisible();
    EXPECT_FALSE(rider::currentFirstResponder());

    auto field = platform::TextField::create({ 0, 0, 100, 30 });
    window->addSubview(field);
    field->becomeFirstResponder();
    EXPECT_EQ(rider::currentFirstResponder(), field);

    // As a covering screen does: remember it, close the keyboard, give the focus back.
    std::weak_ptr<platform::Responder> remembered = rider::currentFirstResponder();
    // The weak pointer doesn't keep the field alive; lock() gives it back here because the test
    // still owns it through field.
    remembered.lock()->resignFirstResponder();
    EXPECT_FALSE(rider::currentFirstResponder());
    remembered.lock()->becomeFirstResponder();
    EXPECT_EQ(rider::currentFirstResponder(), field);
}

} // namespace
