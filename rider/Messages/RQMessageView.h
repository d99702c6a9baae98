#pragma once

// One in-app message on a card 280 points wide: the header page on top, the other modules
// stacked up from the card's bottom edge, modules of several pages side by side in a paging strip
// with page dots, optional open/close glyphs and a drop shadow. The pages are the web views the
// page loader measured (RQMessageModulePages). Their "native://" links are the message's actions
// (close, confirm, set a pickup and destination, share, page, open the in-app browser, invite to
// split the fare, sign a petition, add a payment method, log analytics); any other link does
// nothing, so a message page never navigates. The host decides when the card shows:
//
//   auto card = RQMessageView::create(frame, message);
//   card->setDelegate(host);                       // RQMessagesViewDelegate, held weakly
//   card->setPresentingViewController(screen);     // presents the browser and the modals
//   card->createView();
//
// Main thread only.

#include "platform/graphics/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"
#include "rider/Messages/RQMessageLinks.h"
#include "rider/UI/RQModalViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class PanGestureRecognizer;
class ViewController;
} // namespace platform

namespace rider {

class RQButton;
class RQMessage;
class RQMessagesViewDelegate;
class RQPageControlView;

class RQMessageView : public platform::View,
                      public platform::WebViewDelegate,
                      public platform::ScrollViewDelegate,
                      public platform::GestureRecognizerDelegate,
                      public RQModalViewControllerDelegate {
public:
    static std::shared_ptr<RQMessageView> create(const platform::Rect& frame, const std::shared_ptr<RQMessage>& message);
    RQMessageView(const platform::Rect& frame, const std::shared_ptr<RQMessage>& message);
    ~RQMessageView() override;

    std::shared_ptr<RQMessagesViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQMessagesViewDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<platform::ViewController> presentingViewController() const { return m_presenting.lock(); }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> screen) { m_presenting = std::move(screen); }

    // The message given (its modules and their web views are shared with the model).
    const std::shared_ptr<RQMessage>& message() const { return m_message; }
    // 0 when the message names no product.
    std::uint64_t vehicleViewID() const { return m_vehicleViewID; }
    const std::shared_ptr<platform::Layer>& shadowLayer() const { return m_shadowLayer; }
    // The header page's web view, once shown.
    const std::shared_ptr<platform::View>& headerView() const { return m_headerView; }
    bool hideHeader() const { return m_hideHeader; }
    void setHideHeader(bool hide) { m_hideHeader = hide; }
    bool hideHeaderButton() const { return m_hideHeaderButton; }
    void setHideHeaderButton(bool);
    // The full-size header button (hidden unless the host shows it) and the header's glyph.
    const std::shared_ptr<RQButton>& headerButton() const { return m_headerButton; }
    const std::shared_ptr<platform::View>& headerNativeOpenCloseView() const { return m_headerNativeOpenCloseView; }
    // 0 no touch, 1 a touch reached a pan recogniser, 2 that touch became a pan.
    int currentGesture() const { return m_currentGesture; }

    // Builds the card; once, after the delegate, the presenting screen and hideHeader are set.
    void createView();
    // Turns the header's plus a further 45 degrees (to a cross, or back) and names the header
    // button "close" or "open_message".
    void changeHeaderNativeOpenCloseViewToClose();
    void changeHeaderNativeOpenCloseViewToOpen();

    // The paging strips of the modules of several pages, by module index, and their page dots.
    std::shared_ptr<platform::ScrollView> pagingViewForModule(std::size_t module) const;
    std::shared_ptr<RQPageControlView> pageControlForModule(std::size_t module) const;

    // WebViewDelegate: a touched link runs its native actions and never loads.
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    // ScrollViewDelegate: the page dots follow a paging strip.
    void scrollViewDidScroll(platform::ScrollView&) override;
    // GestureRecognizerDelegate
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override
    {
        return true;
    }
    // RQModalViewControllerDelegate: the screens the actions opened close.
    void didCancelModalViewController(RQModalViewController&) override;
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void layOutHeader(platform::View& container);
    void layOutModules(platform::View& body, double bottom);
    void addOpenCloseGlyph(platform::View& container, double x, double y, const platform::Color& color, bool cross,
        bool header);
    void addCloseButton(platform::View& container);
    // Turns the header's glyph 45 degrees on and names the header button with that key.
    void turnHeaderGlyph(const char* buttonLabel);
    std::shared_ptr<platform::PanGestureRecognizer> makePan();
    void panned(platform::GestureRecognizer&);
    void pageControlTapped(platform::GestureRecognizer&);
    void showPage(platform::ScrollView&, std::size_t page);
    void runAction(platform::WebView&, const RQMessageNativeAction&);
    void movePages(platform::WebView&, const RQMessageNativeAction&, bool forward);
    void present(std::shared_ptr<platform::ViewController>);
    void closeTapped();
    bool carriesPan(const platform::View&) const;

    std::weak_ptr<RQMessagesViewDelegate> m_delegate;
    std::weak_ptr<platform::ViewController> m_presenting;
    std::shared_ptr<RQMessage> m_message;
    std::uint64_t m_vehicleViewID { 0 };
    std::shared_ptr<platform::Layer> m_shadowLayer;
    std::shared_ptr<platform::View> m_headerView;
    std::shared_ptr<RQButton> m_headerButton;
    std::shared_ptr<platform::View> m_nonheaderContainerView;
    std::shared_ptr<platform::View> m_headerNativeOpenCloseView;
    double m_headerGlyphAngle { 0 };
    bool m_hideHeader { false };
    bool m_hideHeaderButton { true };
    int m_currentGesture { 0 };
    platform::Color m_pageControlIndicatorColor { platform::Color::black() };
    double m_pageControlIndicatorNonselectedAlpha { 0.2 };
    std::map<std::size_t, std::shared_ptr<platform::ScrollView>> m_pagingViews;
    std::map<const platform::ScrollView*, std::shared_ptr<RQPageControlView>> m_pageControlDictionary;
    std::vector<std::shared_ptr<platform::PanGestureRecognizer>> m_pans;
};

} // namespace rider
