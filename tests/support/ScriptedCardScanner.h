#pragma once

// A card scanner whose camera reads what the test says: install it for the application, say
// whether the device has a camera that reads cards, and queue the card the next scan finds (or
// nothing, for a rider who gives up). Each scan answers on the main queue, as a real one would.
//
//   auto scanner = tavo::test::ScriptedCardScanner::install();
//   scanner->setNextCard(tavo::test::ScriptedCardScanner::card("4111111111111111", "123", 12, 2030));

#include "platform/ui/CardScanner.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tavo::test {

class ScriptedCardScanner final : public platform::CardScanner {
public:
    // Made and installed as the application's scanner.
    static std::shared_ptr<ScriptedCardScanner> install();
    static platform::ScannedCard card(std::string_view number, std::string_view code, unsigned month, unsigned year);

    void setCanReadCardWithCamera(bool can) { m_canRead = can; }
    // What the next scan reads; without a card the rider gives up.
    void setNextCard(std::optional<platform::ScannedCard> card) { m_nextCard = std::move(card); }
    int scansStarted() const { return m_scansStarted; }

    bool canReadCardWithCamera() const override { return m_canRead; }
    void readCard(Completion completion) override;

private:
    bool m_canRead { true };
    std::optional<platform::ScannedCard> m_nextCard;
    int m_scansStarted { 0 };
};

} // namespace tavo::test
