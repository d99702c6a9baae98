#pragma once

// The fare quote bubble on a dropoff pin: the quote over its tagline, as wide as the longer of
// the two and 68 points high. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQFareQuoteView : public platform::View {
public:
    static constexpr double kHeight = 68;

    static std::shared_ptr<RQFareQuoteView> create();
    // Through create(): the labels need the view to be shared first.
    RQFareQuoteView();
    ~RQFareQuoteView() override;

    // Shows the quote and the tagline and takes the width they need.
    void setFareQuote(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine);
    double width() const { return frame().width(); }
    double height() const { return frame().height(); }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::Label> m_fareQuoteLabel;
    std::shared_ptr<platform::Label> m_tagLineLabel;
};

} // namespace rider
