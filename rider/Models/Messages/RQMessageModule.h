#pragma once

// One module of an in-app message: its pages (one HTML document each, in page order) and the
// switches of the message view that shows them. The first module of a message is its header.
// Each page keeps the web view it was loaded and measured in (made by the message views' page
// loader), for the message view that later shows it. Main thread only.

#include "platform/graphics/Color.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class View;
}

namespace rider {

class RQMessageModule final : public platform::ModelBase<RQMessageModule, RQModel> {
public:
    RQMessageModule();
    ~RQMessageModule() override;

    static const platform::ModelClass& staticModelClass();

    // Parses one module object of the messages JSON (missing, null or mistyped values take their
    // defaults); height 0.
    static std::shared_ptr<RQMessageModule> initWithModuleDictionary(const platform::Json& module);

    // None when the module has no "content" list; texts only.
    const std::optional<std::vector<std::string>>& content() const { return m_content; }
    void setContent(std::optional<std::vector<std::string>>);
    bool showNativeOpenCloseButton() const { return m_showNativeOpenCloseButton; }
    void setShowNativeOpenCloseButton(bool);
    // Points.
    double nativeOpenCloseButtonTopMargin() const { return m_nativeOpenCloseButtonTopMargin; }
    void setNativeOpenCloseButtonTopMargin(double);
    double nativeOpenCloseButtonRightMargin() const { return m_nativeOpenCloseButtonRightMargin; }
    void setNativeOpenCloseButtonRightMargin(double);
    bool showPageControlIndicator() const { return m_showPageControlIndicator; }
    void setShowPageControlIndicator(bool);
    const platform::Color& pageControlIndicatorCurrentPageTintColor() const
    {
        return m_pageControlIndicatorCurrentPageTintColor;
    }
    void setPageControlIndicatorCurrentPageTintColor(platform::Color);
    const platform::Color& nativeOpenCloseButtonColor() const { return m_nativeOpenCloseButtonColor; }
    void setNativeOpenCloseButtonColor(platform::Color);
    double pageControlIndicatorTintColorAlpha() const { return m_pageControlIndicatorTintColorAlpha; }
    void setPageControlIndicatorTintColorAlpha(double);
    bool disableSwipeGesture() const { return m_disableSwipeGesture; }
    void setDisableSwipeGesture(bool);
    // The measured height of the module's pages, in points; 0 until measured.
    std::uint64_t height() const { return m_height; }
    void setHeight(std::uint64_t);

    // The web view of that page, none before it was made; it lives as long as the module.
    std::shared_ptr<platform::View> webviewForPage(std::size_t page) const;
    void setWebviewForPage(std::size_t page, std::shared_ptr<platform::View>);
    const std::map<std::size_t, std::shared_ptr<platform::View>>& webViewDictionary() const { return m_webViews; }

private:
    std::optional<std::vector<std::string>> m_content;
    bool m_showNativeOpenCloseButton { false };
    double m_nativeOpenCloseButtonTopMargin { 0 };
    double m_nativeOpenCloseButtonRightMargin { 0 };
    bool m_showPageControlIndicator { false };
    platform::Color m_pageControlIndicatorCurrentPageTintColor { platform::Color::black() };
    platform::Color m_nativeOpenCloseButtonColor;
    double m_pageControlIndicatorTintColorAlpha { 0.2 };
    bool m_disableSwipeGesture { false };
    std::uint64_t m_height { 0 };
    std::map<std::size_t, std::shared_ptr<platform::View>> m_webViews;
};

} // namespace rider
