/*
 * Fills the payment screen with a card list and hangs a footer under its table, stacking a
 * free-rides list, credit rows and a referral block. One rebuild, refreshLayout, serves the first
 * load, rider changes and string updates; it reads the shared rider anew on each run. Each footer
 * block takes its position from the frame of the block above it, so the blocks are built from top
 * to bottom and the footer is measured last. Taps come back through the delegate methods, which
 * choose a screen and push it on the navigation controller.
 */
#include "rider/Payment/RQPaymentViewController.h"

#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFlatButton.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// This serves twice: as the footer view's own y, and as the free-rides list's y inside the footer.
constexpr double kPaymentFooterTop = 20;
constexpr double kPaymentPromotionSideInset = 10;
constexpr double kPaymentCreditBlockX = 25;
constexpr double kPaymentCreditBlockGap = 26;
constexpr double kPaymentCreditHeadingX = 30;
constexpr double kPaymentCreditHeadingGap = 14;
constexpr double kPaymentCreditRowHeight = 15;
// The distance from one row's top to the next. With rows 15 high it leaves 10 points between them,
// and the block's height counts a full step for the last row too.
constexpr double kPaymentCreditRowStep = 25;
constexpr double kPaymentCreditAmountWidth = 100;
constexpr double kPaymentInviteGap = 18;
constexpr double kPaymentInviteHeight = 60;
constexpr double kPaymentInviteLineHeight = 12;

// Makes the single-style labels of the footer. The clear background lets the screen's colour show
// through.
std::shared_ptr<platform::Label> paymentScreenLabel(const platform::Rect& frame, const platform::Font& font,
    platform::TextAlignment alignment, const platform::Color& color, const std::string& text)
{
    auto label = platform::Label::create(frame);
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(color);
    label->setText(text);
    return label;
}

// The screen that opens for a tapped profile: its kind's detail screen.
std::shared_ptr<platform::ViewController> makePaymentProfileScreenForPaymentMenu(const std::shared_ptr<RQPaymentProfile>& profile)
{
    return RQPaymentProfileViewController::paymentProfileViewControllerForProfile(profile);
}

// The add-card screen, offering the other payment method.
std::shared_ptr<platform::ViewController> makeAddCardScreenForPaymentMenu()
{
    return RQAddCardViewController::create(true);
}

} // namespace

std::shared_ptr<RQPaymentViewController> RQPaymentViewController::create()
{
    return std::make_shared<RQPaymentViewController>();
}

RQPaymentViewController::RQPaymentViewController() = default;

RQPaymentViewController::~RQPaymentViewController()
{
    // The accessors hand out shared pointers, so a list can outlive this screen; clearing the
    // delegate detaches it first. Both pointers are still null when the view was never loaded.
    if (m_cardListView)
        m_cardListView->setDelegate({});
    if (m_promotionListView)
        m_promotionListView->setDelegate({});
}

void RQPaymentViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    RQPaymentWindowSeam::shared().showForegroundViewControllerPartially(animated);
}

void RQPaymentViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // shared_from_this needs a shared_ptr that already owns the screen, which create() provides.
    // The delegates below are all set from this pointer.
    auto self = std::static_pointer_cast<RQPaymentViewController>(shared_from_this());
    auto& bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setTitle(localizedCapitals("payment"), false);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("payment.back");
    }
    bar->setLeftButtonVisible(true);
    bar->setDelegate(std::static_pointer_cast<RQTitleBarDelegate>(self));

    view()->setBackgroundColor(RQColor::tavoGrey20());
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    const auto rider = RQSharedRider();
    // The list runs from under the title bar to 44 points above the bottom edge: in a view 568
    // high with a bar of 64, it is 460 high. The profiles passed here are not filtered yet;
    // refreshLayout at the end of this method replaces them with the filtered ones.
    m_cardListView = RQCardListView::create({ 0, top, bounds.width(), bounds.height() - top - kCardListBottomGap },
        rider && rider->paymentProfiles() ? *rider->paymentProfiles() : RQCardListView::PaymentProfiles {},
        kRQCardListContextPaymentMenu, RQRectCorner::AllCorners, true);
    m_cardListView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_cardListView->setDelegate(std::static_pointer_cast<RQCardListViewDelegate>(self));
    m_cardListView->setAccessibilityIdentifier("payment.cardList");
    view()->addSubview(m_cardListView);
    // The list was added after the bar, so the bar is raised again to stay above it.
    view()->bringSubviewToFront(*bar);

    // Registered only after the card list exists, because the handler goes straight to
    // refreshLayout, which uses the list without a null check. The token is kept in a member so
    // that the observation lasts as long as the screen holds it.
    m_riderObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kRiderPropChangedNotification, nullptr, platform::weakMethod(this, &RQPaymentViewController::riderPropertiesChanged));
    refreshLayout();
}

// May be called before the view is loaded; there is nothing to refresh then. Afterwards the
// rebuild looks up the footer's localized texts again.
void RQPaymentViewController::updateStrings()
{
    if (m_cardListView)
        refreshLayout();
}

// The notification's content is not examined: whatever rider property changed, the whole footer
// and the profile list are rebuilt.
void RQPaymentViewController::riderPropertiesChanged(const platform::Notification&)
{
    refreshLayout();
}

// Needs m_cardListView, so it must not run before viewDidLoad has made the list. Without a rider
// the profile list is set to empty and the footer ends with height 0.
void RQPaymentViewController::refreshLayout()
{
    const auto rider = RQSharedRider();
    RQCardListView::PaymentProfiles profiles;
    if (rider && rider->paymentProfiles()) {
        for (const auto& profile : *rider->paymentProfiles()) {
            // Leaves out null entries and Apple Pay profiles, so a card, an Apple Pay profile and
            // a second card show as two rows. The order of the remaining profiles is kept.
            if (profile && !std::dynamic_pointer_cast<RQApplePayPaymentProfile>(profile))
                profiles.push_back(profile);
        }
    }
    m_cardListView->setPaymentProfiles(std::move(profiles));

    const double listWidth = m_cardListView->bounds().width();
    // The footer container is made once and kept across rebuilds; only the blocks inside it are
    // replaced. Its height starts at 0 and is set at the end of this method.
    if (!m_footerView) {
        m_footerView = platform::View::create({ 0, kPaymentFooterTop, listWidth, 0 });
        m_footerView->setAccessibilityIdentifier("payment.footer");
    }

    // Free rides: a list for the balances there are now, and none once they are gone.
    if (m_promotionListView) {
        // Detached before it is released, since a caller of promotionListView() may still hold the
        // old list.
        m_promotionListView->setDelegate({});
        m_promotionListView->removeFromSuperview();
        m_promotionListView.reset();
    }
    if (rider && rider->tripBalances() && !rider->tripBalances()->empty()) {
        // The table puts its footer right under the last row: the list keeps the footer's gap of
        // its own.
        m_promotionListView = RQPromotionListView::create(
            { kPaymentPromotionSideInset, kPaymentFooterTop, listWidth - 2 * kPaymentPromotionSideInset, 0 }, *rider->tripBalances());
        m_promotionListView->setDelegate(std::static_pointer_cast<RQPromotionListViewDelegate>(
            std::static_pointer_cast<RQPaymentViewController>(shared_from_this())));
        m_footerView->addSubview(m_promotionListView);
    }

    // The order matters: the credit block is placed under the free-rides list, and the invite
    // block under the credit view that this call has just made.
    layoutCreditBlock();
    layoutInviteBlock();

    // The footer is as tall as what it shows (free rides without credit included), so the table
    // scrolls to the end of it; with nothing to show it takes no room.
    double footerHeight = 0;
    // The credit view is added even when it has no rows. Without free rides it then lies at y 26
    // with height 0, and counting it would leave an empty footer 26 points tall, so parts without
    // height are skipped.
    for (const auto& part : m_footerView->subviews()) {
        if (part->frame().height() > 0)
            footerHeight = std::max(footerHeight, part->frame().maxY());
    }
    auto footerFrame = m_footerView->frame();
    m_footerView->setFrame({ footerFrame.x(), footerFrame.y(), listWidth, footerHeight });
    // Handed to the table only once the footer's frame has its final height.
    m_cardListView->tableView()->setTableFooterView(m_footerView);
}

// Makes a new credit view on each rebuild and leaves m_creditBalanceView set even without
// balances, because layoutInviteBlock positions itself by it. The heading label is reused while
// there are at least two balances.
void RQPaymentViewController::layoutCreditBlock()
{
    if (m_creditBalanceView)
        m_creditBalanceView->removeFromSuperview();
    if (m_creditBalanceHeading)
        m_creditBalanceHeading->removeFromSuperview();
    const double footerWidth = m_footerView->bounds().width();
    // The gap applies in both cases: below the free-rides list when there is one, otherwise from
    // the footer's top edge.
    const double top = m_promotionListView ? m_promotionListView->frame().maxY() + kPaymentCreditBlockGap : kPaymentCreditBlockGap;
    m_creditBalanceView = platform::View::create({ kPaymentCreditBlockX, top, footerWidth - 2 * kPaymentCreditBlockX, 0 });
    m_creditBalanceView->setAccessibilityIdentifier("payment.creditBalances");

    const auto rider = RQSharedRider();
    if (rider && rider->creditBalances()) {
        const auto& balances = *rider->creditBalances();
        const double blockWidth = m_creditBalanceView->bounds().width();
        double blockHeight = 0;
        double rowY = 0;
        // A single balance needs no heading, as its row is captioned with the general credit text
        // below. An empty list also comes here and leaves a block of height 0.
        if (balances.size() < 2) {
            m_creditBalanceHeading.reset();
        } else {
            // Created with height 0; the heading's height is read only after its text has been
            // set, and the rows start 14 points below it.
            if (!m_creditBalanceHeading)
                m_creditBalanceHeading = RQLineBoundedLabel::create({ kPaymentCreditHeadingX, 0, blockWidth - 2 * kPaymentCreditHeadingX, 0 });
            m_creditBalanceHeading->setTextColor(RQColor::tavoBlack80());
            m_creditBalanceHeading->setText(localizedCapitals("credit_balances"));
            m_creditBalanceView->addSubview(m_creditBalanceHeading);
            // With a heading 20 high and two balances, the rows start at y 34 and 59, and the
            // block ends up 20 + 14 + 2 * 25 = 84 high.
            blockHeight = m_creditBalanceHeading->frame().height() + kPaymentCreditHeadingGap + blockHeight;
            rowY = m_creditBalanceHeading->frame().height() + kPaymentCreditHeadingGap;
        }
        for (const auto& balance : balances) {
            auto row = platform::View::create({ 0, rowY, blockWidth, kPaymentCreditRowHeight });
            // One balance gets the general caption; with more, each row carries its own display
            // name so that they can be told apart. A null balance or a missing name gives an empty
            // caption, and the row still takes its place.
            const std::string caption = balances.size() == 1
                ? localizedCapitals("credit_balance")
                : capitals(balance && balance->displayName() ? *balance->displayName() : "");
            const std::string amount = balance && balance->balanceAmount() ? *balance->balanceAmount() : "";
            row->addSubview(paymentScreenLabel({ 0, 0, blockWidth - 70, kPaymentCreditRowHeight }, RQFont::narrowNews15(),
                platform::TextAlignment::Left, RQColor::tavoBlack80(), caption));
            row->addSubview(paymentScreenLabel({ blockWidth - kPaymentCreditAmountWidth, 0, kPaymentCreditAmountWidth, kPaymentCreditRowHeight },
                RQFont::narrowNews15(), platform::TextAlignment::Right, RQColor::tavoBlack80(), amount));
            // The row is one accessibility element, with the caption as its label and the amount
            // as its value, so the two are announced together.
            row->setIsAccessibilityElement(true);
            row->setAccessibilityLabel(caption);
            row->setAccessibilityValue(amount);
            m_creditBalanceView->addSubview(row);
            blockHeight += kPaymentCreditRowStep;
            rowY += kPaymentCreditRowStep;
        }
        auto frame = m_creditBalanceView->frame();
        // The view was made with height 0; its real height is known only now that the rows are
        // counted. The invite block and the footer's height both depend on it.
        m_creditBalanceView->setFrame({ frame.x(), frame.y(), frame.width(), blockHeight });
    } else {
        // Drops a heading left from an earlier rebuild, so that the accessor reports none.
        m_creditBalanceHeading.reset();
    }
    m_footerView->addSubview(m_creditBalanceView);
}

// Must run after layoutCreditBlock, whose new view gives the vertical position. The old block is
// removed before the checks, so a rider whose credits have gone is left without one.
void RQPaymentViewController::layoutInviteBlock()
{
    if (m_inviteView) {
        m_inviteView->removeFromSuperview();
        m_inviteView.reset();
    }
    const auto rider = RQSharedRider();
    if (!rider || !rider->creditBalances() || rider->creditBalances()->empty())
        return;
    const double width = m_footerView->bounds().width();
    // The height of 60 is provisional; the block is cut to its last line at the end.
    m_inviteView = platform::View::create({ 0, m_creditBalanceView->frame().maxY() + kPaymentInviteGap, width, kPaymentInviteHeight });
    m_inviteView->setAccessibilityIdentifier("payment.invite");

    const std::string captionText = localized("earn_credits");
    auto caption = paymentScreenLabel({ 10, 0, width - 20, kPaymentInviteLineHeight }, RQFont::narrowNews10(),
        platform::TextAlignment::Center, RQColor::tavoBlack80(), captionText);
    m_inviteView->addSubview(caption);

    const auto codeFont = RQFont::narrowNews11();
    const std::string codeCaptionText = localized("code") + ":";
    // A rider without a referral code still gets the line, with nothing after its caption.
    const std::string code = capitals(rider->referralCode().value_or(""));
    // The two widths find the x where the code starts: half the footer's width plus (c - r) / 2.
    // With width 320, c 30 and r 60 that is 160 - 15 = 145. The caption's box ends 2 points before
    // it, at 143, so the texts cover 113 to 143 and 145 to 205, centred on 159, within a point of
    // the middle.
    const double c = platform::TextLayout::measure(codeCaptionText, codeFont).width;
    const double r = platform::TextLayout::measure(code, codeFont).width;
    const double lineY = kPaymentInviteLineHeight + 3;
    // Measured text widths are seldom whole numbers; the scale is used to align both label frames
    // to device pixels.
    const double scale = platform::Screen::main().scale();
    // The caption and the code make one centred line, 2 points apart.
    auto codeCaption = paymentScreenLabel(platform::Rect { 10, lineY, (c - r) / 2 + width / 2 - 12, kPaymentInviteLineHeight }.integral(scale),
        codeFont, platform::TextAlignment::Right, RQColor::tavoBlack80(), codeCaptionText);
    auto codeLabel = paymentScreenLabel(platform::Rect { (c - r) / 2 + width / 2, lineY, width / 2 - 10, kPaymentInviteLineHeight }.integral(scale),
        codeFont, platform::TextAlignment::Left, RQColor::tavoAccentBlue100(), code);
    m_inviteView->addSubview(codeCaption);
    m_inviteView->addSubview(codeLabel);

    m_inviteView->setIsAccessibilityElement(true);
    // The whole block is announced as one sentence pair: the caption, then the code with its own
    // caption.
    m_inviteView->setAccessibilityLabel(captionText + ". " + codeCaptionText + " " + code);
    auto frame = m_inviteView->frame();
    // The code line starts at 12 + 3 = 15 and is 12 high, so the block shrinks from 60 to about 27
    // points.
    m_inviteView->setFrame({ frame.x(), frame.y(), frame.width(), codeLabel->frame().maxY() });
    m_footerView->addSubview(m_inviteView);
}

void RQPaymentViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

// A null screen, or a screen that is not in a navigation stack, makes this do nothing, so callers
// need not check either.
void RQPaymentViewController::push(std::shared_ptr<platform::ViewController> screen)
{
    auto navigation = navigationController();
    if (screen && navigation)
        navigation->pushViewController(std::move(screen), platform::Animated::Yes);
}

// With Paytm enabled in the configuration the add row leads to the wallet screen; without it, or
// without a configuration, to the card form.
void RQPaymentViewController::cardListViewDidSelectAddCard(RQCardListView&)
{
    const auto& config = RQAppConfigRider::sharedInstance();
    if (config && config->enablePaytm()) {
        auto& seams = RQPaymentScreensSeam::shared();
        // The seam is tested before the call. An unfilled seam and one that returns null both end
        // at the placeholder, whose empty modal delegate asks for a screen to push.
        auto wallet = seams.makeAddWalletViewController ? seams.makeAddWalletViewController() : nullptr;
        push(wallet ? wallet : seams.makePlaceholderViewController("RQAddWalletViewController", {}));
        return;
    }
    push(makeAddCardScreenForPaymentMenu());
}

void RQPaymentViewController::cardListViewDidSelectPaymentProfile(
    RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t)
{
    push(makePaymentProfileScreenForPaymentMenu(profile));
}

void RQPaymentViewController::promotionListViewDidSelect(RQPromotionListView&)
{
    auto& seams = RQPaymentScreensSeam::shared();
    // Same fallback as for the wallet screen: a null result is replaced by the placeholder, so a
    // tap on the free rides still opens something.
    auto screen = seams.makeTripBalanceViewController ? seams.makeTripBalanceViewController() : nullptr;
    push(screen ? screen : seams.makePlaceholderViewController("RQTripBalanceViewController", {}));
}

} // namespace rider
