/*
 * Assembles a 64-point-high bar from a view, a title label and a Cancel button, returning the bar
 * and passing the button out through the `cancel` reference.
 */
#include "platform/ui/ComposerHeader.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

constexpr double kComposerMargin = 16;
constexpr double kComposerHeaderHeight = 64;

} // namespace

Color composerBlue()
{
    return Color::rgb(0.0, 0.48, 1.0);
}

std::shared_ptr<View> makeComposerHeader(double width, const std::string& title, const char* cancelIdentifier,
    std::shared_ptr<Button>& cancel)
{
    auto header = View::create();
    header->setFrame({ 0, 0, width, kComposerHeaderHeight });
    header->setBackgroundColor(Color::rgb(0.97, 0.97, 0.98));
    header->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    // Half the label's width is taken off the middle: in a bar 1000 wide it runs from 420 to 580.
    auto label = Label::create({ width / 2 - 80, 24, 160, 32 });
    label->setText(title);
    label->setFont(Font::boldSystem(17));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    header->addSubview(label);
    // The button spans 10 to 90, clear of the title's frame once the bar is at least 340 wide.
    cancel = Button::create({ kComposerMargin - 6, 24, 80, 32 });
    cancel->setTitle("Cancel");
    cancel->setTitleColor(composerBlue());
    cancel->setAccessibilityIdentifier(cancelIdentifier);
    header->addSubview(cancel);
    return header;
}

} // namespace platform
