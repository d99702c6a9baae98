#pragma once

// The offer to enrol a card in its issuer's points programme: the programme's logo, what the card
// earns (by its rewards eligibility and last digits), the terms link, an enrol button and "skip" in
// the title bar. Either choice goes to the service as "PaymentRewardUpdate" ("enroll" true or
// false), so a skip is remembered too; the offer ends after the answer, whatever it was, by telling
// the delegate, or, without one, by the presenting screen dismissing what it presented.
//
// Opened by the add-card screens (pushed or presented, the adding screen its delegate), by the
// request screen for a profile pending enrolment, and after the sign-up's card step (context 1,
// the root of a presented navigation container, no delegate):
//
//   auto offer = RQAmexMROptInViewController::create(card);
//   offer->setDelegate(weak_from_this());
//   presentViewController(offer, platform::Animated::Yes);
//
// Main thread only.

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <cstdint>
#include <memory>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQAmexMROptInViewController;
class RQButton;
class RQPaymentProfile;

class RQAmexMROptInViewControllerDelegate {
public:
    virtual ~RQAmexMROptInViewControllerDelegate() = default;
    // After the answer to either choice, success or failure alike: the delegate ends the offer.
    virtual void amexMROptInViewControllerDidCompleteEnrollment(RQAmexMROptInViewController&) = 0;
};

// Where the offer is shown: 0 the default, 1 after the sign-up's card step.
inline constexpr std::uint32_t kRQAmexOptInContextDefault = 0;
inline constexpr std::uint32_t kRQAmexOptInContextAfterSignUp = 1;

class RQAmexMROptInViewController final : public RQViewController, public RQTitleBarDelegate {
public:
    static std::shared_ptr<RQAmexMROptInViewController> create(std::shared_ptr<RQPaymentProfile> paymentProfile);
    explicit RQAmexMROptInViewController(std::shared_ptr<RQPaymentProfile> paymentProfile);
    ~RQAmexMROptInViewController() override;

    std::weak_ptr<RQAmexMROptInViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQAmexMROptInViewControllerDelegate> d) { m_delegate = std::move(d); }
    std::uint32_t presentationContext() const { return m_presentationContext; }
    // Set before the view loads: it chooses the background and the description's colour.
    void setPresentationContext(std::uint32_t context) { m_presentationContext = context; }
    // A presenting screen exists and presents this screen or its navigation container.
    bool wasPresentedModally() const;
    const std::shared_ptr<RQPaymentProfile>& paymentProfile() const { return m_paymentProfile; }

    // None before the view loads.
    const std::shared_ptr<platform::ImageView>& backgroundImageView() const { return m_backgroundImageView; }
    const std::shared_ptr<platform::ImageView>& logoImageView() const { return m_logoImageView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<RQButton>& termsButton() const { return m_termsButton; }
    const std::shared_ptr<RQButton>& enrollButton() const { return m_enrollButton; }

    // platform::ViewController
    void viewDidLoad() override;
    // RQTitleBarDelegate: "skip".
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    void buildBackground();
    void openTerms();
    void skipEnrollment();
    void enroll();
    void endOffer();

    std::shared_ptr<RQPaymentProfile> m_paymentProfile;
    std::weak_ptr<RQAmexMROptInViewControllerDelegate> m_delegate;
    std::uint32_t m_presentationContext { kRQAmexOptInContextDefault };
    // Set once a choice was sent: the offer sends one choice.
    bool m_choiceSent { false };

    std::shared_ptr<platform::ImageView> m_backgroundImageView;
    std::shared_ptr<platform::ImageView> m_logoImageView;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<RQButton> m_termsButton;
    std::shared_ptr<RQButton> m_enrollButton;
};

} // namespace rider
