#pragma once

// One in-app message as the service pushes it in the ping: its modules (the first is the header)
// and the switches that tell the rider's screens where and when to show it. Parsed once; only
// webViewsAreLoaded and the modules' heights change afterwards, when its pages have loaded. A copy
// shares the same module objects. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQMessage;
class RQMessageModule;

// Loads a message's pages and runs `loaded` (on the main thread) once they are; the message view
// fills it. Without it no page is loaded.
using RQMessagePageLoader = std::function<void(RQMessage&, std::function<void()> loaded)>;

class RQMessage final : public platform::ModelBase<RQMessage, RQModel> {
public:
    using Modules = std::vector<std::shared_ptr<RQMessageModule>>;

    // The width at which the pages are laid out, and the space above and below, in points.
    static constexpr std::uint64_t kWidth = 280;
    static constexpr std::uint64_t kVerticalPadding = 10;

    RQMessage();
    ~RQMessage() override;

    static const platform::ModelClass& staticModelClass();

    // Parses one message object; missing, null or mistyped values take their defaults.
    static std::shared_ptr<RQMessage> initWithMessageDictionary(const platform::Json& message);

    // Where every message's pages are loaded from now on (RQMessagePageLoader); returns the loader
    // it replaced.
    static RQMessagePageLoader setPageLoader(RQMessagePageLoader);
    // Loads the pages through the page loader; once they are loaded, marks the message loaded and
    // runs `callback`. Without a loader nothing happens.
    void createWebviewsWithCallback(std::function<void()> callback);

    // That module's measured height; 0 past the last module.
    std::uint64_t heightForModuleAtIndex(std::size_t index) const;
    std::uint64_t heightForAllModules() const;
    static std::uint64_t width() { return kWidth; }
    static std::uint64_t verticalPadding() { return kVerticalPadding; }

    // None when "id" is no text.
    const std::optional<std::string>& identifier() const { return m_identifier; }
    void setIdentifier(std::optional<std::string>);
    // A number, as the service sent it.
    const std::optional<platform::Json>& eTag() const { return m_eTag; }
    void setETag(std::optional<platform::Json>);
    const std::optional<platform::Json>& vehicleViewID() const { return m_vehicleViewID; }
    void setVehicleViewID(std::optional<platform::Json>);
    const Modules& modules() const { return m_modules; }
    void setModules(Modules);
    // The address the messages drawer opens when the message is tapped.
    const std::optional<std::string>& tapDestination() const { return m_tapDestination; }
    void setTapDestination(std::optional<std::string>);
    const std::optional<platform::Json>& showAsFareEstimateInfoForVehicleViewId() const
    {
        return m_showAsFareEstimateInfoForVehicleViewId;
    }
    void setShowAsFareEstimateInfoForVehicleViewId(std::optional<platform::Json>);
    const std::optional<platform::Json>& showAfterRequestingVehicleViewID() const
    {
        return m_showAfterRequestingVehicleViewID;
    }
    void setShowAfterRequestingVehicleViewID(std::optional<platform::Json>);
    // Seconds.
    const std::optional<double>& showAsPersistentAfterRequestingWithTimeout() const
    {
        return m_showAsPersistentAfterRequestingWithTimeout;
    }
    void setShowAsPersistentAfterRequestingWithTimeout(std::optional<double>);
    bool showAsModalOverRequestView() const { return m_showAsModalOverRequestView; }
    void setShowAsModalOverRequestView(bool);
    bool showAtBottomOfRequestView() const { return m_showAtBottomOfRequestView; }
    void setShowAtBottomOfRequestView(bool);
    bool showAsPersistantAtBottomOfRequestView() const { return m_showAsPersistantAtBottomOfRequestView; }
    void setShowAsPersistantAtBottomOfRequestView(bool);
    const std::string& showAtBottomOfRequestViewString() const { return m_showAtBottomOfRequestViewString; }
    void setShowAtBottomOfRequestViewString(std::string);
    bool showInDrawer() const { return m_showInDrawer; }
    void setShowInDrawer(bool);
    bool showHeaderOnDetailsView() const { return m_showHeaderOnDetailsView; }
    void setShowHeaderOnDetailsView(bool);
    // Seconds; 0 for none.
    double showAsPersistentOverRequestViewWithTimeout() const { return m_showAsPersistentOverRequestViewWithTimeout; }
    void setShowAsPersistentOverRequestViewWithTimeout(double);
    // "top", "bottom", anything else centred.
    const std::string& verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(std::string);
    bool showNativeShadow() const { return m_showNativeShadow; }
    void setShowNativeShadow(bool);
    // Points.
    double expandHeaderNPixelsWhenOpenedInDrawer() const { return m_expandHeaderNPixelsWhenOpenedInDrawer; }
    void setExpandHeaderNPixelsWhenOpenedInDrawer(double);
    const platform::Color& headerDividerColor() const { return m_headerDividerColor; }
    void setHeaderDividerColor(platform::Color);
    const platform::Color& vehicleCalloutColor() const { return m_vehicleCalloutColor; }
    void setVehicleCalloutColor(platform::Color);
    bool showMessageDrawerCallout() const { return m_showMessageDrawerCallout; }
    void setShowMessageDrawerCallout(bool);
    bool showTripActionsButtonCallout() const { return m_showTripActionsButtonCallout; }
    void setShowTripActionsButtonCallout(bool);
    bool showVehicleViewCallout() const { return m_showVehicleViewCallout; }
    void setShowVehicleViewCallout(bool);
    bool showWhileSurgeIsActive() const { return m_showWhileSurgeIsActive; }
    void setShowWhileSurgeIsActive(bool);
    bool webViewsAreLoaded() const { return m_webViewsAreLoaded; }
    void setWebViewsAreLoaded(bool);

private:
    std::optional<std::string> m_identifier;
    std::optional<platform::Json> m_eTag;
    std::optional<platform::Json> m_vehicleViewID;
    Modules m_modules;
    std::optional<std::string> m_tapDestination;
    std::optional<platform::Json> m_showAsFareEstimateInfoForVehicleViewId;
    std::optional<platform::Json> m_showAfterRequestingVehicleViewID;
    std::optional<double> m_showAsPersistentAfterRequestingWithTimeout;
    bool m_showAsModalOverRequestView { false };
    bool m_showAtBottomOfRequestView { false };
    bool m_showAsPersistantAtBottomOfRequestView { false };
    std::string m_showAtBottomOfRequestViewString;
    bool m_showInDrawer { true };
    bool m_showHeaderOnDetailsView { true };
    double m_showAsPersistentOverRequestViewWithTimeout { 0 };
    std::string m_verticalAlignment { "center" };
    bool m_showNativeShadow { true };
    double m_expandHeaderNPixelsWhenOpenedInDrawer { 0 };
    platform::Color m_headerDividerColor;
    platform::Color m_vehicleCalloutColor { platform::Color::white() };
    bool m_showMessageDrawerCallout { true };
    bool m_showTripActionsButtonCallout { false };
    bool m_showVehicleViewCallout { true };
    bool m_showWhileSurgeIsActive { true };
    bool m_webViewsAreLoaded { false };
};

} // namespace rider
