/*
 * Implements the sample models used by the model tests, and a log of posted notifications. The
 * sample models list their properties in a table built on first use and change them through
 * setProperty(), which reports real changes under the table's keys. The city and vehicle view
 * samples also read themselves from a server answer, and installHooks() makes the rider code use
 * them, so it must run before that code asks for a city or a vehicle view.
 */
#include "ModelTestSupport.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQSingleton.h"

#include <algorithm>

namespace tavo::test {

// Goes through the setters, but nobody can observe the model yet, so a test hears nothing of these
// two values. The latitude is a plain double, so a test that wants none must clear it afterwards.
std::shared_ptr<SamplePlace> SamplePlace::make(std::string name, double latitude)
{
    auto place = std::make_shared<SamplePlace>();
    place->setName(std::move(name));
    place->setLatitude(latitude);
    return place;
}

const platform::ModelClass& SamplePlace::staticModelClass()
{
    // A member written by setProperty() must be bound to a key here, or its setter throws. The
    // order of the entries is the order in which keys are listed and merged.
    static const auto cls = classBuilder("SamplePlace")
                                .property("name", &SamplePlace::m_name)
                                .property("latitude", &SamplePlace::m_latitude)
                                .build();
    return *cls;
}

void SamplePlace::setName(std::optional<std::string> v)
{
    // Taken by value and moved on, so a caller's temporary text is not copied on its way to the
    // member.
    setProperty(m_name, std::move(v));
}
void SamplePlace::setLatitude(std::optional<double> v)
{
    setProperty(m_latitude, v);
}

const platform::ModelClass& SampleNamedPlace::staticModelClass()
{
    // The inherited "name" and "latitude" must not be repeated: declaring a key that the base
    // class already has is refused when the table is built.
    static const auto cls
        = classBuilder("SampleNamedPlace").property("nickname", &SampleNamedPlace::m_nickname).build();
    return *cls;
}

void SampleNamedPlace::setNickname(std::optional<std::string> v)
{
    setProperty(m_nickname, std::move(v));
}

const platform::ModelClass& SampleRecord::staticModelClass()
{
    // These keys serve for setting by name and appear as the field names of an archive, so
    // renaming one also changes what an older archive must contain to be read. "confirmed" is set
    // by name in the tests.
    static const auto cls = classBuilder("SampleRecord")
                                .property("text", &SampleRecord::m_text)
                                .property("count", &SampleRecord::m_count)
                                .property("ratio", &SampleRecord::m_ratio)
                                .property("flag", &SampleRecord::m_flag)
                                .property("status", &SampleRecord::m_status)
                                .property("confirmed", &SampleRecord::m_confirmed)
                                .property("mixed", &SampleRecord::m_mixed)
                                .property("when", &SampleRecord::m_when)
                                .property("tags", &SampleRecord::m_tags)
                                .property("place", &SampleRecord::m_place)
                                .property("places", &SampleRecord::m_places)
                                .property("placesById", &SampleRecord::m_placesById)
                                .build();
    return *cls;
}

void SampleRecord::setText(std::optional<std::string> v)
{
    setProperty(m_text, std::move(v));
}
void SampleRecord::setCount(std::int64_t v)
{
    setProperty(m_count, v);
}
void SampleRecord::setRatio(double v)
{
    setProperty(m_ratio, v);
}
void SampleRecord::setFlag(bool v)
{
    setProperty(m_flag, v);
}
void SampleRecord::setStatus(std::uint32_t v)
{
    setProperty(m_status, v);
}
void SampleRecord::setMixed(std::optional<platform::Json> v)
{
    setProperty(m_mixed, std::move(v));
}
void SampleRecord::setWhen(std::optional<Date> v)
{
    setProperty(m_when, v);
}
void SampleRecord::setTags(std::optional<std::vector<std::string>> v)
{
    setProperty(m_tags, std::move(v));
}
void SampleRecord::setPlace(std::shared_ptr<SamplePlace> v)
{
    setProperty(m_place, std::move(v));
}
void SampleRecord::setPlaces(std::optional<Places> v)
{
    setProperty(m_places, std::move(v));
}
void SampleRecord::setPlacesById(std::optional<PlacesById> v)
{
    setProperty(m_placesById, std::move(v));
}

const platform::ModelClass& SampleVehicleView::staticModelClass()
{
    // An empty table is still needed: it gives the class its own name and identity, although it
    // adds no property.
    static const auto cls = classBuilder("SampleVehicleView").build();
    return *cls;
}

void SampleVehicleView::updateWithPingResponse(const platform::Json* response)
{
    RQModel::updateWithPingResponse(response);
    // The answer and the model use different names: the text under "description" is stored as the
    // short description.
    setShortDescription(rider::validatedString(response, "description", className(), ""));
    setCapacity(rider::validatedInt64(response, "capacity", className(), std::nullopt));
}

const platform::ModelClass& SampleCity::staticModelClass()
{
    static const auto cls = classBuilder("SampleCity")
                                .property("defaultVehicleViewID", &SampleCity::m_defaultVehicleViewID)
                                .build();
    return *cls;
}

void SampleCity::updateWithPingResponse(const platform::Json* city)
{
    // The pair encloses the base class's update as well as the extra field, so both belong to one
    // group of updates. An early return between them would leave the group open.
    beginUpdates();
    RQCity::updateWithPingResponse(city);
    // The answer spells the key with "Id" while the property ends in "ID". JSON keys are
    // case-sensitive, so the two must not be unified on one side alone.
    setDefaultVehicleViewID(rider::validatedInt64(city, "defaultVehicleViewId", className(), 0));
    endUpdates();
}

void SampleCity::clear()
{
    // The base class clears just what it knows of, so the field added here needs its own reset, to
    // none rather than to 0.
    RQCity::clear();
    setDefaultVehicleViewID(std::nullopt);
}

void SampleCity::setDefaultVehicleViewID(std::optional<std::int64_t> v)
{
    setProperty(m_defaultVehicleViewID, v);
}

void SampleCity::installHooks()
{
    // The hooks are shared by the whole process. The first returns a new vehicle view on each
    // call, while the second hands out the one shared SampleCity, so updates made through it are
    // seen by everyone who asks.
    auto& hooks = rider::RQApplicationHooks::shared();
    hooks.vehicleViewRiderCreate = [] { return std::make_shared<SampleVehicleView>(); };
    hooks.sharedCity = [] { return rider::RQSingleton<SampleCity>::sharedInstance(); };
}

NotificationLog::NotificationLog(const std::vector<std::string>& names)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& name : names) {
        // The lambda keeps a pointer to this log, so the log must stay at its address while its
        // tokens are held. There is one token per name, and a name given twice would be logged
        // twice.
        m_tokens.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
            Entry entry { n.name(), n.sender(), n.userInfo(), {} };
            // Just an object with a single member is unpacked, whatever that member is called:
            // {"x": ["b", "a"]} gives the keys "a" and "b". With other shapes the entry is still
            // logged, with no keys. The listed values must be texts, since get() throws on
            // anything else.
            if (n.userInfo().is_object() && n.userInfo().size() == 1) {
                for (const auto& key : n.userInfo().begin().value())
                    entry.keys.push_back(key.get<std::string>());
                // Sorted so that a test can compare the keys without depending on the order in
                // which the sender listed them.
                std::sort(entry.keys.begin(), entry.keys.end());
            }
            m_entries.push_back(std::move(entry));
        }));
    }
}

std::vector<std::string> NotificationLog::names() const
{
    // Keeps the order of arrival and any repeats, so a test can check both the sequence and the
    // number of posts.
    std::vector<std::string> names;
    for (const auto& entry : m_entries)
        names.push_back(entry.name);
    return names;
}

} // namespace tavo::test
