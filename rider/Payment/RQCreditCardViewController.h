#pragma once

// The detail screen of a card. In view mode it draws the card: the masked number, the expiry, the
// billing country's flag and postal code, the use case and the brand. In edit mode the rider
// renews the expiry (typed digit by digit into MM/YY), the security code, the billing postal code
// and country (through the country picker) and the personal or business use, and saves them with
// the card fields encrypted; the number itself cannot change. Opened in edit mode for an expired
// card, a successful save hands the renewed card to the delegate, which closes the screen.
//
// The typed security code and expiry live only in this screen and are wiped when it goes. Main
// thread only.

#include "rider/Payment/RQCountryListViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/SecretText.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TextField.h"

#include <cstdint>
#include <string>

namespace rider {

class RQCreditCardPaymentProfile;

class RQCreditCardViewController : public RQPaymentProfileViewController,
                                   public RQCountryListViewControllerDelegate,
                                   public RQModalViewControllerDelegate,
                                   public platform::TextFieldDelegate,
                                   public platform::ActionSheetDelegate {
public:
    // The longest billing postal code the screen takes.
    static constexpr std::size_t kMaximumPostalCodeLength = 9;

    static std::shared_ptr<RQCreditCardViewController> create(std::shared_ptr<RQCreditCardPaymentProfile> profile);
    explicit RQCreditCardViewController(std::shared_ptr<RQCreditCardPaymentProfile> profile);
    ~RQCreditCardViewController() override;

    std::shared_ptr<RQCreditCardPaymentProfile> cardProfile() const;

    // Reloads everything shown from the profile (the rider's renewed copy when there is one).
    void refreshInfo();
    void updateStrings();
    // Places the row of the expiry, the flag and the postal code; runs after every refresh, so a
    // kind of card screen shows its own parts for the card's state here (calling the base first).
    virtual void layoutSubviews();

    const std::shared_ptr<platform::View>& cardBackgroundView() const { return m_cardBackgroundView; }
    const std::shared_ptr<platform::Label>& cardNumberLabel() const { return m_cardNumberLabel; }
    const std::shared_ptr<platform::Label>& expiryCaption() const { return m_expiryCaption; }
    const std::shared_ptr<platform::Label>& expiryLabel() const { return m_expiryLabel; }
    const std::shared_ptr<platform::TextField>& expiryField() const { return m_expiryField; }
    const std::shared_ptr<RQButton>& flagButton() const { return m_flagButton; }
    const std::shared_ptr<platform::Label>& postalCodeCaption() const { return m_postalCodeCaption; }
    const std::shared_ptr<platform::Label>& postalCodeLabel() const { return m_postalCodeLabel; }
    const std::shared_ptr<platform::TextField>& postalCodeField() const { return m_postalCodeField; }
    const std::shared_ptr<platform::TextField>& securityCodeField() const { return m_securityCodeField; }
    const std::shared_ptr<platform::Label>& useCaseLabel() const { return m_useCaseLabel; }
    const std::shared_ptr<RQButton>& useCaseButton() const { return m_useCaseButton; }
    const std::shared_ptr<platform::TextField>& useCaseField() const { return m_useCaseField; }
    const std::shared_ptr<platform::ImageView>& cardBrandImageView() const { return m_cardBrandImageView; }

    // The values being edited: month ("4" from the card, "04" typed), four-digit year, security
    // code (complete or empty), postal code, use case (0 none, 1 personal, 2 business), country.
    const platform::SecretText& month() const { return m_month; }
    const platform::SecretText& year() const { return m_year; }
    const platform::SecretText& securityCode() const { return m_securityCode; }
    const std::string& postalCode() const { return m_postalCode; }
    std::uint32_t useCase() const { return m_useCase; }
    const std::string& country() const { return m_country; }

    // The flag button's action: the country picker.
    void flagButtonTapped();
    // The use-case button's action: the personal-or-business sheet.
    void useCaseButtonTapped();

    // RQPaymentProfileViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidEnterEditMode() override;
    void viewDidExitEditMode() override;
    void viewDidSaveChanges() override;
    void viewDidDiscardChanges() override;
    void paymentProfileWillBeDeleted() override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation) const override;

    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;
    // platform::TextFieldDelegate
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    void textFieldDidBeginEditing(platform::TextField&) override;
    bool textFieldShouldReturn(platform::TextField&) override;
    void textFieldDidEndEditing(platform::TextField&) override;
    // platform::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(platform::ActionSheet&, int buttonIndex) override;

private:
    bool changeExpiry(const std::string& newText, std::string_view typed);
    bool changeSecurityCode(const std::string& newText, std::string_view typed);
    void updateSaveButton();
    void applyPartsForMode();
    void resignAllFields();
    void showUseCase();
    void saveAnswered(const platform::Json* answer);
    void saveFailed();
    void clearSecrets();

    std::string m_postalCode;
    std::uint32_t m_useCase { 0 };
    std::string m_country;
    platform::SecretText m_month;
    platform::SecretText m_year;
    platform::SecretText m_securityCode;
    bool m_saving { false };
    // A card with both a billing postal code and country shows the postal code.
    bool m_showsPostalCode { false };

    std::shared_ptr<platform::View> m_cardBackgroundView;
    std::shared_ptr<platform::Label> m_cardNumberLabel;
    std::shared_ptr<platform::Label> m_expiryCaption;
    std::shared_ptr<platform::Label> m_expiryLabel;
    std::shared_ptr<platform::TextField> m_expiryField;
    std::shared_ptr<RQButton> m_flagButton;
    std::shared_ptr<platform::Label> m_postalCodeCaption;
    std::shared_ptr<platform::Label> m_postalCodeLabel;
    std::shared_ptr<platform::TextField> m_postalCodeField;
    std::shared_ptr<platform::TextField> m_securityCodeField;
    std::shared_ptr<platform::Label> m_useCaseLabel;
    std::shared_ptr<RQButton> m_useCaseButton;
    std::shared_ptr<platform::TextField> m_useCaseField;
    std::shared_ptr<platform::ImageView> m_cardBrandImageView;
    std::shared_ptr<platform::ActionSheet> m_useCaseSheet;
};

} // namespace rider
