/*
 * Makes a centred label ready to be placed by constraints, leaving its text to the caller.
 */
#include "rider/Payment/RQWalletLabel.h"

#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<platform::Label> RQWalletLabel(
    const platform::Font& font, const platform::Color& colour, int lines)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(lines);
    // Left on, the mask would become constraints that compete with the caller's own.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

} // namespace rider
