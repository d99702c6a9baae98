#pragma once

// A text field whose placeholder is drawn in a colour and font of its own (the kit's darker
// grey and the 12-point system font unless set), on one line, centred vertically and placed by
// the field's alignment. Main thread only.
//
//   auto card = std::make_shared<rider::RQTextField>(platform::Rect { 15, 80, 345, 44 });
//   card->setPlaceholder("Card number");
//   card->setPlaceholderColor(rider::RQColor::tavoGrey100());

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextField.h"

#include <optional>

namespace rider {

class RQTextField : public platform::TextField {
public:
    explicit RQTextField(const platform::Rect& frame = {});
    ~RQTextField() override;

    const std::optional<platform::Font>& placeholderFont() const { return m_placeholderFont; }
    void setPlaceholderFont(std::optional<platform::Font>);
    const std::optional<platform::Color>& placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(std::optional<platform::Color>);

    // Where the placeholder is drawn within the placeholder rect `rect`.
    platform::Rect placeholderDrawingRect(const platform::Rect& rect) const;

    // TextField
    void drawPlaceholderInRect(platform::Context&, const platform::Rect&) override;

private:
    platform::Font effectivePlaceholderFont() const;

    std::optional<platform::Font> m_placeholderFont;
    std::optional<platform::Color> m_placeholderColor;
};

} // namespace rider
