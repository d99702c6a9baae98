#pragma once

// The screen of an American Express card: the card screen with a rewards section below the card.
// The section shows the issuer's rewards logo, what the card's points programme state means, an
// enrol button while the card is not enrolled, a switch for the option to pay with points once an
// enrolled card may spend them, and the programme's terms link. It follows the card as the rider
// model holds it: every refresh of the card (after a save, an enrolment or a points change) shows
// the section anew. The section fades out in edit mode and back in after it; a card outside the
// programme shows the plain card screen. Main thread only.
//
//   auto screen = RQAmexCreditCardViewController::create(amexCard);
//   navigationController()->pushViewController(screen, platform::Animated::Yes);

#include "rider/Payment/RQCreditCardViewController.h"
#include "rider/Payment/RQUseAmexMRPointsToggleView.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQAmexCreditCardViewController final : public RQCreditCardViewController,
                                             public RQUseAmexMRPointsToggleViewDelegate {
public:
    static std::shared_ptr<RQAmexCreditCardViewController> create(std::shared_ptr<RQCreditCardPaymentProfile> profile);
    explicit RQAmexCreditCardViewController(std::shared_ptr<RQCreditCardPaymentProfile> profile);
    ~RQAmexCreditCardViewController() override;

    // None before the view loads.
    const std::shared_ptr<platform::ImageView>& rewardsLogoImageView() const { return m_rewardsLogoImageView; }
    const std::shared_ptr<platform::Label>& rewardsDescription() const { return m_rewardsDescription; }
    const std::shared_ptr<RQButton>& enrollButton() const { return m_enrollButton; }
    const std::shared_ptr<RQButton>& rewardsTerms() const { return m_rewardsTerms; }
    const std::shared_ptr<RQUseAmexMRPointsToggleView>& enableToggleContainer() const { return m_enableToggleContainer; }

    // RQCreditCardViewController
    void viewDidLoad() override;
    void layoutSubviews() override;
    void viewDidEnterEditMode() override;
    void viewDidExitEditMode() override;
    // RQUseAmexMRPointsToggleViewDelegate
    void useAmexMRPointsToggleViewDidTogglePointsOn(RQUseAmexMRPointsToggleView&, bool on) override;

private:
    std::uint32_t eligibilityType() const;
    bool shouldShowEnrollButton() const;
    bool shouldShowEnableToggleContainer() const;
    void showSectionParts();
    void openTerms();
    void enrollCard();

    std::shared_ptr<platform::ImageView> m_rewardsLogoImageView;
    std::shared_ptr<platform::Label> m_rewardsDescription;
    std::shared_ptr<RQButton> m_enrollButton;
    std::shared_ptr<RQButton> m_rewardsTerms;
    std::shared_ptr<RQUseAmexMRPointsToggleView> m_enableToggleContainer;
};

} // namespace rider
