/*
 * Draws a centred notice with an icon and an explanation on top, and under them a path of three
 * words separated by two arrows. create() makes the view and calls build(), which creates the
 * subviews without positions and asks for a layout. layoutSubviews() then works out each frame
 * from the current bounds, top to bottom, so a change of size needs nothing but another layout
 * pass. The parts sit in one container, whose height is known last and which is therefore placed
 * last.
 */
#include "rider/FareSplit/RQNoContactsAccessView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rider {

namespace {

constexpr double kNoContactsAccessSideInset = 20;
constexpr double kNoContactsAccessPathHeight = 13;

// Makes one word of the path. It only styles the label; the caller adds it to the container and
// layoutSubviews() gives it a frame.
std::shared_ptr<platform::Label> noContactsAccessPathLabel(const std::string& key)
{
    auto label = platform::Label::create();
    label->setText(localized(key));
    label->setFont(RQFont::book11());
    label->setTextColor(RQColor::tavoGrey120());
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}

} // namespace

// Use this instead of the bare constructor: build() is called only here, and layoutSubviews()
// dereferences the subviews that it creates.
std::shared_ptr<RQNoContactsAccessView> RQNoContactsAccessView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQNoContactsAccessView>(frame);
    view->build();
    return view;
}

RQNoContactsAccessView::RQNoContactsAccessView(const platform::Rect& frame)
    : View(frame)
{
}

void RQNoContactsAccessView::build()
{
    setAccessibilityIdentifier("addressBook.noAccess");
    m_container = platform::View::create();
    addSubview(m_container);
    m_icon = platform::ImageView::create(platform::Image::named("fare_split_contact.png"));
    m_container->addSubview(m_icon);
    m_descriptionLabel = platform::Label::create();
    m_descriptionLabel->setText(localized("fare_split_address_book_access_description"));
    m_descriptionLabel->setFont(RQFont::book15());
    m_descriptionLabel->setTextColor(RQColor::tavoGrey120());
    // Zero lifts the line limit, so the text wraps to the height that layoutSubviews() measures.
    m_descriptionLabel->setNumberOfLines(0);
    m_container->addSubview(m_descriptionLabel);
    m_settingsLabel = noContactsAccessPathLabel("fare_split_address_book_access_settings");
    m_privacyLabel = noContactsAccessPathLabel("fare_split_address_book_access_privacy");
    m_contactsLabel = noContactsAccessPathLabel("fare_split_address_book_access_contacts");
    // The loop goes over the addresses of the members because it fills the members themselves.
    for (auto* arrow : { &m_firstArrow, &m_secondArrow }) {
        *arrow = platform::ImageView::create(platform::Image::named("magic_arrow.png"));
        (*arrow)->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
    }
    // The element type is spelled out because labels and image views have different pointer types
    // and need a common base.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>> {
             m_settingsLabel, m_firstArrow, m_privacyLabel, m_secondArrow, m_contactsLabel })
        m_container->addSubview(view);
    setNeedsLayout();
}

void RQNoContactsAccessView::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();
    // The icon and the description, centred together.
    const auto iconSize = m_icon->image() ? m_icon->image()->size() : platform::Size { 0, 0 };
    // The text gets what the insets, the icon and a gap of 10 leave: with a width of 320 and an
    // icon 30 wide, 320 - 40 - 30 - 10 = 240. The lower bound of 0 keeps a very narrow view from
    // asking for a negative width. An icon without an image counts as 0 by 0, but the gap stays.
    const double textWidth = std::max(0.0, width - 2 * kNoContactsAccessSideInset - iconSize.width - 10);
    const auto textSize = m_descriptionLabel->sizeThatFits({ textWidth, 1000 });
    const double lineWidth = iconSize.width + 10 + textSize.width;
    // Centres icon, gap and measured text as one block on a whole point: text 200 wide beside an
    // icon of 30 makes a line of 240, so left is 40 in a width of 320.
    const double left = std::round((width - lineWidth) / 2);
    m_icon->setFrame({ left, 3, iconSize.width, iconSize.height });
    m_descriptionLabel->setFrame({ left + iconSize.width + 10, 0, textSize.width, textSize.height });
    // The path starts below whichever reaches lower. The icon begins 3 points down, so one 40 high
    // ends at 43, and a text 54 high decides instead.
    const double lineBottom = std::max(3 + iconSize.height, textSize.height);

    // Settings > Privacy > Contacts, the arrows 50 points either side of the centre.
    const double pathTop = lineBottom + (bounds().height() >= 568 - 1 && bounds().height() <= 568 + 1 ? 25 : 15);
    const double centre = width / 2;
    const auto arrowSize = m_firstArrow->image() ? m_firstArrow->image()->size() : platform::Size { 0, 0 };
    const double arrowWidth = arrowSize.height / 2; // Turned, at half size.
    const double arrowHeight = arrowSize.width / 2;
    const double arrowTop = pathTop + (kNoContactsAccessPathHeight - arrowHeight) / 2;
    // The turn is taken off before the frames are set, and put back only after the labels have
    // read the arrows' edges. A frame set or read on a turned view would describe the turned box.
    m_firstArrow->setTransform(platform::AffineTransform::identity());
    m_secondArrow->setTransform(platform::AffineTransform::identity());
    m_firstArrow->setFrame({ centre - 50 - arrowWidth / 2, arrowTop, arrowWidth, arrowHeight });
    m_secondArrow->setFrame({ centre + 50 - arrowWidth / 2, arrowTop, arrowWidth, arrowHeight });
    m_settingsLabel->setFrame({ 0, pathTop, m_firstArrow->frame().x(), kNoContactsAccessPathHeight });
    // The middle word fills the space between the arrows and the outer words run to the view's
    // edges, so centring the text in each label spaces the path evenly.
    m_privacyLabel->setFrame({ m_firstArrow->frame().maxX(), pathTop, m_secondArrow->frame().x() - m_firstArrow->frame().maxX(),
        kNoContactsAccessPathHeight });
    m_contactsLabel->setFrame({ m_secondArrow->frame().maxX(), pathTop, width - m_secondArrow->frame().maxX(), kNoContactsAccessPathHeight });
    for (auto* arrow : { &m_firstArrow, &m_secondArrow }) {
        (*arrow)->setContentMode(platform::ContentMode::ScaleAspectFit);
        (*arrow)->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
    }

    const double containerHeight = pathTop + kNoContactsAccessPathHeight;
    // A third of the free height goes above the content: 568 high with content of 92 gives (568 -
    // 92) / 3, rounded to 159. Content taller than the view gives a negative top.
    m_container->setFrame({ 0, std::round((bounds().height() - containerHeight) / 3), width, containerHeight });
}

} // namespace rider
