#pragma once

// The payment selector of the confirm step: one wide flat button that shows what the ride will be
// charged to and, when the rider has credits, whether they pay first. It has three faces, chosen
// from its payment choice: the card face (the profile's small picture and short description), the
// points face (the card issuer's rewards logo and points balance, when points are to be spent) and
// the no-card face. Above the payment row it may carry a disclosure text of up to three lines.
// The button follows its payment choice's changes by itself; the owner handles the tap.
// Main thread only.
//
//   auto selector = rider::RQChangeCreditCardFlatButton::create({}, rider::RQRectCorner::AllCorners);
//   selector->setPaymentInfo(request->paymentInfo());
//   selector->setShowsUseCreditsToggle(riderHasCredits);

#include "rider/UI/RQFlatButton.h"

#include "platform/model/PropertyObserver.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQExpenseInfo;
class RQPaymentInfo;
class RQPaymentProfile;
class RQUseCreditsIndicatorView;

class RQChangeCreditCardFlatButton final : public RQFlatButton, private platform::PropertyObserver {
public:
    static constexpr double kRowHeight = 46;
    static constexpr double kDisclosureHeight = 46;

    enum class Face { NoCard, Card, Points };

    static std::shared_ptr<RQChangeCreditCardFlatButton> create(const platform::Rect& frame, unsigned roundedCorners);
    RQChangeCreditCardFlatButton(const platform::Rect& frame, unsigned roundedCorners);
    ~RQChangeCreditCardFlatButton() override;

    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo>);
    bool showsUseCreditsToggle() const { return m_showsUseCreditsToggle; }
    // The credits indicator in place of the "change" caption, or the reverse.
    void setShowsUseCreditsToggle(bool);
    const std::shared_ptr<RQUseCreditsIndicatorView>& useCreditsIndicatorView() const { return m_useCreditsIndicator; }
    std::string paymentDisclosureString() const;
    // Empty or none: no disclosure band.
    void setPaymentDisclosureString(const std::optional<std::string>&);
    // Extra height of the payment row, in points.
    double additionalHeight() const { return m_additionalHeight; }
    void setAdditionalHeight(double);

    Face face() const { return m_face; }
    // The payment row as a screen reader finds it: the whole button without the credits
    // indicator, or only the part left of it while the indicator shows (the indicator is then an
    // element of its own).
    const std::shared_ptr<platform::View>& paymentRowAccessibilityElement() const { return m_rowElement; }
    const std::shared_ptr<platform::Label>& changeLabel() const { return m_changeLabel; }
    const std::shared_ptr<platform::ImageView>& cardImageView() const { return m_cardImageView; }
    const std::shared_ptr<platform::Label>& cardInfoLabel() const { return m_cardInfoLabel; }
    const std::shared_ptr<platform::Label>& pointsLabel() const { return m_pointsLabel; }
    const std::shared_ptr<platform::ImageView>& rewardsLogoView() const { return m_rewardsLogo; }
    const std::shared_ptr<platform::ImageView>& expenseServiceIconView() const { return m_expenseIcon; }
    const std::shared_ptr<platform::Label>& disclosureLabel() const { return m_disclosureLabel; }
    // The width the expense icon takes: its picture's, or 0.
    double expenseServiceIconWidth() const { return m_expenseIconWidth; }

    // Control
    void setHighlighted(bool) override;
    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    bool isAccessibilityElement() const override;
    std::string accessibilityValue() const override;

private:
    void buildParts();
    void paymentProfileChanged();
    void expenseServiceIconWillHide(bool hide);
    void updateExpenseIconVisibility();
    void observeExpenseInfo();
    double disclosureHeight() const;
    // platform::PropertyObserver
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    std::shared_ptr<RQPaymentInfo> m_paymentInfo;
    bool m_showsUseCreditsToggle { false };
    double m_additionalHeight { 0 };
    double m_expenseIconWidth { 0 };
    Face m_face { Face::NoCard };
    std::string m_accessibilityValue;
    std::shared_ptr<platform::View> m_row;
    std::shared_ptr<platform::View> m_rowElement;
    std::shared_ptr<platform::Label> m_changeLabel;
    std::shared_ptr<RQUseCreditsIndicatorView> m_useCreditsIndicator;
    std::shared_ptr<platform::ImageView> m_cardImageView;
    std::shared_ptr<platform::Label> m_cardInfoLabel;
    std::shared_ptr<platform::Label> m_pointsLabel;
    std::shared_ptr<platform::ImageView> m_rewardsLogo;
    std::shared_ptr<platform::ImageView> m_expenseIcon;
    std::shared_ptr<platform::Label> m_disclosureLabel;
    std::shared_ptr<platform::View> m_disclosureHairline;
    std::shared_ptr<RQExpenseInfo> m_observedExpenseInfo;
    // Last members: removed before the rest goes.
    platform::PropertyObservation m_expenseObservation;
    platform::PropertyObservation m_paymentObservation;
};

} // namespace rider
