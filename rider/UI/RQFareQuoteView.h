#pragma once

// The fare quote bubble that stands on the red pickup pin: a rounded white bubble with a pointer,
// holding the fare text and an information icon, under an optional tagline band (spans between
// "**" in bold blue). Without a tagline the view is 68 points high, with one 88; its width
// follows its texts. Without a fare text only the pin shows. Main thread only.
//
//   auto bubble = rider::RQFareQuoteView::create();
//   bubble->setFareQuote("$12-15", "Fares are **1.5x** higher");

#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
class ShapeLayer;
} // namespace platform

namespace rider {

class RQFareQuoteView : public platform::View {
public:
    // The height without a tagline; a tagline adds its band of kTaglineHeight.
    static constexpr double kHeight = 68;
    static constexpr double kTaglineHeight = 20;

    static std::shared_ptr<RQFareQuoteView> create();
    // Through create(): the parts need the view to be shared first.
    RQFareQuoteView();
    ~RQFareQuoteView() override;

    // Fills the bubble and sizes the view to it (none: the pin alone).
    void setFareQuote(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine);
    double width() const { return frame().width(); }
    double height() const { return frame().height(); }

    // The outline of a bubble W wide with a body H high: rounded corners of 6 and a pointer 10
    // wide and 5 deep at the middle of its bottom edge.
    static platform::Path bubblePath(double width, double bodyHeight);

    // The parts, for layout checks.
    const std::shared_ptr<platform::ImageView>& pinImageView() const { return m_pinImageView; }
    const std::shared_ptr<platform::ShapeLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<platform::ShapeLayer>& taglineLayer() const { return m_taglineLayer; }
    const std::shared_ptr<platform::Label>& fareLabel() const { return m_fareLabel; }
    const std::shared_ptr<platform::Label>& fareTaglineLabel() const { return m_fareTaglineLabel; }
    const std::shared_ptr<platform::ImageView>& infoImageView() const { return m_infoImageView; }

private:
    void buildParts();
    void fillBubble(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine);

    std::shared_ptr<platform::ImageView> m_pinImageView;
    std::shared_ptr<platform::ShapeLayer> m_backgroundLayer;
    std::shared_ptr<platform::ShapeLayer> m_taglineLayer;
    std::shared_ptr<platform::Label> m_fareLabel;
    std::shared_ptr<platform::Label> m_fareTaglineLabel;
    std::shared_ptr<platform::ImageView> m_infoImageView;
};

} // namespace rider
