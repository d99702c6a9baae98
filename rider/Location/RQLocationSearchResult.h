#pragma once

// One place of the location endpoints (predicted places, autocomplete predictions, details), read
// from its JSON object, and the place record it turns into when the rider picks it.
//
//   auto result = RQLocationSearchResult::create(object);   // nullptr without "title"
//   if (result && platform::isValidCoordinate(result->coordinate()))
//       choose(result->locationValue());                   // else fetch its details first
//
// A result of type backfill is known only by its reference until its details are fetched; its
// coordinate is then invalid. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;

class RQLocationSearchResult final : public platform::Object {
public:
    using Text = std::optional<std::string>;

    // Where a result comes from: a place the rider used before, or a place known by its reference.
    enum ResultType : unsigned { Other = 0, Cache = 1, Backfill = 2 };

    // The result of `dictionary`, or nullptr when it is no object or has no "title" text.
    static std::shared_ptr<RQLocationSearchResult> create(const platform::Json& dictionary);

    RQLocationSearchResult();
    ~RQLocationSearchResult() override;

    // The result as a new place of type "cache", "backfill" or none, at its coordinate (invalid
    // or not), with its names and identifiers and an address of its short and long texts.
    std::shared_ptr<RQLocation> locationValue() const;
    // "cache", "backfill", or none for any other type.
    Text resultTypeString() const;

    unsigned resultType() const { return m_resultType; }
    const Text& identifier() const { return m_identifier; }
    const Text& title() const { return m_title; }
    const Text& subtitle() const { return m_subtitle; }
    platform::Coordinate2D coordinate() const { return m_coordinate; }
    // The answer's own "hash" value, as it came; compared by value to recognise duplicates.
    const std::optional<platform::Json>& hash() const { return m_hash; }
    const Text& reference() const { return m_reference; }
    const Text& referenceType() const { return m_referenceType; }
    const Text& label() const { return m_label; }
    const Text& nickname() const { return m_nickname; }
    void setNickname(Text v) { m_nickname = std::move(v); }
    const Text& shortAddress() const { return m_shortAddress; }
    void setShortAddress(Text v) { m_shortAddress = std::move(v); }
    const Text& longAddress() const { return m_longAddress; }
    void setLongAddress(Text v) { m_longAddress = std::move(v); }
    const Text& relevance() const { return m_relevance; }
    void setRelevance(Text v) { m_relevance = std::move(v); }

private:
    unsigned m_resultType { Other };
    Text m_identifier;
    Text m_title;
    Text m_subtitle;
    platform::Coordinate2D m_coordinate { platform::kInvalidCoordinate };
    std::optional<platform::Json> m_hash;
    Text m_reference;
    Text m_referenceType;
    Text m_label;
    Text m_nickname;
    Text m_shortAddress;
    Text m_longAddress;
    Text m_relevance;
};

} // namespace rider
