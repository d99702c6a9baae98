#pragma once

// The card scanner: a camera screen that reads a card's number, security code and expiry. The
// desktop has no camera that reads cards, so its scanner says so (canReadCardWithCamera() is
// false, and the add-card screens hide their scan button) and a scan it is asked for anyway ends
// as cancelled. Tests and hosts install a scanner of their own with CardScanner::setShared().
// The result holds the number and code as SecretText; the scanner keeps no copy. Main thread only.
//
//   if (platform::CardScanner::shared()->canReadCardWithCamera())
//       present(std::make_shared<platform::CardScanViewController>(weak_from_this()));
//   ...
//   void cardScanViewControllerDidScanCard(platform::CardScanViewController&, platform::ScannedCard card) override
//   {
//       form->populateWithScannedCardInfo(card);
//   }

#include "platform/foundation/SecretText.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// What the scanner read off a card.
struct ScannedCard {
    SecretText cardNumber;
    SecretText securityCode;
    // 1 to 12, or 0 when the scanner could not read it.
    unsigned expiryMonth { 0 };
    // Four digits, or 0 when the scanner could not read it.
    unsigned expiryYear { 0 };
};

class CardScanner {
public:
    using Completion = std::function<void(std::optional<ScannedCard>)>;

    virtual ~CardScanner();

    // Whether this device reads cards with its camera.
    virtual bool canReadCardWithCamera() const = 0;
    // Reads one card; `completion` runs once, later on the main queue, with the card or with
    // nothing when the rider gave up or there is no camera.
    virtual void readCard(Completion completion) = 0;

    // The application's scanner: the desktop's unless one was set. nullptr brings the desktop's back.
    static std::shared_ptr<CardScanner> shared();
    static void setShared(std::shared_ptr<CardScanner>);
};

// The desktop's: no camera; every scan ends as cancelled.
class DesktopCardScanner final : public CardScanner {
public:
    bool canReadCardWithCamera() const override { return false; }
    void readCard(Completion completion) override;
};

class CardScanViewController;

class CardScanViewControllerDelegate {
public:
    virtual ~CardScanViewControllerDelegate() = default;
    virtual void cardScanViewControllerDidCancel(CardScanViewController&) = 0;
    virtual void cardScanViewControllerDidScanCard(CardScanViewController&, ScannedCard) = 0;
};

// The scanner's screen: once it has appeared it reads one card through the shared scanner and
// tells its delegate (held weakly) the outcome, once. Screens subclass it for their own name.
class CardScanViewController : public ViewController {
public:
    explicit CardScanViewController(std::weak_ptr<CardScanViewControllerDelegate>);
    ~CardScanViewController() override;

    std::weak_ptr<CardScanViewControllerDelegate> paymentDelegate() const { return m_paymentDelegate; }

    void viewDidAppear(bool animated) override;

private:
    void finishScan(std::optional<ScannedCard>);

    std::weak_ptr<CardScanViewControllerDelegate> m_paymentDelegate;
    bool m_scanStarted { false };
};

} // namespace platform
