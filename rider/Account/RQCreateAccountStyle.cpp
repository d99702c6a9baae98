/*
 * Makes a new label on each call, without text, so the caller sets the text and then measures the
 * height, as RQCreateAccountView does in layoutSubviews.
 */
#include "rider/Account/RQCreateAccountStyle.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider::RQCreateAccountStyle {

std::shared_ptr<platform::Label> infoLabel()
{
    auto label = std::make_shared<platform::Label>();
    label->setTextColor(RQColor::tavoGrey120());
    label->setBackgroundColor(platform::Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(RQFont::book11());
    label->setNumberOfLines(0);
    label->sizeToFit();
    return label;
}

} // namespace rider::RQCreateAccountStyle
