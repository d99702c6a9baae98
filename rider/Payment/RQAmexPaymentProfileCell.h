#pragma once

// The card list's row of a card in the card issuer's points programme. Besides what every profile
// row shows, it invites a card that is not enrolled to enrol (with a link to learn more), shows
// the programme's logo and one information line for an enrolled card, and, where the list chooses
// the payment of a trip and the card's points can be spent, offers two radio rows: earn points on
// this ride, or pay with points. A tap on a radio row is only reported to the delegate (the card
// list), which passes it on as a choice; the row shows a new selection once its owner sets
// rewardsPreference again. The row assumes the list's rows of 45 points (45, 90 or 135 high).
// Main thread only.

#include "rider/Payment/RQPaymentProfileCell.h"

#include <cstdint>
#include <memory>

namespace platform {
class ShapeLayer;
}

namespace rider {

class RQAmexPaymentProfileCell;
class RQButton;

class RQAmexPaymentProfileCellDelegate {
public:
    virtual ~RQAmexPaymentProfileCellDelegate() = default;
    // 2: earn points, 1: use points.
    virtual void paymentProfileCellRewardsPreferenceTypeSelected(RQAmexPaymentProfileCell&, std::uint32_t preference) = 0;
};

class RQAmexPaymentProfileCell final : public RQPaymentProfileCell {
public:
    // The rows' height and where the radio rows' title starts in the choice layout.
    static constexpr double kRewardsRowHeight = 45;
    static constexpr double kRadioTitleLeftInset = 28;

    static const RQPaymentProfileCellClass& cellClass();
    static std::string cellReuseIdentifier() { return "RQAmexPaymentProfileCell"; }
    static std::shared_ptr<RQPaymentProfileCell> cellForTableView(platform::TableView&, unsigned viewContext);
    RQAmexPaymentProfileCell(platform::TableViewCellStyle, const std::string& reuseIdentifier, unsigned viewContext);
    ~RQAmexPaymentProfileCell() override;

    std::shared_ptr<RQAmexPaymentProfileCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQAmexPaymentProfileCellDelegate> d) { m_delegate = std::move(d); }
    std::uint32_t rewardsPreference() const { return m_rewardsPreference; }
    void setRewardsPreference(std::uint32_t p) { m_rewardsPreference = p; setNeedsLayout(); }

    // The base's profile, then the rewards texts.
    void setPaymentProfile(std::shared_ptr<RQPaymentProfile>) override;

    const std::shared_ptr<platform::ShapeLayer>& separator() const { return m_separator; }
    const std::shared_ptr<platform::ShapeLayer>& separator2() const { return m_separator2; }
    const std::shared_ptr<platform::Label>& rewardsForRidesLabel() const { return m_rewardsForRidesLabel; }
    const std::shared_ptr<platform::Label>& learnMoreLabel() const { return m_learnMoreLabel; }
    const std::shared_ptr<platform::ImageView>& rewardsLogoImageView() const { return m_rewardsLogoImageView; }
    const std::shared_ptr<platform::Label>& rewardsInfoLabel() const { return m_rewardsInfoLabel; }
    const std::shared_ptr<RQButton>& earnPointsButton() const { return m_earnPointsButton; }
    const std::shared_ptr<RQButton>& usePointsButton() const { return m_usePointsButton; }

    // TableViewCell
    void setHighlighted(bool, platform::Animated = platform::Animated::No) override;
    void prepareForReuse() override;
    // View
    void layoutSubviews() override;

    void build() override;

private:
    // Whether the row offers the two radio rows: trip payment, points to spend, rewards enabled.
    bool showsRewardsChoice() const;
    void selectEarnPoints();
    void selectUsePoints();
    std::shared_ptr<RQButton> makeRadioRow(double y, const std::string& titleKey);

    std::shared_ptr<platform::ShapeLayer> m_separator;
    std::shared_ptr<platform::ShapeLayer> m_separator2;
    std::shared_ptr<platform::Label> m_rewardsForRidesLabel;
    std::shared_ptr<platform::Label> m_learnMoreLabel;
    std::shared_ptr<platform::ImageView> m_rewardsLogoImageView;
    std::shared_ptr<platform::Label> m_rewardsInfoLabel;
    std::shared_ptr<RQButton> m_earnPointsButton;
    std::shared_ptr<RQButton> m_usePointsButton;
    std::weak_ptr<RQAmexPaymentProfileCellDelegate> m_delegate;
    std::uint32_t m_rewardsPreference { 0 };
};

} // namespace rider
