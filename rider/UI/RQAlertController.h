#pragma once

// The kit's alert: one box over a dimmed backdrop that covers the key window, with a content view
// on top (a title and a message, or the caller's view) and one button per action below it. Two
// centred looks (0: 290 points wide; 1: the screen less 15 points a side, the content filling the
// box) and two sheets that rise from the bottom edge (2: white; 3: light grey with card buttons).
// show() puts the alert on the key window; the class keeps every shown alert alive until it has
// left the screen, so callers need not hold it. Main thread only.
//
//   auto alert = rider::RQAlertController::alertControllerWithTitle("Delete card", "Sure?", 0);
//   alert->addAction(rider::RQAlertAction::actionWithTitle("Delete", 0, [](rider::RQAlertAction&) {
//       deleteCard();
//       return true;   // closes the alert; false keeps it open
//   }));
//   alert->addAction(rider::RQAlertAction::actionWithTitle("Cancel", 3, nullptr));
//   alert->show();

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Label;
class LayoutConstraint;
} // namespace platform

namespace rider {

// One button of an alert. The style orders the buttons and colours them: 0 destructive (red),
// 1 ordinary, 2 emphasised (blue), 3 cancelling.
class RQAlertAction final : public platform::Object {
public:
    // Runs on a tap; true closes the alert, false leaves it open.
    using Handler = std::function<bool(RQAlertAction&)>;
    // Runs once the alert has left the screen after closing through this action.
    using DismissBlock = std::function<void(RQAlertAction&)>;

    static std::shared_ptr<RQAlertAction> actionWithTitle(
        std::string title, std::uint32_t style, Handler handler, DismissBlock dismissed);
    static std::shared_ptr<RQAlertAction> actionWithTitle(std::string title, std::uint32_t style, Handler handler);

    RQAlertAction() = default;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::uint32_t style() const { return m_style; }
    void setStyle(std::uint32_t style) { m_style = style; }
    bool isEnabled() const { return m_enabled; }
    // Observable: a shown button follows the change at once.
    void setEnabled(bool enabled);
    const std::optional<std::string>& analyticsTapEventName() const { return m_analyticsTapEventName; }
    void setAnalyticsTapEventName(std::optional<std::string> name) { m_analyticsTapEventName = std::move(name); }
    const Handler& handler() const { return m_handler; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const DismissBlock& dismissBlock() const { return m_dismissBlock; }
    void setDismissBlock(DismissBlock block) { m_dismissBlock = std::move(block); }

    // Hears every change of `enabled` until the token goes.
    [[nodiscard]] platform::ObserverToken observeEnabled(std::function<void(RQAlertAction&)>);

private:
    std::string m_title;
    std::uint32_t m_style { 0 };
    bool m_enabled { true };
    std::optional<std::string> m_analyticsTapEventName;
    Handler m_handler;
    DismissBlock m_dismissBlock;
};

// Lays the buttons out: one full-width row each, or two halves side by side when a flat alert has
// exactly two. Flat alerts draw one-pixel separator lines as decoration views; sheets of style 3
// inset each row into a card.
class RQAlertControllerCollectionViewFlowLayout final : public platform::CollectionViewFlowLayout {
public:
    static constexpr const char* kSeparatorDecorationKind = "SeparatorDecoration";

    explicit RQAlertControllerCollectionViewFlowLayout(std::uint32_t style);

    std::uint32_t style() const { return m_style; }
    void setStyle(std::uint32_t style) { m_style = style; }
    float rowHeight() const { return m_rowHeight; }
    void setRowHeight(float height) { m_rowHeight = height; }

    // The height the buttons need for `itemCount` actions.
    double contentHeightForItemCount(int itemCount) const;

    // CollectionViewFlowLayout
    platform::Size collectionViewContentSize() override;
    void prepareLayout() override;
    AttributesList layoutAttributesForElementsInRect(const platform::Rect&) override;
    std::shared_ptr<platform::CollectionViewLayoutAttributes> layoutAttributesForItem(
        const platform::IndexPath&) override;
    std::shared_ptr<platform::CollectionViewLayoutAttributes> layoutAttributesForDecorationView(
        const std::string& kind, const platform::IndexPath&) override;

private:
    bool shouldDisplaySideBySide(int itemCount) const;
    bool shouldDisplaySideBySide() const;
    int itemCount() const;
    // Moves an item's base frame clear of its separator, or into its card.
    void adjustItem(platform::CollectionViewLayoutAttributes&) const;

    std::uint32_t m_style;
    float m_rowHeight;
};

// The one-pixel line between buttons.
class RQAlertControllerSeparatorView final : public platform::CollectionReusableView {
public:
    RQAlertControllerSeparatorView();
    explicit RQAlertControllerSeparatorView(const platform::Rect& frame);
};

// One button: the action's title, upper-cased, coloured by the action's style and enabled flag.
class RQAlertControllerCollectionViewCell final : public platform::CollectionViewCell {
public:
    explicit RQAlertControllerCollectionViewCell(const platform::Rect& frame);
    ~RQAlertControllerCollectionViewCell() override;

    std::uint32_t style() const { return m_style; }
    // The controller's style: sets the cell's look; values above 3 change nothing.
    void setStyle(std::uint32_t style);
    void populateWithAlertAction(const std::shared_ptr<RQAlertAction>&);
    const std::shared_ptr<RQAlertAction>& alertAction() const { return m_alertAction; }
    const std::shared_ptr<platform::Label>& label();

private:
    void installLabelIfNeeded();
    void updateAppearanceWithAlertAction(const RQAlertAction&);

    std::shared_ptr<platform::Label> m_label;
    bool m_labelInstalled { false };
    std::shared_ptr<RQAlertAction> m_alertAction;
    platform::ObserverToken m_enabledObservation;
    std::uint32_t m_style { 0 };
};

class RQAlertController final : public platform::ViewController,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellReuseIdentifier = "AlertCell";
    static constexpr std::uint32_t kMaximumStyle = 3;
    static constexpr platform::Duration kAnimationDuration = std::chrono::milliseconds(200);

    // A title (shown upper-cased) over a message. Throws std::invalid_argument for a style above 3.
    static std::shared_ptr<RQAlertController> alertControllerWithTitle(
        const std::string& title, const std::string& message, std::uint32_t preferredStyle);
    // Wraps the caller's content view. Throws std::invalid_argument for a style above 3.
    static std::shared_ptr<RQAlertController> alertControllerWithView(
        std::shared_ptr<platform::View> view, std::uint32_t preferredStyle);

    // Use the factories above.
    explicit RQAlertController(std::uint32_t preferredStyle);
    ~RQAlertController() override;

    std::uint32_t preferredStyle() const { return m_style; }
    // Sorted by style (stable: equal styles keep the order they were added in).
    const std::vector<std::shared_ptr<RQAlertAction>>& actions() const { return m_alertActions; }
    void addAction(std::shared_ptr<RQAlertAction>);
    // Puts the alert on the key window, above any alert already there. An alert without actions
    // gets a single "ok" one first. Nothing happens without a key window or when already shown.
    void show();
    // Closes the alert without an action: no dismiss block, no analytics.
    void dismiss();

    const std::optional<std::string>& analyticsImpressionEventName() const { return m_analyticsImpressionEventName; }
    void setAnalyticsImpressionEventName(std::optional<std::string> name)
    {
        m_analyticsImpressionEventName = std::move(name);
    }

    // The alerts on screen or on their way off it.
    static std::set<std::shared_ptr<RQAlertController>>& activeAlertControllers();

    // The box and the buttons, for layouts and tests.
    const std::shared_ptr<platform::View>& alertView() const { return m_alertView; }
    const std::shared_ptr<platform::CollectionView>& collectionView() const { return m_collectionView; }
    // From the first tap that closes it (or dismiss()) on, the alert takes no more taps.
    bool isDismissing() const { return m_dismissing; }

    // ViewController
    void viewDidLoad() override;

    // CollectionViewDataSource
    int numberOfItemsInSection(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(
        platform::CollectionView&, const platform::IndexPath&) override;
    // CollectionViewDelegate
    bool shouldHighlightItem(platform::CollectionView&, const platform::IndexPath&) override;
    bool shouldSelectItem(platform::CollectionView&, const platform::IndexPath&) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath&) override;

private:
    void initWithView(std::shared_ptr<platform::View> contentView);
    void dismissWithAction(std::shared_ptr<RQAlertAction>);
    void removeWithAction(const std::shared_ptr<RQAlertAction>&);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    // Sheets rest on the bottom edge or wait just below it; centred boxes are full size or
    // slightly small.
    void placeBox(bool onScreen);
    void animateBox(bool onScreen, platform::Animation::Completion);
    // Replaces the box's placement constraints.
    void remakeBoxConstraints(std::vector<std::shared_ptr<platform::LayoutConstraint>>);
    // The sheet just below the bottom edge, or resting on it.
    std::vector<std::shared_ptr<platform::LayoutConstraint>> sheetConstraints(bool onScreen) const;
    bool isSheet() const { return m_style >= 2; }

    std::uint32_t m_style;
    std::vector<std::shared_ptr<RQAlertAction>> m_alertActions;
    std::shared_ptr<platform::View> m_alertView;
    std::shared_ptr<platform::CollectionView> m_collectionView;
    std::shared_ptr<platform::LayoutConstraint> m_collectionViewHeight;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_boxConstraints;
    std::shared_ptr<platform::LayoutConstraint> m_boxCenterY;
    std::weak_ptr<platform::Responder> m_previousFirstResponder;
    std::optional<std::string> m_analyticsImpressionEventName;
    bool m_shown { false };
    bool m_dismissing { false };
    platform::ObserverToken m_keyboardWillShowObservation;
    platform::ObserverToken m_keyboardWillHideObservation;
};

} // namespace rider
