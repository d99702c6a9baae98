#pragma once

// A small two-line figure of the fare comparison module: a caption ("ETA") over a value ("3 MIN").
// A new value may cross-fade in. Main thread only.

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQFareComparisonLabelView : public platform::View {
public:
    static constexpr double kIntrinsicHeight = 100;
    static constexpr double kInset = 10;

    // A centred label in the book typeface at `size` points.
    static std::shared_ptr<platform::Label> labelWithFontSize(double size, const std::string& text, const platform::Color&);

    static std::shared_ptr<RQFareComparisonLabelView> create();
    RQFareComparisonLabelView();
    ~RQFareComparisonLabelView() override;

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::Label>& typeLabel() const { return m_typeLabel; }
    const std::shared_ptr<platform::Label>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<platform::Label>& labelForCrossfade() const { return m_labelForCrossfade; }

    void setTypeText(const std::string&);
    void setInformationText(const std::string& text) { setInformationText(text, false); }
    // The text already shown changes nothing; animated, the new text cross-fades in.
    void setInformationText(const std::string&, bool animated);

    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void build();
    void crossFadeLabel(const std::string& text);

    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Label> m_typeLabel;
    std::shared_ptr<platform::Label> m_infoLabel;
    std::shared_ptr<platform::Label> m_labelForCrossfade;
    // Bumped by each text set: a fade that ends after a newer text leaves that text alone.
    unsigned m_crossFadeGeneration { 0 };
};

} // namespace rider
