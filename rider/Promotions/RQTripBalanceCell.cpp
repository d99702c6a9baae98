/*
 * Fills a subtitle-style row from a trip balance: fonts and backgrounds are fixed once at
 * construction, and the texts are replaced on each setTripBalance. The expiring colour is kept
 * apart from the balance, so whoever reuses a row has to set both again. Layout starts from the
 * base row's frames and then adjusts only the widths of the two labels and the detail's x.
 */
#include "rider/Promotions/RQTripBalanceCell.h"

#include "rider/Models/Promotions/RQTripBalance.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQTripBalanceCell> RQTripBalanceCell::create(std::string reuseIdentifier)
{
    return std::make_shared<RQTripBalanceCell>(platform::TableViewCellStyle::Subtitle, std::move(reuseIdentifier));
}

RQTripBalanceCell::RQTripBalanceCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : RQCardListViewCell(style, std::move(reuseIdentifier))
{
    auto& title = *textLabel();
    title.setFont(RQFont::narrowNews15());
    title.setTextAlignment(platform::TextAlignment::Left);
    title.setBackgroundColor(platform::Color::clear());
    setTextColor(RQColor::tavoBlack80());
    auto& detail = *detailTextLabel();
    detail.setFont(RQFont::narrowNews10());
    detail.setTextAlignment(platform::TextAlignment::Left);
    detail.setBackgroundColor(platform::Color::clear());
    setDetailTextColor(RQColor::tavoBlack80());
    contentView()->setIsAccessibilityElement(true);
}

RQTripBalanceCell::~RQTripBalanceCell() = default;

void RQTripBalanceCell::setTripBalance(std::shared_ptr<RQTripBalance> balance)
{
    m_tripBalance = std::move(balance);
    // A null balance, or one without a label, gives empty text, so a reused row does not keep its
    // former label.
    const auto label = m_tripBalance ? m_tripBalance->label().value_or("") : std::string();
    textLabel()->setText(label);
    detailTextLabel()->setText(m_tripBalance ? m_tripBalance->detail().value_or("") : std::string());
    contentView()->setAccessibilityLabel(label);
    setNeedsLayout();
}

void RQTripBalanceCell::setShowExpiringColor(bool expiring)
{
    setDetailTextColor(expiring ? RQColor::redColor() : RQColor::tavoBlack80());
}

void RQTripBalanceCell::layoutSubviews()
{
    // The base class places the labels first, since the title's x is read from its result. With a
    // title at 15 in a content view 300 wide, both labels start at 15 and become 285 wide.
    RQCardListViewCell::layoutSubviews();
    auto title = textLabel()->frame();
    title.size.width = contentView()->bounds().width() - title.x();
    textLabel()->setFrame(title);
    auto detail = detailTextLabel()->frame();
    detail.origin.x = title.x();
    detail.size.width = title.width();
    detailTextLabel()->setFrame(detail);
}

} // namespace rider
