#pragma once

// The messages drawer: behind the request screen, when the rider opens the messages menu, a dark
// cloth list of every message the service marked for the drawer, each shown by its header. A tap
// on a header lifts the message to the middle of the screen over a dimmed background while the
// list sinks back (or opens the message's page in the in-app browser); a tap beside it, its close
// control or a swipe sends it back. The drawer remembers, for the signed-in rider, which messages
// were seen in it ("seen-messages-in-messages-drawer") and which were opened ("opened-messages").
//
//   auto drawer = RQMessagesDrawerViewController::create();
//   drawer->setRequestViewController(requestScreen);   // the panel does this before showing it
//
// Main thread only.

#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQPanelNavigation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DelayedBlock;
class Label;
class ScrollView;
class View;
} // namespace platform

namespace rider {

class RQButton;
class RQMessage;
class RQMessagePopOverBackgroundButton;
class RQMessageView;
class RQRequestViewController;
class RQSpinnerView;
class RQViewController;

class RQMessagesDrawerViewController final : public platform::ViewController,
                                             public RQMessagesViewDelegate,
                                             public RQModalViewControllerDelegate,
                                             public RQPanelNavigationDelegate {
public:
    // A swipe shorter and slower than these snaps back.
    static constexpr double kSwipeDistance = 75;
    static constexpr double kSwipeSpeed = 800;
    // Faster swipes are timed as if they were this fast.
    static constexpr double kSwipeSpeedCap = 2000;
    // Past this, the list shows the messages whose pages have loaded rather than spin on: a page
    // that never finishes must not keep the rider from the others.
    static constexpr platform::Duration kLoadingTimeLimit = std::chrono::seconds(25);
    // The accessibility identifier of an entry's header: this prefix and the message's id.
    static constexpr const char* kDrawerMessageIdentifierPrefix = "drawer message ";

    static std::shared_ptr<RQMessagesDrawerViewController> create();
    RQMessagesDrawerViewController();
    ~RQMessagesDrawerViewController() override;

    // The request screen the panel hands over, which the drawer's messages set locations on.
    std::shared_ptr<RQViewController> requestViewController() const { return m_requestViewController.lock(); }
    void setRequestViewController(const std::shared_ptr<RQViewController>& screen) { m_requestViewController = screen; }

    // The heights of a message in the drawer: collapsed to its header, open, and open without
    // its header (whole points).
    static std::uint64_t collapsedHeight(const RQMessage&);
    static std::uint64_t openHeight(const RQMessage&);
    static std::uint64_t headerlessHeight(const RQMessage&);

    // Pushes the list back (10 points in from every side) and brings it forward again.
    void sinkView(bool animated);
    void unsinkView(bool animated, std::function<void()> completion = {});

    // What the drawer shows, for its host and tests.
    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::View>& floatingView() const { return m_floatingView; }
    const std::shared_ptr<RQMessagePopOverBackgroundButton>& backgroundButton() const { return m_backgroundButton; }
    const std::shared_ptr<RQSpinnerView>& spinnerView() const { return m_spinnerView; }
    const std::shared_ptr<RQButton>& topCloseButton() const { return m_topCloseButton; }
    const std::shared_ptr<RQButton>& bottomCloseButton() const { return m_bottomCloseButton; }
    // The id of the open message; none while nothing is open.
    const std::optional<std::string>& floatingMessageViewID() const { return m_floatingMessageViewID; }
    const std::shared_ptr<RQMessageView>& floatingMessageWithoutHeader() const { return m_floatingMessageWithoutHeader; }
    // The list's view of each message, by id.
    const std::map<std::string, std::shared_ptr<RQMessageView>>& messageViewDictionary() const { return m_messageViewDictionary; }
    // The ids laid out above the drawer's bottom edge at the last layout.
    const std::vector<std::string>& visibleMessageIDs() const { return m_visibleMessageIDs; }

    // platform::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // RQMessagesViewDelegate
    void headerButtonTouchDownForMessageView(platform::View&) override;
    void headerButtonTouchDragOutsideForMessageView(platform::View&) override;
    void headerButtonTouchDragInsideForMessageView(platform::View&) override;
    void headerButtonTouchUpInsideForMessageView(platform::View&, std::size_t touchCount) override;
    void closeURLForMessageView(platform::View&) override;
    void closeButtonForMessageView(platform::View&) override;
    void setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname,
        double pickupLatitude, double pickupLongitude, const std::optional<std::string>& dropoffNickname,
        double dropoffLatitude, double dropoffLongitude, std::int64_t vehicleViewID) override;
    void messageViewPanDidBegin(platform::View&) override;
    void messageViewPanDidMove(platform::View&, double yTranslation) override;
    void messageViewPanDidEnd(platform::View&, double yTranslation, double yVelocity) override;
    void messageViewPanDidCancel(platform::View&) override;

    // RQModalViewControllerDelegate: the in-app browser closed.
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void loadMessagesWithAnimation(bool animated);
    void messagePropertiesChanged();
    void loadingTimedOut();
    void showLoadedList();
    void topCloseButtonTouchUpInside();
    void bottomCloseButtonTouchUpInside();
    void backgroundButtonWasTapped();
    // Closes the open message; false when none was open.
    bool dismissView();
    void openMessage(RQMessageView&);
    // Pans move only the open message (or its header-less copy), never the list's entries.
    bool isOpenMessageView(const platform::View&) const;
    void dismissBySwipe(platform::View& panned, double yTranslation, double speed);
    // Puts a lifted message view back into the list where it was.
    void returnToList(RQMessageView&);
    void setScrollViewTakesTouches(bool);
    std::shared_ptr<RQPanelNavigation> panel() const;
    std::shared_ptr<RQMessageView> listViewOf(const std::string& messageId) const;
    std::shared_ptr<RQMessageView> makeMessageView(const platform::Rect& frame, const std::shared_ptr<RQMessage>&);
    void animateScale(platform::View&, double scale, double duration);

    std::shared_ptr<RQRequestViewController> requestScreen() const;

    std::weak_ptr<RQViewController> m_requestViewController;
    std::shared_ptr<platform::View> m_floatingView;
    double m_floatingMessageContentOffset { 0 };
    std::optional<std::string> m_floatingMessageViewID;
    std::shared_ptr<RQMessageView> m_floatingMessageWithoutHeader;
    std::shared_ptr<RQMessagePopOverBackgroundButton> m_backgroundButton;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<RQSpinnerView> m_spinnerView;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<RQButton> m_topCloseButton;
    std::shared_ptr<RQButton> m_bottomCloseButton;
    std::map<std::string, std::shared_ptr<RQMessageView>> m_messageViewDictionary;
    std::vector<std::string> m_visibleMessageIDs;
    platform::AffineTransform m_messageViewPreDragTransform;
    std::optional<platform::ObserverToken> m_messagesObserver;
    std::shared_ptr<platform::DelayedBlock> m_loadingTimeout;
    bool m_listLaidOut { false };
    bool m_showsOnlyLoadedMessages { false };
};

} // namespace rider
