/*
 * Creates and places the pieces that guest forms are built from. The make functions return styled
 * views without a position; addFormTop nests a header and a message in a scroll view under the
 * root, and layOutFormTop then gives them frames from the screen's bounds. No state is kept
 * between calls: FormTop carries the views from one step to the next.
 */
#include "rider/App/RQGuestScreenStyle.h"

#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace rider::RQGuestScreenStyle {

void configureTitleBar(RQTitleBar& bar, std::weak_ptr<RQTitleBarDelegate> delegate, const std::string& titleKey,
    const std::string& cancelEvent, const std::string& identifier)
{
    bar.setDelegate(std::move(delegate));
    bar.setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar.setShowTavoLogo(false, false);
    bar.setTitle(localizedCapitals(titleKey), false);
    bar.setLeftButtonVisible(true);
    // If the bar has no left button, the title, the identifier and the event are all skipped. The
    // identifier is extended, so "contact" becomes "contact.cancel".
    if (auto left = bar.leftButton()) {
        left->setTitle(localizedCapitals("cancel"));
        left->setAccessibilityIdentifier(identifier + ".cancel");
        RQRegisterEventNameForControlEvents(*left, cancelEvent, platform::ControlEvent::TouchUpInside);
    }
}

std::shared_ptr<RQInsetTextField> makeField(const std::string& placeholder)
{
    auto field = std::make_shared<RQInsetTextField>();
    field->setPlaceholder(placeholder);
    field->setFont(RQFont::h5());
    field->setTextColor(RQColor::tavoBlack60());
    field->setBackgroundColor(platform::Color::white());
    field->layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    field->layer()->setBorderColor(RQColor::tavoGrey120());
    field->layer()->setCornerRadius(2);
    field->setContentInset({ 0, 15, 0, 15 });
    field->setReturnKeyType(platform::ReturnKeyType::Next);
    return field;
}

std::shared_ptr<platform::ScrollView> makeScrollView()
{
    auto scroll = platform::ScrollView::create();
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setAlwaysBounceVertical(false);
    scroll->setBounces(false);
    return scroll;
}

std::shared_ptr<platform::Label> makeMessageLabel(const std::string& text, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setFont(RQFont::h6());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

std::shared_ptr<RQAvatarHeaderView> makeAvatarHeader(unsigned style)
{
    auto header = RQAvatarHeaderView::create(style);
    header->setUserInteractionEnabled(false);
    auto* layer = header->layer().get();
    layer->setShadowColor(platform::Color::black());
    layer->setShadowOffset({ 0, 1 });
    layer->setShadowOpacity(0.1);
    layer->setShadowRadius(1);
    return header;
}

FormTop addFormTop(platform::View& root, const std::string& caption, const std::string& message)
{
    root.setBackgroundColor(RQColor::tavoGrey20());
    FormTop top { makeScrollView(), makeAvatarHeader(1), makeMessageLabel(message, RQColor::tavoBlack80()) };
    top.header->label()->setText(caption);
    // Header and message are children of the scroll view, so they move together when it scrolls
    // and their frames count from its top, not from the root's.
    top.scrollView->addSubview(top.header);
    top.scrollView->addSubview(top.message);
    root.addSubview(top.scrollView);
    return top;
}

double layOutFormTop(const FormTop& top, const platform::Rect& bounds, double headerRatio)
{
    const double w = bounds.width();
    const double titleBarHeight = RQTitleBar::height();
    // The lower limit of 0 keeps the height from turning negative when the bounds are shorter than
    // the title bar.
    top.scrollView->setFrame({ 0, titleBarHeight, w, std::max(0.0, bounds.height() - titleBarHeight) });
    // The ratio applies to the full height of the bounds, title bar included: 600 at 0.32234 gives
    // 193.404, rounded to 193.
    const double headerHeight = std::round(bounds.height() * headerRatio);
    top.header->setFrame({ 0, 0, w, headerHeight });
    const double messageWidth = std::max(0.0, w - 100);
    // The text's height depends on its width, so it is measured at the final width, with 1000 as
    // the height offered. A screen 400 wide leaves 300 for the message.
    const double messageHeight = top.message->sizeThatFits({ messageWidth, 1000 }).height;
    top.message->setFrame({ 50, headerHeight + 20, messageWidth, messageHeight });
    // In the scroll view's coordinates, for placing what follows: a header of 193 and a message 40
    // high give 193 + 20 + 40 = 253.
    return top.message->frame().maxY();
}

} // namespace rider::RQGuestScreenStyle
