/*
 * Turns a message's JSON into a model object whose fields are also registered by property name.
 * Parsing draws on three objects: the message itself for its identity and modules, "messageProps"
 * for the tap destination and "displayProps" for the display settings. Each value goes through a
 * typed reader with a default and is then stored by its setter. Later the message is handed to a
 * page loader shared between messages, whose completion marks it loaded; heights are asked of the
 * modules at each call, so they follow what the loaded pages change.
 */
#include "rider/Models/Messages/RQMessage.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Messages/MessageColor.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQPalette.h"

namespace rider {

namespace {

// Gives the loader a type of its own to be looked up by in SharedInstances, since
// RQMessagePageLoader is only an alias of a std::function type. The loader is empty until
// setPageLoader fills it.
struct PageLoaderHolder {
    RQMessagePageLoader loader;
};

// Keeps the value as Json without converting it to a C++ number type; none stands for a missing or
// mistyped value, so a 0 that was sent stays distinct from nothing sent.
std::optional<platform::Json> validatedNumber(const platform::Json* dictionary, std::string_view key, std::string_view caller)
{
    return validatedType(dictionary, JsonType::Number, key, caller, std::nullopt);
}

// The reader returns an optional, so the fallback is given twice: to the reader, and again to
// value_or in case the reader still returns none.
bool validatedSwitch(const platform::Json* dictionary, std::string_view key, std::string_view caller, bool fallback)
{
    return validatedBool(dictionary, key, caller, fallback).value_or(fallback);
}

} // namespace

// The other defaults are member initialisers in the class. They match the fallbacks in
// initWithMessageDictionary, so a message made directly and one parsed from an empty object start
// out alike; change a default in both places.
RQMessage::RQMessage()
    : m_headerDividerColor(RQPalette::kTavoGrey80.color())
{
}
RQMessage::~RQMessage() = default;

const platform::ModelClass& RQMessage::staticModelClass()
{
    using M = RQMessage;
    // Built once, on the first call. The names are those of the properties, which are not always
    // the JSON keys: "vehicleViewID" is read from "vehicleViewId", and "showHeaderOnDetailsView"
    // from "showHeaderOnFullScreen". A new field needs an entry here as well as a line in the
    // parser.
    static const auto cls
        = classBuilder("RQMessage")
              .property("identifier", &M::m_identifier)
              .property("eTag", &M::m_eTag)
              .property("vehicleViewID", &M::m_vehicleViewID)
              .property("modules", &M::m_modules)
              .property("tapDestination", &M::m_tapDestination)
              .property("showAsFareEstimateInfoForVehicleViewId", &M::m_showAsFareEstimateInfoForVehicleViewId)
              .property("showAfterRequestingVehicleViewID", &M::m_showAfterRequestingVehicleViewID)
              .property("showAsPersistentAfterRequestingWithTimeout", &M::m_showAsPersistentAfterRequestingWithTimeout)
              .property("showAsModalOverRequestView", &M::m_showAsModalOverRequestView)
              .property("showAtBottomOfRequestView", &M::m_showAtBottomOfRequestView)
              .property("showAsPersistantAtBottomOfRequestView", &M::m_showAsPersistantAtBottomOfRequestView)
              .property("showAtBottomOfRequestViewString", &M::m_showAtBottomOfRequestViewString)
              .property("showInDrawer", &M::m_showInDrawer)
              .property("showHeaderOnDetailsView", &M::m_showHeaderOnDetailsView)
              .property("showAsPersistentOverRequestViewWithTimeout", &M::m_showAsPersistentOverRequestViewWithTimeout)
              .property("verticalAlignment", &M::m_verticalAlignment)
              .property("showNativeShadow", &M::m_showNativeShadow)
              .property("expandHeaderNPixelsWhenOpenedInDrawer", &M::m_expandHeaderNPixelsWhenOpenedInDrawer)
              .property("headerDividerColor", &M::m_headerDividerColor)
              .property("vehicleCalloutColor", &M::m_vehicleCalloutColor)
              .property("showMessageDrawerCallout", &M::m_showMessageDrawerCallout)
              .property("showTripActionsButtonCallout", &M::m_showTripActionsButtonCallout)
              .property("showVehicleViewCallout", &M::m_showVehicleViewCallout)
              .property("showWhileSurgeIsActive", &M::m_showWhileSurgeIsActive)
              .property("webViewsAreLoaded", &M::m_webViewsAreLoaded)
              .build();
    return *cls;
}

// The setters write through setProperty and do not assign the member directly, and the parser uses
// them too. A new setter should keep to this, so that its writes take the same path.
void RQMessage::setIdentifier(std::optional<std::string> v) { setProperty(m_identifier, std::move(v)); }
void RQMessage::setETag(std::optional<platform::Json> v) { setProperty(m_eTag, std::move(v)); }
void RQMessage::setVehicleViewID(std::optional<platform::Json> v) { setProperty(m_vehicleViewID, std::move(v)); }
void RQMessage::setModules(Modules v) { setProperty(m_modules, std::move(v)); }
void RQMessage::setTapDestination(std::optional<std::string> v) { setProperty(m_tapDestination, std::move(v)); }
void RQMessage::setShowAsFareEstimateInfoForVehicleViewId(std::optional<platform::Json> v)
{
    setProperty(m_showAsFareEstimateInfoForVehicleViewId, std::move(v));
}
void RQMessage::setShowAfterRequestingVehicleViewID(std::optional<platform::Json> v)
{
    setProperty(m_showAfterRequestingVehicleViewID, std::move(v));
}
void RQMessage::setShowAsPersistentAfterRequestingWithTimeout(std::optional<double> v)
{
    setProperty(m_showAsPersistentAfterRequestingWithTimeout, v);
}
void RQMessage::setShowAsModalOverRequestView(bool v) { setProperty(m_showAsModalOverRequestView, v); }
void RQMessage::setShowAtBottomOfRequestView(bool v) { setProperty(m_showAtBottomOfRequestView, v); }
void RQMessage::setShowAsPersistantAtBottomOfRequestView(bool v) { setProperty(m_showAsPersistantAtBottomOfRequestView, v); }
void RQMessage::setShowAtBottomOfRequestViewString(std::string v)
{
    setProperty(m_showAtBottomOfRequestViewString, std::move(v));
}
void RQMessage::setShowInDrawer(bool v) { setProperty(m_showInDrawer, v); }
void RQMessage::setShowHeaderOnDetailsView(bool v) { setProperty(m_showHeaderOnDetailsView, v); }
void RQMessage::setShowAsPersistentOverRequestViewWithTimeout(double v)
{
    setProperty(m_showAsPersistentOverRequestViewWithTimeout, v);
}
void RQMessage::setVerticalAlignment(std::string v) { setProperty(m_verticalAlignment, std::move(v)); }
void RQMessage::setShowNativeShadow(bool v) { setProperty(m_showNativeShadow, v); }
void RQMessage::setExpandHeaderNPixelsWhenOpenedInDrawer(double v)
{
    setProperty(m_expandHeaderNPixelsWhenOpenedInDrawer, v);
}
void RQMessage::setHeaderDividerColor(platform::Color v) { setProperty(m_headerDividerColor, std::move(v)); }
void RQMessage::setVehicleCalloutColor(platform::Color v) { setProperty(m_vehicleCalloutColor, std::move(v)); }
void RQMessage::setShowMessageDrawerCallout(bool v) { setProperty(m_showMessageDrawerCallout, v); }
void RQMessage::setShowTripActionsButtonCallout(bool v) { setProperty(m_showTripActionsButtonCallout, v); }
void RQMessage::setShowVehicleViewCallout(bool v) { setProperty(m_showVehicleViewCallout, v); }
void RQMessage::setShowWhileSurgeIsActive(bool v) { setProperty(m_showWhileSurgeIsActive, v); }
void RQMessage::setWebViewsAreLoaded(bool v) { setProperty(m_webViewsAreLoaded, v); }

std::shared_ptr<RQMessage> RQMessage::initWithMessageDictionary(const platform::Json& message)
{
    auto parsed = std::make_shared<RQMessage>();
    const std::string& caller = parsed->className();
    // Anything but an object goes on as a null dictionary, so the readers below never look up a
    // key in an array or a string.
    const platform::Json* dictionary = message.is_object() ? &message : nullptr;

    parsed->setIdentifier(validatedString(dictionary, "id", caller, std::nullopt));
    parsed->setETag(validatedNumber(dictionary, "eTag", caller));
    parsed->setVehicleViewID(validatedNumber(dictionary, "vehicleViewId", caller));
    Modules modules;
    // Each element gives one entry, in the order sent, so a module's index here equals its index
    // in the JSON and the header stays at 0. Without an array the list is empty.
    if (const platform::Json* elements = validatedArray(dictionary, "modules", caller)) {
        for (const auto& element : *elements)
            modules.push_back(RQMessageModule::initWithModuleDictionary(element));
    }
    parsed->setModules(std::move(modules));

    const platform::Json* messageProps = validatedDictionary(dictionary, "messageProps", caller);
    parsed->setTapDestination(validatedString(messageProps, "tapDestination", caller, std::nullopt));

    const platform::Json* props = validatedDictionary(dictionary, "displayProps", caller);
    parsed->setShowAsFareEstimateInfoForVehicleViewId(validatedNumber(props, "showAsFareEstimateInfoForVehicleViewId", caller));
    parsed->setShowAfterRequestingVehicleViewID(validatedNumber(props, "showAfterRequestingVehicleViewId", caller));
    // Stays optional, so a timeout of 0 can be told from none at all;
    // showAsPersistentOverRequestViewWithTimeout below folds both into 0.
    parsed->setShowAsPersistentAfterRequestingWithTimeout(
        validatedDouble(props, "showAsPersistentAfterRequestingWithTimeout", caller, std::nullopt));
    parsed->setShowAsModalOverRequestView(validatedSwitch(props, "showAsModalOverRequestView", caller, false));
    parsed->setShowAtBottomOfRequestView(validatedSwitch(props, "showAtBottomOfRequestView", caller, false));
    parsed->setShowAsPersistantAtBottomOfRequestView(
        validatedSwitch(props, "showAsPersistantAtBottomOfRequestView", caller, false));
    parsed->setShowAtBottomOfRequestViewString(
        validatedString(props, "showAtBottomOfRequestViewString", caller, "").value_or(""));
    // From here the switches do not share one default. A message without "displayProps" is marked
    // for the drawer, with header and shadow, but not for any place on the request view.
    parsed->setShowInDrawer(validatedSwitch(props, "showInDrawer", caller, true));
    parsed->setShowHeaderOnDetailsView(validatedSwitch(props, "showHeaderOnFullScreen", caller, true));
    parsed->setShowAsPersistentOverRequestViewWithTimeout(
        validatedDouble(props, "showAsPersistentOverRequestViewWithTimeout", caller, 0).value_or(0));
    // The text is not checked against the known alignments: an unknown word is stored as it came,
    // and only a missing or mistyped value becomes "center".
    parsed->setVerticalAlignment(validatedString(props, "verticalAlignment", caller, "center").value_or("center"));
    parsed->setShowNativeShadow(validatedSwitch(props, "showNativeShadow", caller, true));
    parsed->setExpandHeaderNPixelsWhenOpenedInDrawer(
        validatedDouble(props, "expandHeaderNPixelsWhenOpenedInDrawer", caller, 0).value_or(0));
    // The fallback replaces the colour as a whole, never single components: {"red": 1} gives red
    // with alpha 0, which is fully transparent, and not the grey.
    parsed->setHeaderDividerColor(messageColor(props, "headerDividerColor", caller, RQPalette::kTavoGrey80.color()));
    parsed->setVehicleCalloutColor(messageColor(props, "vehicleCalloutColor", caller, platform::Color::white()));
    parsed->setShowMessageDrawerCallout(validatedSwitch(props, "showMessageDrawerCallout", caller, true));
    parsed->setShowTripActionsButtonCallout(validatedSwitch(props, "showTripActionsButtonCallout", caller, false));
    parsed->setShowVehicleViewCallout(validatedSwitch(props, "showVehicleViewCallout", caller, true));
    parsed->setShowWhileSurgeIsActive(validatedSwitch(props, "showWhileSurgeIsActive", caller, true));
    // webViewsAreLoaded is not read from the JSON; it stays false until a page load completes.
    return parsed;
}

RQMessagePageLoader RQMessage::setPageLoader(RQMessagePageLoader loader)
{
    // Returning the old loader lets a caller put it back later; passing an empty function turns
    // loading off.
    return std::exchange(platform::SharedInstances::get<PageLoaderHolder>()->loader, std::move(loader));
}

void RQMessage::createWebviewsWithCallback(std::function<void()> callback)
{
    const auto& loader = platform::SharedInstances::get<PageLoaderHolder>()->loader;
    if (!loader)
        return;
    // Holds the message weakly, so a load in progress does not keep it alive. If the message is
    // gone when the pages arrive, the callback is dropped without being run.
    loader(*this, [weak = weakAs<RQMessage>(),
                      callback = std::move(callback)] {
        auto message = weak.lock();
        if (!message)
            return;
        // Set before the callback runs, so that the callback already sees the message as loaded.
        message->setWebViewsAreLoaded(true);
        if (callback)
            callback();
    });
}

std::uint64_t RQMessage::heightForModuleAtIndex(std::size_t index) const
{
    // With modules 40 and 120 high, index 1 gives 120 and index 2 gives 0. Only the index is
    // checked, not the pointer, so the list must hold no null module.
    return index < m_modules.size() ? m_modules[index]->height() : 0;
}

std::uint64_t RQMessage::heightForAllModules() const
{
    // Summed afresh at each call because heights change once pages have loaded: 40 and 120 give
    // 160. The vertical padding is not included, and a message without modules gives 0.
    std::uint64_t total = 0;
    for (const auto& module : m_modules)
        total += module->height();
    return total;
}

} // namespace rider
