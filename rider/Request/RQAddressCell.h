#pragma once

// One row of the address overlay over the map: a small caption (pickup or destination), the
// address of its place (or a prompt when it has none) and an accessory button on the right (add
// the destination on the pickup row, delete it on the destination row). The overlay sets its
// type, presentation, display style, loading state and place, and listens to its taps
// (TouchUpInside on the row, and on its accessory button). Main thread only.
//
//   auto pickup = rider::RQAddressCell::create();
//   pickup->setType(0);
//   pickup->setMode(2, false);                           // the address beside the dot
//   pickup->setLocation(reverseGeocodedPin);             // shows its display name

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/model/PropertyObserver.h"
#include "platform/ui/Control.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQLocation;

class RQAddressCell : public platform::Control, private platform::PropertyObserver {
public:
    static constexpr double kHeight = 50;

    static std::shared_ptr<RQAddressCell> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQAddressCell(Passkey, const platform::Rect& frame);
    ~RQAddressCell() override;

    // 0 pickup, 1 destination: caption, colours and accessory picture.
    int type() const { return m_type; }
    void setType(int);
    // Presentation 1 to 4: 1 and 4 show the search picture, 2 and 3 the address beside the dot;
    // 3 also hides a pickup row's accessory. Setting the current one again does nothing.
    int mode() const { return m_mode; }
    void setMode(int mode) { setMode(mode, false); }
    void setMode(int mode, bool animated);
    // 0 one line; otherwise up to three lines.
    int displayStyle() const { return m_displayStyle; }
    void setDisplayStyle(int style, bool animated = false);

    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<RQLocation>);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading, bool animated = false);
    // An empty pickup row prompts a search (true, the default) or says it follows the pin.
    bool displayLocationSearchPrompt() const { return m_displayLocationSearchPrompt; }
    void setDisplayLocationSearchPrompt(bool);
    const std::optional<std::string>& overrideDefaultPrompt() const { return m_overrideDefaultPrompt; }
    void setOverrideDefaultPrompt(std::optional<std::string>);
    bool isDestinationRequired() const { return m_destinationRequired; }
    void setDestinationRequired(bool required) { m_destinationRequired = required; }
    // What an empty destination row asks for.
    std::string defaultDestinationPrompt() const;
    platform::Color defaultLabelColorForCurrentState() const;
    void setLabelColor(const platform::Color&);
    void setLabelText(const std::string&);
    void shakeLabel();
    // A clear background instead of the white one.
    void setBackgroundHidden(bool);

    // The text the address label shows.
    std::string addressText() const;
    const std::shared_ptr<platform::Label>& addressLabel() const { return m_addressLabel; }
    const std::shared_ptr<platform::Label>& promptLabel() const { return m_promptLabel; }
    const std::shared_ptr<platform::Button>& accessoryButton() const { return m_accessoryButton; }
    const std::shared_ptr<platform::ImageView>& searchImageView() const { return m_searchImageView; }
    const std::shared_ptr<platform::View>& dot() const { return m_dot; }
    // The hairline that joins this row's dot to the other row's; shown in presentation 3.
    const std::shared_ptr<platform::View>& dotConnector() const { return m_dotConnector; }
    // The font of the text last shown: 14 points, or 10 for a long text in up to three lines.
    const platform::Font& addressFontForDisplay() const { return m_addressFontForDisplay; }

    void setHighlighted(bool) override;
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    std::string accessibilityValue() const override;

private:
    void buildParts();
    void updateAddress(bool animated);
    platform::Font fontToUseForText(const std::string&) const;
    void observeValueForKey(platform::Model&, std::string_view, platform::PropertyChange) override { }
    void observeValueForDependentKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    int m_type { -1 };
    int m_mode { 0 };
    int m_displayStyle { 0 };
    std::shared_ptr<RQLocation> m_location;
    bool m_isLoading { false };
    bool m_displayLocationSearchPrompt { true };
    bool m_destinationRequired { false };
    std::optional<std::string> m_overrideDefaultPrompt;
    std::shared_ptr<platform::Label> m_promptLabel;
    std::shared_ptr<platform::Label> m_addressLabel;
    std::shared_ptr<platform::Button> m_accessoryButton;
    std::shared_ptr<platform::ImageView> m_searchImageView;
    std::shared_ptr<platform::View> m_dot;
    std::shared_ptr<platform::View> m_dotConnector;
    std::string m_addressTextForDisplay;
    platform::Font m_addressFontForDisplay;
    int m_addressLinesForDisplay { 1 };
    std::shared_ptr<platform::View> m_selectedBackgroundView;
    platform::PropertyObservation m_locationObservation; // Last member: removed before the rest goes.
};

} // namespace rider
