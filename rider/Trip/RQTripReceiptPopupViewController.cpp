/*
 * Shows a trip's fare rows inside an alert, one list section for each breakdown group. viewDidLoad
 * builds a container with title, hairline and list, hands it to the alert, shows the alert and
 * only then asks for the trip's details. When the receipt is complete, or once the details arrive,
 * fitList reloads the rows, measures them and sets the list's height constraint, which in turn
 * sizes the container. The rows are read from the receipt the popup was created with. The alert's
 * button ends in close, which detaches the controller from its parent.
 */
#include "rider/Trip/RQTripReceiptPopupViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Trip/RQTripReceiptBreakdown.h"
#include "rider/Trip/RQTripReceiptBreakdownCollectionViewCell.h"
#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace rider {

namespace {

using Group = RQTripReceiptBreakdownGroup;
constexpr double kPopupSpinnerSide = 30;

} // namespace

// The receipt must not be null, since the data source and requestTripDetails dereference it
// without a check; the server is used only when the receipt still lacks its full data. The
// controller has to be owned by a shared_ptr, as it is here, because viewDidLoad registers it with
// the list through sharedAs.
std::shared_ptr<RQTripReceiptPopupViewController> RQTripReceiptPopupViewController::create(
    std::shared_ptr<RQTripReceipt> receipt, std::shared_ptr<RQSupportServer> server)
{
    return std::make_shared<RQTripReceiptPopupViewController>(std::move(receipt), std::move(server));
}

RQTripReceiptPopupViewController::RQTripReceiptPopupViewController(
    std::shared_ptr<RQTripReceipt> receipt, std::shared_ptr<RQSupportServer> server)
    : m_tripReceipt(std::move(receipt))
    , m_supportServer(std::move(server))
{
}

RQTripReceiptPopupViewController::~RQTripReceiptPopupViewController() = default;

// In a view 700 high the limit is 0.8 * 700 - 98 = 462: content of 300 keeps its 300, content of
// 600 is cut to 462 and scrolls. In a view 100 high the limit would be -18, so the outer max gives
// 0 rather than a negative height.
double RQTripReceiptPopupViewController::fittedListHeight(double contentHeight, double viewHeight)
{
    // The title and the button stand outside the list: they come off the list's share of the
    // screen, never off a receipt that fits.
    return std::max(0.0, std::min(contentHeight, kScreenShare * viewHeight - kChromeHeight));
}

void RQTripReceiptPopupViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    // The root view is made fully transparent. The container is handed to the alert and is not
    // added to this view, so the popup's visible parts don't depend on the root's alpha.
    root->setAlpha(0);
    root->setBackgroundColor(RQColor::tavoBlack100().withAlpha(0.85));
    setTitleBarHidden(true);

    m_containerView = platform::View::create();
    m_containerView->setBackgroundColor(RQColor::whiteColor());
    m_containerView->layer()->setCornerRadius(3);
    m_containerView->setClipsToBounds(true);
    m_containerView->layer()->setShadowColor(RQColor::blackColor());
    m_containerView->layer()->setShadowOffset({ 0, 1 });
    m_containerView->layer()->setShadowOpacity(0.1);
    m_containerView->layer()->setShadowRadius(1);
    m_containerView->setAccessibilityIdentifier("tripReceipt.popup");

    m_titleLabel = platform::Label::create();
    m_titleLabel->setText(capitals(localized("trip_receipt")));
    m_titleLabel->setTextColor(RQColor::blackColor());
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_titleLabel->setFont(RQFont::h1());
    m_titleLabel->setBackgroundColor(RQColor::clearColor());
    m_titleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_containerView->addSubview(m_titleLabel);

    // The layer gets no frame yet, because the container has no width until it is laid out;
    // placeHairline sets it after each layout pass that concerns it.
    m_topBorderLayer = platform::Layer::create();
    m_topBorderLayer->setBackgroundColor(RQColor::tavoGrey60());
    m_containerView->layer()->addSublayer(m_topBorderLayer);

    m_collectionView = RQCollectionView::create({}, 0);
    m_collectionView->setDataSource(sharedAs<RQTripReceiptPopupViewController>());
    m_collectionView->setDelegate(sharedAs<RQTripReceiptPopupViewController>());
    // The class has to be registered under this identifier before the first reload: the cell
    // method dequeues by it and casts the result to this type without a check.
    m_collectionView->registerClass(RQTripReceiptBreakdownCollectionViewCell::identifier(),
        [] { return RQTripReceiptBreakdownCollectionViewCell::create(); });
    m_collectionView->setContentInset({ 10, 0, 10, 0 });
    m_collectionView->setAccessibilityIdentifier("tripReceipt.list");
    m_collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_containerView->addSubview(m_collectionView);

    using A = platform::LayoutAttribute;
    std::shared_ptr<platform::View> title = m_titleLabel;
    std::shared_ptr<platform::View> list = m_collectionView;
    // Kept as a member because fitList changes its constant later; the other constraints stay as
    // they are.
    m_listHeight = pin(list, A::Height, kInitialListHeight);
    // The title has a fixed height, the list starts right under it and ends at the container's
    // bottom, so the list's height decides the container's: at first 54 + 150 = 204.
    platform::LayoutConstraint::activate({
        pin(title, m_containerView, A::Top),
        pin(title, m_containerView, A::CenterX),
        pin(title, A::Height, kTitleHeight),
        pin(list, m_containerView, A::Left),
        pin(list, m_containerView, A::Right),
        pin(list, m_containerView, A::Bottom),
        pin(list, A::Top, m_containerView, A::Top, kTitleHeight),
        m_listHeight,
    });

    m_alertController = RQAlertController::alertControllerWithView(m_containerView, 1);
    // The action holds the controller weakly. The controller owns the alert, so a strong reference
    // kept by the alert's action would make a cycle and neither would be freed.
    m_alertController->addAction(RQAlertAction::actionWithTitle(capitals(localized("close")), 1,
        [weak = weak_from_this()](RQAlertAction&) {
            if (auto self = std::static_pointer_cast<RQTripReceiptPopupViewController>(weak.lock()))
                self->close();
            return true;
        }));
    m_alertController->show();

    // Has to come last: for a complete receipt it goes straight to fitList, which needs the list,
    // its height constraint and the alert's view.
    requestTripDetails();
}

// Follows the usual order for taking out a child controller: announce the move to no parent,
// remove the view, then leave the parent.
void RQTripReceiptPopupViewController::close()
{
    auto protector = sharedAs<RQTripReceiptPopupViewController>(); // The parent may hold the last reference.
    willMoveToParentViewController(nullptr);
    view()->removeFromSuperview();
    removeFromParentViewController();
}

void RQTripReceiptPopupViewController::viewDidLayoutSubviews()
{
    RQViewController::viewDidLayoutSubviews();
    placeHairline();
}

// A pass that comes before viewDidLoad has made the container finds nothing to place and returns.
// With a hairline of 0.5 the frame starts at y 53.5 and ends at 54, exactly where the list begins,
// so the line covers none of the rows.
void RQTripReceiptPopupViewController::placeHairline()
{
    // The container lives in the alert's box, which lays out on its own: the hairline follows
    // both this view's layout passes and the alert's.
    if (!m_containerView)
        return;
    const double hairline = platform::Screen::main().hairlineWidth();
    m_topBorderLayer->setFrame({ 0, kTitleHeight - hairline, m_containerView->bounds().width(), hairline });
}

// A receipt that already has its full data is fitted at once, without spinner or animation.
// Otherwise the list is hidden behind a spinner until the server answers.
void RQTripReceiptPopupViewController::requestTripDetails()
{
    if (m_tripReceipt->fullReceiptDataAdded()) {
        fitList(false);
        return;
    }
    m_spinnerView = RQSpinnerView::create({ 0, 0, kPopupSpinnerSide, kPopupSpinnerSide });
    m_spinnerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    m_containerView->addSubview(m_spinnerView);
    std::shared_ptr<platform::View> spinner = m_spinnerView;
    using A = platform::LayoutAttribute;
    platform::LayoutConstraint::activate({ pin(spinner, m_containerView, A::CenterX),
        pin(spinner, m_containerView, A::CenterY), pin(spinner, A::Width, kPopupSpinnerSide),
        pin(spinner, A::Height, kPopupSpinnerSide) });
    m_spinnerView->startAnimating();
    m_collectionView->setHidden(true);

    m_supportServer->requestTripDetailsWithTripReceipt(m_tripReceipt, {},
        platform::weakBlock(this, [](RQTripReceiptPopupViewController& self, std::shared_ptr<RQTripReceipt> receipt,
                                      std::optional<platform::Error>) {
            // The member is emptied before the spinner is taken down, so spinnerView() is null
            // again whether the request succeeded or failed.
            if (auto spinner = std::exchange(self.m_spinnerView, nullptr)) {
                spinner->stopAnimating();
                spinner->removeFromSuperview();
            }
            // Without the details the alert keeps its title and its close button.
            if (!receipt)
                return;
            // The receipt handed back only tells that the details came; the list goes on reading
            // m_tripReceipt.
            self.m_collectionView->setHidden(false);
            self.fitList(true);
        }));
}

// The order matters: the rows are reloaded, the alert is laid out so that the content size matches
// them, and only then is the height measured. Six rows of 35 with the insets of 10 above and below
// make 230, plus whatever the section headers take.
void RQTripReceiptPopupViewController::fitList(bool animated)
{
    m_collectionView->reloadData();
    const auto& alertRoot = m_alertController->view();
    alertRoot->layoutIfNeeded();
    const auto inset = m_collectionView->contentInset();
    const double content = m_collectionView->contentSize().height + inset.top + inset.bottom;
    // A complete receipt is fitted from within viewDidLoad, when this view may not have a size
    // yet; the screen's height then stands in, as a limit based on 0 would shrink the list to
    // nothing.
    double viewHeight = view()->bounds().height();
    if (viewHeight <= 0)
        viewHeight = platform::Screen::main().bounds().height();
    const double height = fittedListHeight(content, viewHeight);
    // The layout call inside the block makes the new constant take effect there, so an animated
    // fit moves the alert's frames instead of jumping. The hairline is a bare layer without
    // constraints and has to be placed by hand afterwards.
    auto apply = [this, height, alertRoot] {
        m_listHeight->setConstant(height);
        alertRoot->layoutIfNeeded();
        placeHairline();
    };
    if (!animated) {
        apply();
        return;
    }
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    platform::Animation::animate(kFitDuration, {}, options, apply);
}

// Groups without rows still count as sections, which keeps a section's number equal to its group's
// value; the casts to Group below rely on that.
std::optional<int> RQTripReceiptPopupViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    return kRQTripReceiptBreakdownGroupCount;
}

int RQTripReceiptPopupViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    if (section < 0 || section >= kRQTripReceiptBreakdownGroupCount)
        return 0;
    return RQTripReceiptBreakdownRowCount(*m_tripReceipt, static_cast<Group>(section));
}

std::shared_ptr<platform::CollectionViewCell> RQTripReceiptPopupViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    auto row = std::static_pointer_cast<RQTripReceiptBreakdownCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQTripReceiptBreakdownCollectionViewCell::identifier(), path));
    RQFillTripReceiptBreakdownCell(*row, RQTripReceiptBreakdownRowAt(*m_tripReceipt, static_cast<Group>(path.section), path.item));
    return row;
}

// Each row is as wide as the list, so the flow layout puts one on a line.
std::optional<platform::Size> RQTripReceiptPopupViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout&, const platform::IndexPath&)
{
    return platform::Size { list.bounds().width(), RQTripReceiptBreakdownCollectionViewCell::cellHeight() };
}

// The subtotal and the split groups get style 2 only when the receipt has modifier or deduction
// lines, the charged group gets it in every case, and the primary charges and the surge get 0.
// Section numbers outside the groups fall to the default too.
std::optional<int> RQTripReceiptPopupViewController::collectionViewStyleForHeaderInSection(RQCollectionView&, int section)
{
    switch (static_cast<Group>(section)) {
    case Group::SubtotalAndModifiers:
        return m_tripReceipt->chargeModifierLines().empty() ? 0 : 2;
    case Group::SplitDeductions:
        return m_tripReceipt->splitDeductionLines().empty() ? 0 : 2;
    case Group::Charged:
        return 2;
    default:
        return 0;
    }
}

std::optional<double> RQTripReceiptPopupViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int)
{
    return 0;
}

} // namespace rider
