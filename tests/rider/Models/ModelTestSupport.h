#pragma once

// Small model classes and a notification log shared by the model tests.

#include "platform/foundation/NotificationCenter.h"
#include "platform/model/ModelBase.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQModel.h"
#include "rider/Models/RQVehicleView.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// A place: the nested model of the samples.
class SamplePlace : public platform::ModelBase<SamplePlace, platform::Model> {
public:
    static std::shared_ptr<SamplePlace> make(std::string name, double latitude);
    static const platform::ModelClass& staticModelClass();

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string>);
    const std::optional<double>& latitude() const { return m_latitude; }
    void setLatitude(std::optional<double>);

private:
    std::optional<std::string> m_name;
    std::optional<double> m_latitude;
};

// A place with a nickname, to tell subclasses apart.
class SampleNamedPlace final : public platform::ModelBase<SampleNamedPlace, SamplePlace> {
public:
    static const platform::ModelClass& staticModelClass();

    const std::optional<std::string>& nickname() const { return m_nickname; }
    void setNickname(std::optional<std::string>);

private:
    std::optional<std::string> m_nickname;
};

// One property of every kind a model may hold.
class SampleRecord final : public platform::ModelBase<SampleRecord, platform::Model> {
public:
    using Date = std::chrono::system_clock::time_point;
    using Places = std::vector<std::shared_ptr<SamplePlace>>;
    using PlacesById = std::map<std::string, std::shared_ptr<SamplePlace>>;

    static const platform::ModelClass& staticModelClass();

    const std::optional<std::string>& text() const { return m_text; }
    void setText(std::optional<std::string>);
    std::int64_t count() const { return m_count; }
    void setCount(std::int64_t);
    double ratio() const { return m_ratio; }
    void setRatio(double);
    bool flag() const { return m_flag; }
    void setFlag(bool);
    std::uint32_t status() const { return m_status; }
    void setStatus(std::uint32_t);
    const std::optional<bool>& confirmed() const { return m_confirmed; }
    const std::optional<platform::Json>& mixed() const { return m_mixed; }
    void setMixed(std::optional<platform::Json>);
    const std::optional<Date>& when() const { return m_when; }
    void setWhen(std::optional<Date>);
    const std::optional<std::vector<std::string>>& tags() const { return m_tags; }
    void setTags(std::optional<std::vector<std::string>>);
    const std::shared_ptr<SamplePlace>& place() const { return m_place; }
    void setPlace(std::shared_ptr<SamplePlace>);
    const std::optional<Places>& places() const { return m_places; }
    void setPlaces(std::optional<Places>);
    const std::optional<PlacesById>& placesById() const { return m_placesById; }
    void setPlacesById(std::optional<PlacesById>);

    // The raw path: stores without telling anyone.
    void storeTextWithoutRecording(std::optional<std::string> text) { m_text = std::move(text); }

private:
    std::optional<std::string> m_text;
    std::int64_t m_count { 0 };
    double m_ratio { 0 };
    bool m_flag { false };
    std::uint32_t m_status { 0 };
    std::optional<bool> m_confirmed;
    std::optional<platform::Json> m_mixed;
    std::optional<Date> m_when;
    std::optional<std::vector<std::string>> m_tags;
    std::shared_ptr<SamplePlace> m_place;
    std::optional<Places> m_places;
    std::optional<PlacesById> m_placesById;
};

// A product of a city: parsed by its holder, opens no update level of its own. Reads only its
// description and seats, so the city's tests do not depend on the products' own parse.
class SampleVehicleView final : public platform::ModelBase<SampleVehicleView, rider::RQVehicleView> {
public:
    static const platform::ModelClass& staticModelClass();

    void updateWithPingResponse(const platform::Json* response) override;
};

// The application's city: its own level around the base parse, and a key of its own.
class SampleCity final : public platform::ModelBase<SampleCity, rider::RQCity> {
public:
    static const platform::ModelClass& staticModelClass();

    void updateWithPingResponse(const platform::Json* city) override;
    void clear() override;

    const std::optional<std::int64_t>& defaultVehicleViewID() const { return m_defaultVehicleViewID; }
    void setDefaultVehicleViewID(std::optional<std::int64_t>);

    // Sets the hooks of the application to this class and SampleVehicleView.
    static void installHooks();

private:
    std::optional<std::int64_t> m_defaultVehicleViewID;
};

// Notifications heard by name, with the changed keys of their user information sorted.
class NotificationLog {
public:
    struct Entry {
        std::string name;
        std::shared_ptr<platform::Object> sender;
        platform::Json userInfo;
        std::vector<std::string> keys; // The single entry's list, sorted.
    };

    explicit NotificationLog(const std::vector<std::string>& names);

    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<std::string> names() const;
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
    std::vector<platform::ObserverToken> m_tokens; // Last: removed before the entries go.
};

} // namespace tavo::test
