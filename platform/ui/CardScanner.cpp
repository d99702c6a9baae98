/*
 * Hands out a shared card scanner and runs a screen that uses it for a single read. The screen
 * starts the read when it first appears, and the result returns through a callback to finishScan,
 * which tells the delegate. Screen and delegate are both held weakly, so a result that arrives
 * after either is gone is dropped.
 */
#include "platform/ui/CardScanner.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <utility>

namespace platform {

namespace {
// The registry keeps one instance per type; the installed scanner lives in this holder.
struct InstalledCardScanner {
    std::shared_ptr<CardScanner> scanner;
};
} // namespace

CardScanner::~CardScanner() = default;

std::shared_ptr<CardScanner> CardScanner::shared()
{
    auto installed = SharedInstances::get<InstalledCardScanner>();
    // Made on demand, so after setShared(nullptr) the next call creates a new desktop scanner.
    if (!installed->scanner)
        installed->scanner = std::make_shared<DesktopCardScanner>();
    return installed->scanner;
}

void CardScanner::setShared(std::shared_ptr<CardScanner> scanner)
{
    SharedInstances::get<InstalledCardScanner>()->scanner = std::move(scanner);
}

void DesktopCardScanner::readCard(Completion completion)
{
    // Posted rather than called in place, so the caller is not re-entered from inside readCard.
    if (completion)
        dispatchAsyncMain([completion = std::move(completion)] { completion(std::nullopt); });
}

CardScanViewController::CardScanViewController(std::weak_ptr<CardScanViewControllerDelegate> delegate)
    : m_paymentDelegate(std::move(delegate))
{
}

CardScanViewController::~CardScanViewController() = default;

void CardScanViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The screen can appear more than once; the flag is not reset, so later appearances start no
    // second read.
    if (m_scanStarted)
        return;
    m_scanStarted = true;
    std::weak_ptr<CardScanViewController> weakSelf = sharedAs<CardScanViewController>();
    CardScanner::shared()->readCard([weakSelf](std::optional<ScannedCard> card) {
        if (auto self = weakSelf.lock())
            self->finishScan(std::move(card));
    });
}

void CardScanViewController::finishScan(std::optional<ScannedCard> card)
{
    auto delegate = m_paymentDelegate.lock();
    if (!delegate)
        return;
    if (card)
        delegate->cardScanViewControllerDidScanCard(*this, std::move(*card));
    else
        delegate->cardScanViewControllerDidCancel(*this);
}

} // namespace platform
