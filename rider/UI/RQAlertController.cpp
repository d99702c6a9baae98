/*
 * Builds modal alerts with action buttons and runs them from creation to removal. A factory makes
 * the controller and lays out its box; addAction() keeps the actions sorted, and the flow layout
 * and the cells turn them into rows, halves or cards. show() adds the view to the key window and
 * animates the box in. A tap runs the action's handler, then dismissWithAction() animates the box
 * out and removeWithAction() runs the dismiss block and clears the callbacks. The shown and
 * dismissing flags let an alert take this path only once.
 */
#include "rider/UI/RQAlertController.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ResponderAdditions.h"


#include <algorithm>
#include <stdexcept>

namespace rider {

using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;
using Constraints = std::vector<std::shared_ptr<LayoutConstraint>>;

namespace {

// Posted by setEnabled() and awaited by observeEnabled(), with the action itself as sender, so a
// listener hears only its own action.
constexpr const char* kAlertActionEnabledDidChange = "RQAlertActionEnabledDidChange";

void checkStyle(std::uint32_t style)
{
    // The style is unsigned, so one upper bound is enough: a negative number passed by mistake
    // arrives as a huge value and is refused too.
    if (style > RQAlertController::kMaximumStyle)
        throw std::invalid_argument("RQAlertController: preferred style " + std::to_string(style)
            + " is not one of 0 to " + std::to_string(RQAlertController::kMaximumStyle));
}

// The backdrop's fade and the box's movement share this curve and the same duration, so they start
// and end together.
platform::AnimationOptions easeOut()
{
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    return options;
}

void recordTapEvent(const std::string& name)
{
    // Alerts record their events as taps, the impression included.
    if (const auto& registerEvent = RQAnalyticsRiderSeam::shared().registerEvent)
        registerEvent(RQAnalyticsEventType::Tap, name);
}

} // namespace

// MARK: - RQAlertAction

std::shared_ptr<RQAlertAction> RQAlertAction::actionWithTitle(
    std::string title, std::uint32_t style, Handler handler, DismissBlock dismissed)
{
    auto action = std::make_shared<RQAlertAction>();
    action->m_title = std::move(title);
    action->m_style = style;
    action->m_handler = std::move(handler);
    action->m_dismissBlock = std::move(dismissed);
    return action;
}

std::shared_ptr<RQAlertAction> RQAlertAction::actionWithTitle(std::string title, std::uint32_t style, Handler handler)
{
    return actionWithTitle(std::move(title), style, std::move(handler), nullptr);
}

void RQAlertAction::setEnabled(bool enabled)
{
    // Setting the same value again posts nothing, so observers hear real changes only.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Posted after the flag is stored, so an observer that reads isEnabled() sees the new value.
    // shared_from_this() needs the action to be owned by a shared_ptr, as the factories above make
    // it.
    platform::NotificationCenter::defaultCenter().post(kAlertActionEnabledDidChange, shared_from_this());
}

platform::ObserverToken RQAlertAction::observeEnabled(std::function<void(RQAlertAction&)> observer)
{
    return platform::NotificationCenter::defaultCenter().addObserver(kAlertActionEnabledDidChange,
        shared_from_this(), [observer = std::move(observer)](const platform::Notification& n) {
            if (auto action = std::dynamic_pointer_cast<RQAlertAction>(n.sender()))
                observer(*action);
        });
}

// MARK: - Layout

RQAlertControllerCollectionViewFlowLayout::RQAlertControllerCollectionViewFlowLayout(std::uint32_t style)
    : m_style(style)
    , m_rowHeight(style == 3 ? 60 : 45)
{
    // With no spacing the rows touch, which contentHeightForItemCount() relies on when it
    // multiplies the row height by the count.
    setMinimumInteritemSpacing(0);
    setMinimumLineSpacing(0);
    // The separator class and the row height follow the style given here; a later setStyle()
    // touches neither.
    if (style <= 2)
        registerDecorationViewClass<RQAlertControllerSeparatorView>(kSeparatorDecorationKind);
}

bool RQAlertControllerCollectionViewFlowLayout::shouldDisplaySideBySide(int count) const
{
    // Only flat alerts with exactly two actions share a row; one or three get full-width rows, and
    // cards of style 3 are stacked whatever their number.
    return m_style <= 2 && count == 2;
}

bool RQAlertControllerCollectionViewFlowLayout::shouldDisplaySideBySide() const
{
    return shouldDisplaySideBySide(itemCount());
}

int RQAlertControllerCollectionViewFlowLayout::itemCount() const
{
    auto view = collectionView();
    // Zero until the layout is attached to a collection view that has a section.
    return view && view->numberOfSections() > 0 ? view->numberOfItemsInSection(0) : 0;
}

double RQAlertControllerCollectionViewFlowLayout::contentHeightForItemCount(int count) const
{
    // Two flat buttons need 45, three need 135. Three cards need 3 * 60 + 5 = 185.
    double height = shouldDisplaySideBySide(count) ? m_rowHeight : count * static_cast<double>(m_rowHeight);
    // Each card already stands 5 clear of its row's edges; the extra 5 makes the space under the
    // last card 10, the same as between two cards.
    return height + (m_style == 3 ? 5 : 0);
}

platform::Size RQAlertControllerCollectionViewFlowLayout::collectionViewContentSize()
{
    // The width comes from the base layout; the height comes from the item count alone, so it is
    // right even before the view has any size.
    return { CollectionViewFlowLayout::collectionViewContentSize().width, contentHeightForItemCount(itemCount()) };
}

void RQAlertControllerCollectionViewFlowLayout::prepareLayout()
{
    auto view = collectionView();
    double width = view ? view->bounds().width() : 0;
    // Set before the base class prepares, because it places the items by this size. In a box 290
    // wide, two flat buttons get 145 each.
    setItemSize({ shouldDisplaySideBySide() ? width * 0.5 : width, m_rowHeight });
    CollectionViewFlowLayout::prepareLayout();
}

void RQAlertControllerCollectionViewFlowLayout::adjustItem(platform::CollectionViewLayoutAttributes& item) const
{
    // Works on the frame from the base layout and must run once per attributes object: a second
    // pass would inset or shift the frame again.
    Rect frame = item.frame();
    if (m_style == 3) {
        // A row of 60 becomes a card 50 high with 10 free on its left and right.
        frame = frame.insetBy(10, 5);
    } else if (m_style <= 2) {
        double hairline = platform::Screen::main().hairlineWidth();
        // The right half makes room on two sides: at its left for the vertical line, at its top
        // for the horizontal one.
        if (shouldDisplaySideBySide() && item.indexPath().item == 1) {
            frame.origin.x += hairline;
            frame.origin.y += hairline;
            frame.size.height -= hairline;
        } else {
            // With a hairline of 0.5, a row at y 45 and 45 high becomes y 45.5 and 44.5 high, so
            // its bottom edge stays where it was.
            frame.origin.y += hairline;
            frame.size.height -= hairline;
        }
    }
    item.setFrame(frame);
}

platform::CollectionViewLayout::AttributesList RQAlertControllerCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect)
{
    AttributesList result;
    for (const auto& attributes : CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect)) {
        if (attributes->representedElementCategory() == platform::CollectionElementCategory::Cell) {
            if (m_style <= 2) {
                // Separators are not part of the base layout's result, so one is added here for
                // each cell in the rectangle.
                if (auto separator = layoutAttributesForDecorationView(kSeparatorDecorationKind, attributes->indexPath()))
                    result.push_back(separator);
            }
            adjustItem(*attributes);
        }
        result.push_back(attributes);
    }
    return result;
}

std::shared_ptr<platform::CollectionViewLayoutAttributes> RQAlertControllerCollectionViewFlowLayout::layoutAttributesForItem(
    const platform::IndexPath& path)
{
    // Makes the same adjustment as the rectangle query above, so that both report one frame for
    // the same item.
    auto attributes = CollectionViewFlowLayout::layoutAttributesForItem(path);
    if (attributes)
        adjustItem(*attributes);
    return attributes;
}

std::shared_ptr<platform::CollectionViewLayoutAttributes> RQAlertControllerCollectionViewFlowLayout::
    layoutAttributesForDecorationView(const std::string& kind, const platform::IndexPath& path)
{
    if (kind != kSeparatorDecorationKind || m_style > 2)
        return nullptr;
    // The qualified call goes past this class's override and gets the unadjusted frame. The line
    // takes exactly the strip that adjustItem() clears from the cell.
    auto item = CollectionViewFlowLayout::layoutAttributesForItem(path);
    if (!item)
        return nullptr;
    double hairline = platform::Screen::main().hairlineWidth();
    const Rect& frame = item->frame();
    auto separator = platform::CollectionViewLayoutAttributes::forDecorationView(kind, path);
    // Side by side, item 1 supplies the upright line between the halves. In a box 290 wide it
    // stands at x 145, over the full height of the row.
    if (shouldDisplaySideBySide() && path.item == 1) {
        separator->setFrame({ frame.x(), frame.y(), hairline, frame.height() });
    } else {
        auto view = collectionView();
        // Spans the whole view and not just the item, so that side by side the line of item 0 also
        // covers the top of item 1.
        separator->setFrame({ 0, frame.y(), view ? view->bounds().width() : frame.width(), hairline });
    }
    return separator;
}

RQAlertControllerSeparatorView::RQAlertControllerSeparatorView()
    : RQAlertControllerSeparatorView(Rect {})
{
}

RQAlertControllerSeparatorView::RQAlertControllerSeparatorView(const Rect& frame)
    : CollectionReusableView(frame)
{
    setBackgroundColor(RQColor::tavoGrey80());
}

// MARK: - Cell

RQAlertControllerCollectionViewCell::RQAlertControllerCollectionViewCell(const Rect& frame)
    : CollectionViewCell(frame)
    , m_label(std::make_shared<platform::Label>())
{
    // setStyle() colours this view without checking for null, so it has to exist from the start.
    setSelectedBackgroundView(View::create());
    m_label->setBackgroundColor(Color::clear());
    m_label->setTextAlignment(platform::TextAlignment::Center);
}

RQAlertControllerCollectionViewCell::~RQAlertControllerCollectionViewCell() = default;

const std::shared_ptr<platform::Label>& RQAlertControllerCollectionViewCell::label()
{
    // The label is attached on first use and not in the constructor, where no shared_ptr owns the
    // cell yet.
    installLabelIfNeeded();
    return m_label;
}

void RQAlertControllerCollectionViewCell::installLabelIfNeeded()
{
    // The content view takes subviews only once the cell is owned.
    if (m_labelInstalled)
        return;
    m_labelInstalled = true;
    const auto& content = contentView();
    m_label->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(m_label);
    LayoutConstraint::activate({ pin(m_label, content, LayoutAttribute::Top),
        pin(m_label, content, LayoutAttribute::Right), pin(m_label, content, LayoutAttribute::Bottom),
        pin(m_label, content, LayoutAttribute::Left) });
}

void RQAlertControllerCollectionViewCell::setStyle(std::uint32_t style)
{
    // Stored first, because updateAppearanceWithAlertAction() at the end chooses its colours by
    // it.
    m_style = style;
    installLabelIfNeeded();
    auto layer = this->layer();
    if (style == 3) {
        selectedBackgroundView()->setBackgroundColor(RQColor::tavoBlack100().withAlpha(0.2));
        layer->setCornerRadius(2);
        layer->setBorderColor(RQColor::tavoBlack100().withAlpha(0.4));
        layer->setBorderWidth(platform::Screen::main().hairlineWidth());
        layer->setShadowColor(RQColor::tavoGrey100());
        // An offset of 1 with a radius of 0 gives a sharp line under the card instead of a blur.
        layer->setShadowOffset({ 0, 1 });
        layer->setShadowOpacity(1);
        layer->setShadowRadius(0);
        m_label->setFont(RQFont::narrowNewsWithFontSize(19));
    } else if (style <= 2) {
        selectedBackgroundView()->setBackgroundColor(RQColor::tavoGrey20());
        // Takes back the card look. The border and shadow colours may stay as they are, since a
        // width of 0 and an opacity of 0 hide them.
        layer->setCornerRadius(0);
        layer->setBorderWidth(0);
        layer->setShadowOpacity(0);
        m_label->setFont(RQFont::buttonText());
    }
    // A cell that already shows an action is recoloured at once, as the colours depend on the
    // style as well.
    if (m_alertAction)
        updateAppearanceWithAlertAction(*m_alertAction);
}

void RQAlertControllerCollectionViewCell::populateWithAlertAction(const std::shared_ptr<RQAlertAction>& action)
{
    installLabelIfNeeded();
    // Cells are reused: without this, a change to the previous action would still recolour the
    // cell after it has moved on to another one.
    m_enabledObservation.reset();
    m_alertAction = action;
    if (!action)
        return;
    // The block holds the cell weakly, so observing an action does not keep the cell alive.
    m_enabledObservation = action->observeEnabled(platform::weakBlock(
        this, [](RQAlertControllerCollectionViewCell& self, RQAlertAction& changed) {
            self.updateAppearanceWithAlertAction(changed);
        }));
    // The title is read only here. Just the enabled flag is observed, so a later setTitle() shows
    // once the cell is populated again.
    m_label->setText(platform::Locale::current().uppercaseString(action->title()));
    updateAppearanceWithAlertAction(*action);
}

void RQAlertControllerCollectionViewCell::updateAppearanceWithAlertAction(const RQAlertAction& action)
{
    const bool card = m_style == 3;
    if (!action.isEnabled()) {
        m_label->setTextColor(RQColor::tavoGrey120());
        if (!card)
            setBackgroundColor(Color::clear());
        return;
    }
    // Flat buttons carry the action's colour in their text over a clear background. Cards of style
    // 0 and 2 turn this round, with white text on the colour.
    switch (action.style()) {
    case 0:
        m_label->setTextColor(card ? RQColor::whiteColor() : RQColor::redColor());
        setBackgroundColor(card ? RQColor::redColor() : Color::clear());
        break;
    case 2:
        m_label->setTextColor(card ? RQColor::whiteColor() : RQColor::tavoAccentBlue100());
        setBackgroundColor(card ? RQColor::tavoAccentBlue100() : Color::clear());
        break;
    // Takes the ordinary and cancelling styles, 1 and 3, and any higher number, since an action's
    // style is not range-checked.
    default:
        m_label->setTextColor(RQColor::tavoBlack60());
        setBackgroundColor(card ? RQColor::whiteColor() : Color::clear());
        break;
    }
}

// MARK: - Controller

namespace {
// A shared instance, so that every test starts with no alert on screen.
struct ActiveAlertControllers {
    // These shared pointers own the alerts: show() inserts one and removeWithAction() erases it,
    // so the caller may drop its own pointer meanwhile.
    std::set<std::shared_ptr<RQAlertController>> alerts;
};
} // namespace

std::set<std::shared_ptr<RQAlertController>>& RQAlertController::activeAlertControllers()
{
    return platform::SharedInstances::get<ActiveAlertControllers>()->alerts;
}

std::shared_ptr<RQAlertController> RQAlertController::alertControllerWithTitle(
    const std::string& title, const std::string& message, std::uint32_t style)
{
    // Checked before any view is built, so that a bad style leaves nothing half made.
    checkStyle(style);
    const bool sheet3 = style == 3;
    auto container = View::create();
    container->setBackgroundColor(Color::clear());

    auto titleLabel = std::make_shared<platform::Label>();
    titleLabel->setBackgroundColor(Color::clear());
    titleLabel->setTextColor(sheet3 ? RQColor::tavoBlack100() : RQColor::tavoBlack80());
    titleLabel->setFont(RQFont::h1());
    // Zero means no limit on the number of lines.
    titleLabel->setNumberOfLines(0);
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setText(platform::Locale::current().uppercaseString(title));
    titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(titleLabel);

    auto messageLabel = std::make_shared<platform::Label>();
    messageLabel->setBackgroundColor(Color::clear());
    messageLabel->setTextColor(sheet3 ? RQColor::tavoBlack40() : RQColor::tavoBlack60());
    messageLabel->setFont(sheet3 ? RQFont::news15() : RQFont::h5());
    messageLabel->setNumberOfLines(0);
    messageLabel->setTextAlignment(platform::TextAlignment::Center);
    messageLabel->setText(message);
    messageLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(messageLabel);

    // The texts wrap at the box's inner width (its margins of 20 off the box or the screen), so
    // that a long message takes more lines instead of being cut at the first.
    const double screenWidth = platform::Screen::main().size().width;
    // The plain box is 290 wide less 20 on each side, hence 250. On a screen 375 wide, style 1
    // gets 345, having no inner margin, and style 3 gets 335.
    const double textWidth = style == 1 ? screenWidth - 30 : sheet3 ? screenWidth - 40 : 250;
    titleLabel->setPreferredMaxLayoutWidth(textWidth);
    messageLabel->setPreferredMaxLayoutWidth(textWidth);

    // The gap separates two texts; when either is empty there is nothing to separate, and it would
    // only show as stray space.
    double gap = title.empty() || message.empty() ? 0 : (sheet3 ? 15 : 10);
    // The pins run from the container's top through both labels to its bottom, so the container
    // takes its height from the texts.
    LayoutConstraint::activate({
        pin(titleLabel, container, LayoutAttribute::Top),
        pin(titleLabel, container, LayoutAttribute::Left),
        pin(titleLabel, container, LayoutAttribute::Right),
        pin(messageLabel, LayoutAttribute::Top, titleLabel, LayoutAttribute::Bottom, gap),
        pin(messageLabel, titleLabel, LayoutAttribute::CenterX),
        pin(messageLabel, titleLabel, LayoutAttribute::Width),
        pin(messageLabel, container, LayoutAttribute::Bottom),
    });
    return alertControllerWithView(container, style);
}

std::shared_ptr<RQAlertController> RQAlertController::alertControllerWithView(
    std::shared_ptr<View> view, std::uint32_t style)
{
    checkStyle(style);
    auto controller = std::make_shared<RQAlertController>(style);
    // A separate step after construction, because it uses sharedAs() and weakMethod(), which need
    // the controller to be owned by a shared_ptr already.
    controller->initWithView(std::move(view));
    return controller;
}

RQAlertController::RQAlertController(std::uint32_t style)
    : m_style(style)
{
    // The constructor is public for make_shared, so it checks the style itself and does not count
    // on the factories.
    checkStyle(style);
}

RQAlertController::~RQAlertController() = default;

void RQAlertController::initWithView(std::shared_ptr<View> contentView)
{
    // Only the centred boxes make way for the keyboard. Sheets lose the centre constraint that the
    // handlers move as soon as show() places them.
    if (m_style <= 1) {
        auto& center = platform::NotificationCenter::defaultCenter();
        m_keyboardWillShowObservation = center.addObserver(
            platform::kKeyboardWillShowNotification, nullptr, platform::weakMethod(this, &RQAlertController::keyboardWillShow));
        m_keyboardWillHideObservation = center.addObserver(
            platform::kKeyboardWillHideNotification, nullptr, platform::weakMethod(this, &RQAlertController::keyboardWillHide));
    }

    auto root = view();
    m_alertView = View::create();
    m_alertView->setBackgroundColor(m_style == 3 ? RQColor::tavoGrey20() : RQColor::whiteColor());
    m_alertView->layer()->setCornerRadius(m_style <= 1 ? 4 : 0);
    // Keeps the content and the buttons' pressed backgrounds inside the rounded corners.
    m_alertView->setClipsToBounds(true);
    m_alertView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_alertView);
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_alertView->addSubview(contentView);

    auto layout = std::make_shared<RQAlertControllerCollectionViewFlowLayout>(m_style);
    m_collectionView = platform::CollectionView::create(Rect {}, layout);
    m_collectionView->setDataSource(sharedAs<RQAlertController>());
    m_collectionView->setDelegate(sharedAs<RQAlertController>());
    m_collectionView->setBackgroundColor(Color::clear());
    // A button lights up as soon as it is touched, without the wait a scroll view makes to see
    // whether the touch becomes a scroll.
    m_collectionView->setDelaysContentTouches(false);
    m_collectionView->registerCellClass<RQAlertControllerCollectionViewCell>(kCellReuseIdentifier);
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_alertView->addSubview(m_collectionView);

    // Kept in a member as well, because the keyboard handlers change its constant.
    m_boxCenterY = pin(m_alertView, root, LayoutAttribute::CenterY);
    Constraints box { pin(m_alertView, root, LayoutAttribute::CenterX), m_boxCenterY };
    if (m_style == 1) {
        box.push_back(pin(m_alertView, root, LayoutAttribute::Left, 15));
        // The constant is added to the right edge, so an inset from the right is negative.
        box.push_back(pin(m_alertView, root, LayoutAttribute::Right, -15));
    } else if (m_style == 3) {
        box.push_back(pin(m_alertView, root, LayoutAttribute::Left));
        box.push_back(pin(m_alertView, root, LayoutAttribute::Right));
    } else {
        // For sheets this first placement is provisional: show() calls placeBox(), which replaces
        // the whole set with sheetConstraints().
        box.push_back(pin(m_alertView, LayoutAttribute::Width, 290));
    }
    remakeBoxConstraints(std::move(box));

    const double m = m_style == 1 ? 0 : 20;
    // The box has no height of its own: it follows from the content's height, the margins and the
    // collection view's height, which the first addAction() supplies. In style 3 the top margin is
    // 20 + 5 = 25.
    LayoutConstraint::activate({
        pin(contentView, m_alertView, LayoutAttribute::Left, m),
        pin(contentView, m_alertView, LayoutAttribute::Right, -m),
        pin(contentView, m_alertView, LayoutAttribute::Top, m + (m_style == 3 ? 5 : 0)),
        pin(contentView, LayoutAttribute::Bottom, m_collectionView, LayoutAttribute::Top, -m),
        pin(m_collectionView, m_alertView, LayoutAttribute::CenterX),
        pin(m_collectionView, m_alertView, LayoutAttribute::Width),
        pin(m_collectionView, m_alertView, LayoutAttribute::Bottom),
    });
}

void RQAlertController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The dimming sits in the background colour, not in the view's alpha, which would make the box
    // see-through too and which show() and dismissWithAction() use for the fade.
    view()->setBackgroundColor(RQColor::tavoBlack100().withAlpha(0.8));
}

void RQAlertController::remakeBoxConstraints(Constraints constraints)
{
    // The old set goes first: a sheet's resting and waiting positions contradict each other and
    // must not be active together.
    LayoutConstraint::deactivate(m_boxConstraints);
    m_boxConstraints = std::move(constraints);
    LayoutConstraint::activate(m_boxConstraints);
}

Constraints RQAlertController::sheetConstraints(bool onScreen) const
{
    auto root = viewIfLoaded();
    // Both positions span the full width and differ only vertically. The waiting one puts the
    // box's top on the root's bottom edge, so it is out of sight whatever its height.
    return { pin(m_alertView, root, LayoutAttribute::Left), pin(m_alertView, root, LayoutAttribute::Right),
        onScreen ? pin(m_alertView, root, LayoutAttribute::Bottom)
                 : pin(m_alertView, LayoutAttribute::Top, root, LayoutAttribute::Bottom) };
}

void RQAlertController::addAction(std::shared_ptr<RQAlertAction> action)
{
    if (!action)
        return;
    // An action's place in this vector is its item index in the collection view, so each change of
    // order has to be followed by a reload.
    m_alertActions.push_back(std::move(action));
    std::stable_sort(m_alertActions.begin(), m_alertActions.end(),
        [](const auto& a, const auto& b) { return a->style() < b->style(); });
    m_collectionView->reloadData();
    // Read after the reload, so that the new action is counted. The box may have no width yet,
    // which does not matter, as the height does not depend on it.
    double height = m_collectionView->collectionViewLayout()->collectionViewContentSize().height;
    if (m_collectionViewHeight) {
        // The one constraint is kept and adjusted; a second one with another height would conflict
        // with it.
        m_collectionViewHeight->setConstant(height);
    } else {
        m_collectionViewHeight
            = pin(m_collectionView, LayoutAttribute::Height, height);
        m_collectionViewHeight->setActive(true);
    }
}

void RQAlertController::show()
{
    auto window = platform::Window::keyWindow();
    // Tested before the shown flag is set, so an alert that found no window can be shown later.
    if (!window) {
        platform::logDiagnostic("RQAlertController: no key window to show the alert on");
        return;
    }
    if (m_shown)
        return;
    // Never cleared again, so an alert that has closed cannot be shown a second time.
    m_shown = true;
    // With no handler, a tap on this button simply closes the alert. The action also gives the
    // collection view the height that the box needs.
    if (m_alertActions.empty())
        addAction(RQAlertAction::actionWithTitle(RQSharedLocalizationRider()->localizationForStringKey("ok"), 1, nullptr));

    auto root = view();
    root->setFrame(window->bounds());
    root->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    window->addSubview(root);
    // Settles the size of the box and its buttons first, so that the animation moves a finished
    // box instead of growing one from nothing.
    root->layoutIfNeeded();
    auto self = sharedAs<RQAlertController>();
    // From here on the set owns the alert, which the weakly held completion blocks depend on.
    activeAlertControllers().insert(self);

    root->setAlpha(0);
    platform::Animation::animate(kAnimationDuration, {}, easeOut(), [&] { root->setAlpha(1); });

    auto appeared = platform::weakBlock(self, [](RQAlertController& alert, bool) {
        // Waits until the box has arrived: screen readers are then pointed at it, and the
        // impression is recorded.
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, alert.m_alertView);
        if (alert.m_analyticsImpressionEventName)
            recordTapEvent(*alert.m_analyticsImpressionEventName);
    });
    // The box starts where it ends when leaving: below the bottom edge, or slightly small.
    placeBox(false);
    // Applies the starting position outside the animation; otherwise the box would move from
    // wherever the layout above had left it.
    root->layoutIfNeeded();
    animateBox(true, std::move(appeared));

    if (auto responder = currentFirstResponder()) {
        // Held weakly, so the alert does not keep a text field alive. removeWithAction() gives the
        // focus back if the field still exists.
        m_previousFirstResponder = responder;
        responder->resignFirstResponder();
    }
}

void RQAlertController::dismiss()
{
    dismissWithAction(nullptr);
}

int RQAlertController::numberOfItemsInSection(platform::CollectionView&, int)
{
    return static_cast<int>(m_alertActions.size());
}

std::shared_ptr<platform::CollectionViewCell> RQAlertController::cellForItem(
    platform::CollectionView& collectionView, const platform::IndexPath& path)
{
    // The cast holds because this class is the only one registered under the identifier.
    auto cell = std::static_pointer_cast<RQAlertControllerCollectionViewCell>(
        collectionView.dequeueReusableCell(kCellReuseIdentifier, path));
    // The style comes before the action, whose colours are chosen by it.
    cell->setStyle(m_style);
    cell->populateWithAlertAction(m_alertActions.at(static_cast<std::size_t>(path.item)));
    return cell;
}

bool RQAlertController::shouldHighlightItem(platform::CollectionView&, const platform::IndexPath& path)
{
    // Disabled buttons neither light up nor react, and once closing has begun none do.
    return !m_dismissing && m_alertActions.at(static_cast<std::size_t>(path.item))->isEnabled();
}

bool RQAlertController::shouldSelectItem(platform::CollectionView& view, const platform::IndexPath& path)
{
    return shouldHighlightItem(view, path);
}

void RQAlertController::didSelectItem(platform::CollectionView& collectionView, const platform::IndexPath& path)
{
    // Once closing has begun the buttons are still on screen for the fade; a second tap must not
    // run a handler again (a destructive one would act twice).
    if (!m_dismissing && static_cast<std::size_t>(path.item) < m_alertActions.size()) {
        // A copy of the pointer, so the action survives even if its handler calls addAction() and
        // the vector is reordered.
        auto action = m_alertActions[static_cast<std::size_t>(path.item)];
        if (action->isEnabled()) {
            // An action without a handler closes the alert.
            bool close = true;
            // The handler is copied too, so it may replace itself through setHandler() while it
            // runs.
            if (auto handler = action->handler())
                close = handler(*action);
            // If the handler has already called dismiss(), this call returns at once, and the
            // action's dismiss block and tap event are left out.
            if (close)
                dismissWithAction(action);
        }
    }
    // Done in every case, so that a button whose handler keeps the alert open does not stay
    // highlighted.
    collectionView.deselectItem(path, platform::Animated::Yes);
}

void RQAlertController::dismissWithAction(std::shared_ptr<RQAlertAction> action)
{
    // The first call decides which action is reported; later ones, and calls before show(), do
    // nothing.
    if (m_dismissing || !m_shown)
        return;
    m_dismissing = true;
    auto root = view();
    platform::Animation::animate(kAnimationDuration, {}, easeOut(), [&] { root->setAlpha(0); });
    // The active set keeps the alert alive until then.
    auto removed = platform::weakBlock(
        this, [action](RQAlertController& self, bool) { self.removeWithAction(action); });
    // Removal hangs on the box's animation. The fade started above lasts equally long and needs no
    // completion of its own.
    animateBox(false, std::move(removed));
}

void RQAlertController::placeBox(bool onScreen)
{
    if (isSheet())
        remakeBoxConstraints(sheetConstraints(onScreen));
    else
        m_alertView->setTransform(onScreen ? platform::AffineTransform::identity() : platform::AffineTransform::scale(0.9, 0.9));
}

void RQAlertController::animateBox(bool onScreen, platform::Animation::Completion completion)
{
    platform::Animation::animate(
        kAnimationDuration, {}, easeOut(),
        [&] {
            placeBox(onScreen);
            // Must be inside the animation block: new constraints show only once laid out, and
            // laying them out here is what makes a sheet slide.
            view()->layoutIfNeeded();
        },
        std::move(completion));
}

void RQAlertController::removeWithAction(const std::shared_ptr<RQAlertAction>& action)
{
    // The set may hold the last reference, so this one keeps the alert alive until the method
    // ends.
    auto self = sharedAs<RQAlertController>();
    activeAlertControllers().erase(self);
    // Gone from the window before the dismiss block runs, so the block may put up another alert
    // straight away.
    view()->removeFromSuperview();
    if (action) {
        if (auto dismissed = action->dismissBlock())
            dismissed(*action);
        if (action->analyticsTapEventName())
            recordTapEvent(*action->analyticsTapEventName());
    }
    // The alert is gone for good: nothing it holds may run again.
    for (const auto& each : m_alertActions) {
        // This also frees what the callbacks captured and breaks the cycle of a handler that holds
        // its own alert. An action object shared with another alert loses its callbacks there as
        // well.
        each->setHandler(nullptr);
        each->setDismissBlock(nullptr);
    }
    // Comes last, after the dismiss block, and is skipped when there was no responder or it has
    // since gone.
    if (auto responder = m_previousFirstResponder.lock())
        responder->becomeFirstResponder();
}

void RQAlertController::keyboardWillShow(const platform::Notification& notification)
{
    auto root = viewIfLoaded();
    auto window = root ? root->window() : nullptr;
    // The alert listens from its creation on, so notices that arrive before show() or after
    // removal are dropped here.
    if (!window)
        return;
    const auto& info = notification.userInfo();
    Rect screenFrame = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    // Screen to window: the window's frame is its place on the screen.
    Rect windowFrame = screenFrame.offsetBy(-window->frame().x(), -window->frame().y());
    Rect keyboard = root->convertRectFrom(windowFrame, nullptr);
    // Half the keyboard's height centres the box in the space left above it: in a root 800 high, a
    // keyboard of 300 moves the centre from 400 to 250, the middle of the remaining 500.
    m_boxCenterY->setConstant(-keyboard.height() / 2);
    auto options = platform::Keyboard::animationOptionsFromUserInfo(info);
    // If the keyboard turns round midway, the box goes on from where it is instead of jumping.
    options.beginFromCurrentState = true;
    // The constant is already changed; laying out inside the block moves the box with the
    // keyboard's own duration and curve.
    platform::Animation::animate(
        platform::Keyboard::animationDurationFromUserInfo(info), {}, options, [&] { root->layoutIfNeeded(); });
}

void RQAlertController::keyboardWillHide(const platform::Notification& notification)
{
    auto root = viewIfLoaded();
    // No window is needed here, because going back to the centre takes no measurement of the
    // keyboard.
    if (!root)
        return;
    const auto& info = notification.userInfo();
    m_boxCenterY->setConstant(0);
    auto options = platform::Keyboard::animationOptionsFromUserInfo(info);
    options.beginFromCurrentState = true;
    platform::Animation::animate(
        platform::Keyboard::animationDurationFromUserInfo(info), {}, options, [&] { root->layoutIfNeeded(); });
}

} // namespace rider
