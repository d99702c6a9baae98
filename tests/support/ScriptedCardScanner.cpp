/*
 * Plays the camera for a test: one queued card is taken by the next scan and handed to its
 * completion later, from the main queue.
 */
#include "support/ScriptedCardScanner.h"

#include "platform/foundation/RunLoop.h"

namespace tavo::test {

std::shared_ptr<ScriptedCardScanner> ScriptedCardScanner::install()
{
    auto scanner = std::make_shared<ScriptedCardScanner>();
    platform::CardScanner::setShared(scanner);
    return scanner;
}

platform::ScannedCard ScriptedCardScanner::card(std::string_view number, std::string_view code, unsigned month, unsigned year)
{
    platform::ScannedCard card;
    card.cardNumber = platform::SecretText(number);
    card.securityCode = platform::SecretText(code);
    card.expiryMonth = month;
    card.expiryYear = year;
    return card;
}

void ScriptedCardScanner::readCard(Completion completion)
{
    ++m_scansStarted;
    auto card = std::move(m_nextCard);
    // Moving from an optional leaves it engaged, so without this reset the next scan would report
    // a moved-from card instead of none.
    m_nextCard.reset();
    platform::dispatchAsyncMain([completion = std::move(completion), card = std::move(card)]() mutable {
        if (completion)
            completion(std::move(card));
    });
}

} // namespace tavo::test
