#pragma once

// The invitation screen's view: an envelope picture, a headline, a details text and, at the
// bottom, the rider's promo code over three stacked buttons (e-mail invite, text invite and a
// link to the social networks). Its buttons and the details text go to the delegate. On its first
// layout that finds room to spare, or too little, it moves its two halves once for good: a short
// screen caps the top half (whose picture then gives way), a tall one spreads both apart. Main
// thread only.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQButton;
class RQShareScreenView;

class RQShareScreenViewDelegate {
public:
    virtual ~RQShareScreenViewDelegate() = default;
    virtual void shareScreenDidClickTextInviteButton(RQShareScreenView&) = 0;
    virtual void shareScreenDidClickEmailInviteButton(RQShareScreenView&) = 0;
    virtual void shareScreenDidClickDetailsLabel(RQShareScreenView&) = 0;
    virtual void shareScreenDidClickSocialMediaLinkButton(RQShareScreenView&) = 0;
};

// The picture, the headline and the details text, top to bottom.
class RQShareViewTopContainer final : public platform::View {
public:
    // A picture squeezed below this height vanishes instead of shrinking.
    static constexpr double kSmallestPictureHeight = 100;

    static std::shared_ptr<RQShareViewTopContainer> create();

    const std::shared_ptr<platform::ImageView>& envelopeImageView() const { return m_envelopeImageView; }
    const std::shared_ptr<platform::Label>& getFreeRidesLabel() const { return m_getFreeRidesLabel; }
    const std::shared_ptr<platform::Label>& detailsLabel() const { return m_detailsLabel; }
    // How tall the container is for `width` with the picture whole, and at most `maxHeight`.
    double heightForWidth(double width, std::optional<double> maxHeight) const;

    void setMaximumHeight(std::optional<double> h) { m_maximumHeight = h; }
    // platform::View
    void layoutSubviews() override;

private:
    void build();
    // The picture's height within `maxHeight`: whole, squeezed, or 0 once it would be too small.
    double pictureHeightFor(double width, std::optional<double> maxHeight) const;
    double textHeight(double width) const;

    std::shared_ptr<platform::ImageView> m_envelopeImageView;
    std::shared_ptr<platform::Label> m_getFreeRidesLabel;
    std::shared_ptr<platform::Label> m_detailsLabel;
    std::optional<double> m_maximumHeight;
};

// The promo code and the three buttons, bottom up.
class RQShareViewBottomContainer final : public platform::View {
public:
    static constexpr double kButtonWidth = 196;

    static std::shared_ptr<RQShareViewBottomContainer> create();

    const std::shared_ptr<RQButton>& socialMediaButton() const { return m_socialMediaButton; }
    const std::shared_ptr<RQButton>& textInviteButton() const { return m_textInviteButton; }
    const std::shared_ptr<RQButton>& emailInviteButton() const { return m_emailInviteButton; }
    const std::shared_ptr<platform::Label>& promoCodeLabel() const { return m_promoCodeLabel; }
    const std::shared_ptr<platform::Label>& promoCodeActionLabel() const { return m_promoCodeActionLabel; }
    double naturalHeight() const;

    // platform::View
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<RQButton> m_socialMediaButton;
    std::shared_ptr<RQButton> m_textInviteButton;
    std::shared_ptr<RQButton> m_emailInviteButton;
    std::shared_ptr<platform::Label> m_promoCodeLabel;
    std::shared_ptr<platform::Label> m_promoCodeActionLabel;
};

class RQShareScreenView final : public platform::View {
public:
    static constexpr double kTopMargin = 35;
    static constexpr double kBottomMargin = 25;
    static constexpr double kSpreadTopMargin = 70;
    static constexpr double kSpreadBottomMargin = 50;
    // The gap between the halves beyond which they spread apart.
    static constexpr double kSpreadGap = 93;

    static std::string identifier() { return "RQShareScreenView"; }
    static std::shared_ptr<RQShareScreenView> create(const platform::Rect& frame);

    void setDelegate(std::weak_ptr<RQShareScreenViewDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<RQShareViewTopContainer>& topContainer() const { return m_topContainer; }
    const std::shared_ptr<RQShareViewBottomContainer>& bottomContainer() const { return m_bottomContainer; }
    bool hasAdjustedLayout() const { return m_hasAdjustedLayout; }

    // platform::View
    platform::Size intrinsicContentSize() const override { return { platform::kNoIntrinsicMetric, platform::kNoIntrinsicMetric }; }
    void layoutSubviews() override;

private:
    void build();
    void placeContainers();
    template <class Call> void tellDelegate(Call);

    std::weak_ptr<RQShareScreenViewDelegate> m_delegate;
    std::shared_ptr<RQShareViewTopContainer> m_topContainer;
    std::shared_ptr<RQShareViewBottomContainer> m_bottomContainer;
    double m_topMargin { kTopMargin };
    double m_bottomMargin { kBottomMargin };
    // Set when the halves overlapped: the top half is capped for good.
    std::optional<double> m_topMaximumHeight;
    bool m_hasAdjustedLayout { false };
};

} // namespace rider
