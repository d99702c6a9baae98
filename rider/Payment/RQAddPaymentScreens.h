#pragma once

// What the two add-card screens (the pushed one and the modal) do alike around their add-card
// view: which alternative method it may offer, linking an Alipay account, the card scanner and the country picker they
// present over themselves, the alerts of a card that cannot be sent, and wiping the card form
// when the screen goes away. Main thread only.

#include "platform/foundation/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class CardScanViewControllerDelegate;
class ViewController;
struct ScannedCard;
}

namespace rider {

class RQAddAlipayViewControllerDelegate;
class RQAddCardView;
class RQAlipayVerificationViewControllerDelegate;

namespace RQAddPaymentScreens {

// The scan button only where the device can read a card with its camera; the alternative method
// button (PayPal or Alipay, by region) when `showsOtherPaymentMethod`.
void configureAlternatives(RQAddCardView&, bool showsOtherPaymentMethod);

// The Alipay form over `presenter` as the root of a navigation container without bar, the
// presenter its delegate.
void presentAlipayForm(platform::ViewController& presenter, std::weak_ptr<RQAddAlipayViewControllerDelegate>);
// The account is linked: the waiting screen takes the form's place in the container `presenter`
// presents, the presenter its delegate.
void replaceAlipayFormWithVerification(
    platform::ViewController& presenter, std::weak_ptr<RQAlipayVerificationViewControllerDelegate>);

// Sends the card the form holds (the form gives up the keyboard first). A number that may not be
// sent, or a card that cannot be made ready to send, shows its alert and sends nothing: false.
// `answered` hears the answer's error kind (none for a transport failure) and its JSON.
bool sendCardForm(RQAddCardView&, std::function<void(std::optional<std::uint32_t> kind, const platform::Json& answer)> answered);

// Sends the account the Alipay form gathered to the service. Once the account is linked: a success
// flash, and the waiting screen in the form's place with `delegate` as its delegate. `answered`
// runs when the answer is in, whatever it says, while the presenter lives.
void linkAlipayAccount(const std::shared_ptr<platform::ViewController>& presenter,
    std::weak_ptr<RQAlipayVerificationViewControllerDelegate> delegate, const platform::Json& parameters,
    std::function<void()> answered);

// The card scanner over `presenter`, which is its delegate.
void presentCardScanner(platform::ViewController& presenter, std::weak_ptr<platform::CardScanViewControllerDelegate>);
// The scanner's card: the scanner dismissed and, once it is gone, the card in the form.
void fillWithScannedCard(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>&, const platform::ScannedCard&);
// The country picker over `presenter`: the chosen country goes to the card form's flag; the
// picker is dismissed either way.
void presentCountryPicker(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>&);

// The number error ("cc_number_error_title", "cc_number_error_message"), the form back at its
// number.
void showNumberError(RQAddCardView&);
// The card could not be made ready to send ("add_card_error_title", "add_card_error_message").
void showCardNotAddedError();

// Wipes every value of the card form.
void wipeCardForm(RQAddCardView&);

} // namespace RQAddPaymentScreens

} // namespace rider
