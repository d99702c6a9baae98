/*
 * Builds and runs the dialog that asks an employee to get, open or update the application. create
 * makes all parts at once: a column is stacked from the top down, each body method taking the y
 * where it starts and returning the y below its closing separator, and the final height then
 * centres the dialog. The style in the values picks the body, the main button's title and the
 * address it opens. showDialog slides the dialog in; both buttons lead to _hideDialog through one
 * shared timer, m_pendingHide, and the delegate is told when the slide out ends.
 */
#include "rider/DeveloperScreens/RQEmployeeUpgradeModalView.h"

#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kUpgradeTextMargin = 20;
constexpr double kUpgradeTextWidth = 240;
// Narrower than kUpgradeTextWidth, because this text shares its row with the icon.
constexpr double kUpgradeNoticeWidth = 190;
constexpr double kUpgradeIconGap = 15;
constexpr double kUpgradeSpinnerSide = 20;

constexpr const char* kGetInternalAppTexts[] = {
    "You're currently using an external build of the app. The latest internal-only release \u2014 otherwise known as "
    "Nightjar \u2014 is available and we need your help testing it.",
    "Going forward, you'll see two separate app icons on your phone (the App Store Tavo and Nightjar). We'll always let "
    "you know which app you should be using.",
};
constexpr const char* kOpenInternalAppText = "We need you testing the Nightjar app right now.";
constexpr const char* kUpgradeText = "You're using an outdated version of the Tavo app. Time to get that new new!";

// One device pixel in points: 0.5 on a screen of scale 2. The layout adds it after a separator, so
// that the next part starts below the line and not on it.
double employeeUpgradePixel()
{
    return 1.0 / platform::Screen::main().scale();
}

// Callers pass a frame of height 0 and call sizeHeightToFit once the text is in; only then is the
// label's maxY fit for placing the next part.
std::shared_ptr<platform::Label> makeEmployeeUpgradeLabel(const platform::Rect& frame, const std::string& text, const platform::Font& font)
{
    auto label = std::make_shared<platform::Label>(frame);
    label->setBackgroundColor(platform::Color::clear());
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

} // namespace

// The parts are built after make_shared and not in the constructor, because addUpgradeText takes a
// shared pointer to this view for the web view's delegate, and no such pointer exists while the
// constructor runs.
std::shared_ptr<RQEmployeeUpgradeModalView> RQEmployeeUpgradeModalView::create(
    const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values)
{
    auto view = std::make_shared<RQEmployeeUpgradeModalView>(Passkey(), frame, values);
    view->buildParts();
    return view;
}

RQEmployeeUpgradeModalView::RQEmployeeUpgradeModalView(Passkey, const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values)
    : platform::View(frame)
    , m_values(values)
{
}

RQEmployeeUpgradeModalView::~RQEmployeeUpgradeModalView()
{
    // Takes back a hide or count-down step still waiting on the main loop when the view goes away.
    if (m_pendingHide)
        m_pendingHide->cancel();
}

std::shared_ptr<platform::View> RQEmployeeUpgradeModalView::addSeparator(double y)
{
    auto line = std::make_shared<platform::View>(platform::Rect(0, y, kColumnWidth, employeeUpgradePixel()));
    line->setBackgroundColor(RQColor::tavoGrey80());
    m_column->addSubview(line);
    return line;
}

// Each text starts 10 below the one before. With y at 50 and texts 40 and 60 high, they span 60 to
// 100 and 110 to 170, the separator lies at 180 and the white band covers 50 to 180.
double RQEmployeeUpgradeModalView::addGetInternalAppText(double y)
{
    const double top = y;
    double bottom = y;
    for (const char* text : kGetInternalAppTexts) {
        auto label = makeEmployeeUpgradeLabel({ kUpgradeTextMargin, bottom + 10, kUpgradeTextWidth, 0 }, text, RQFont::book10());
        sizeHeightToFit(*label);
        m_column->addSubview(label);
        bottom = label->frame().maxY();
    }
    const double separatorY = bottom + 10;
    // A white band between the two separators, behind the texts.
    auto band = std::make_shared<platform::View>(platform::Rect(0, top, kColumnWidth, separatorY - top));
    band->setBackgroundColor(platform::Color::white());
    // Index 0 puts the band behind the labels already added; adding it on top would hide the
    // texts.
    m_column->insertSubview(band, 0);
    addSeparator(separatorY);
    return separatorY + employeeUpgradePixel();
}

// One centred text with 20 above and below it, without the white band of the other internal-app
// body.
double RQEmployeeUpgradeModalView::addOpenInternalAppText(double y)
{
    auto label = makeEmployeeUpgradeLabel(
        { kUpgradeTextMargin, y + 20, kUpgradeTextWidth, 0 }, kOpenInternalAppText, RQFont::book10());
    label->setTextAlignment(platform::TextAlignment::Center);
    sizeHeightToFit(*label);
    m_column->addSubview(label);
    const double separatorY = label->frame().maxY() + 20;
    addSeparator(separatorY);
    return separatorY + employeeUpgradePixel();
}

// Lays out the icon beside the text and, below them, the release notes. The text is measured
// first, because its height sets the icon's side and so the width of the whole group.
double RQEmployeeUpgradeModalView::addUpgradeText(double y)
{
    auto label = makeEmployeeUpgradeLabel({ 0, y + 10, kUpgradeNoticeWidth, 0 }, kUpgradeText, RQFont::book10());
    sizeHeightToFit(*label);
    equalizeMaxNumberOfLines(*label, 3, 10);
    // Measured again after equalizeMaxNumberOfLines, so that `side` comes from the label's final
    // height.
    sizeHeightToFit(*label);
    const double side = label->frame().size.height;
    auto icon = platform::ImageView::create(platform::Image::named("Icon"));
    icon->setContentMode(platform::ContentMode::ScaleAspectFill);
    icon->setClipsToBounds(true);
    // The radius follows the icon's size: a side of 40 gives 6.28.
    icon->layer()->setCornerRadius(0.157 * side);
    icon->layer()->setBorderWidth(employeeUpgradePixel());
    icon->layer()->setBorderColor(platform::Color::black());
    // Icon, gap and text centred together.
    const double groupWidth = side + kUpgradeIconGap + label->frame().size.width;
    // With a side of 40 and a label 190 wide the group is 40 + 15 + 190 = 245. In a column of,
    // say, 280 that leaves 17.5, rounded to 18, and the label then starts at 18 + 40 + 15 = 73.
    const double left = std::round((kColumnWidth - groupWidth) / 2);
    icon->setFrame({ left, y + 10, side, side });
    auto frame = label->frame();
    frame.origin.x = left + side + kUpgradeIconGap;
    label->setFrame(frame);
    m_column->addSubview(icon);
    m_column->addSubview(label);

    const double separatorY = icon->frame().maxY() + 10;
    addSeparator(separatorY);
    const double notesY = separatorY + employeeUpgradePixel();
    m_releaseNotesWebView = platform::WebView::create({ 2, notesY, kColumnWidth - 4, kReleaseNotesHeight });
    m_releaseNotesWebView->setOpaque(false);
    m_releaseNotesWebView->setBackgroundColor(platform::Color::white());
    m_releaseNotesWebView->setAccessibilityIdentifier(kReleaseNotesAccessibilityIdentifier);
    // The delegate is set before the load below, so that the end of the load is reported to this
    // view and the spinner can go.
    m_releaseNotesWebView->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(sharedAs<RQEmployeeUpgradeModalView>()));
    m_column->addSubview(m_releaseNotesWebView);
    const auto notes = m_releaseNotesWebView->frame();
    // Centred on the notes and added after the web view, so it lies above it while the page loads.
    m_releaseNotesSpinner = RQSpinnerView::create({ std::round(notes.midX() - kUpgradeSpinnerSide / 2),
        std::round(notes.midY() - kUpgradeSpinnerSide / 2), kUpgradeSpinnerSide, kUpgradeSpinnerSide });
    m_releaseNotesSpinner->setSpinnerSchema(1);
    m_releaseNotesSpinner->startAnimating();
    m_column->addSubview(m_releaseNotesSpinner);
    // Loading comes last: if the load ended before the spinner existed, nothing would remove the
    // spinner afterwards. Missing notes load as an empty page.
    m_releaseNotesWebView->loadHTMLString(m_values.releaseNotesHTML.value_or(""), std::nullopt);
    addSeparator(notes.maxY());
    return notes.maxY() + employeeUpgradePixel();
}

// Fills the column first, since its height is known only after the last button is placed, and
// derives the dialog's frame from it. The order of addSubview on this view sets the layers:
// background button, then shadow, then dialog.
void RQEmployeeUpgradeModalView::buildParts()
{
    setBackgroundColor(platform::Color::clear());
    m_backgroundButton = RQMessagePopOverBackgroundButton::create(bounds());
    m_backgroundButton->setHidden(true);
    addSubview(m_backgroundButton);

    m_column = std::make_shared<platform::View>(platform::Rect(0, 0, kColumnWidth, 0));
    m_column->setBackgroundColor(platform::Color::clear());

    auto title = makeEmployeeUpgradeLabel({ 0, 15, kColumnWidth, 0 },
        platform::Locale::current().uppercaseString("Hey Tavo team!"), RQFont::news12());
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setAccessibilityIdentifier(kTitleAccessibilityIdentifier);
    sizeHeightToFit(*title);
    m_column->addSubview(title);
    const double separatorY = title->frame().maxY() + 10;
    addSeparator(separatorY);
    double y = separatorY + employeeUpgradePixel();

    std::string mainTitle;
    switch (m_values.style) {
    case kStyleGetInternalApp:
        y = addGetInternalAppText(y);
        mainTitle = "DOWNLOAD NIGHTJAR";
        break;
    case kStyleOpenInternalApp:
        y = addOpenInternalAppText(y);
        mainTitle = "OPEN NIGHTJAR";
        break;
    // Every style other than the two above lands here. Only this body creates the web view and its
    // spinner, so both members stay null for the others. Without a version number the title ends
    // in "v".
    default:
        y = addUpgradeText(y);
        mainTitle = "DOWNLOAD TAVO v" + m_values.newVersionNumber.value_or("");
        break;
    }

    m_downloadButton = RQButton::buttonWithStyle(3);
    m_downloadButton->setFrame({ 20, y + 20, kColumnWidth - 40, RQButton::height() });
    m_downloadButton->setTitle(mainTitle, platform::ControlState::Normal);
    m_downloadButton->setAccessibilityIdentifier(kDownloadAccessibilityIdentifier);
    m_downloadButton->addTarget(this, &RQEmployeeUpgradeModalView::_downloadButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    m_column->addSubview(m_downloadButton);

    m_hideButton = RQButton::buttonWithStyle(20);
    // Wide enough for each of its titles, the count-down's too, so that none is cut.
    double hideWidth = 0;
    // The order of the titles matters: the last one measured stays on the button, so "Not right
    // now" is what the rider sees until the count-down starts.
    for (const char* title : { "Hiding in 3...", "Not right now" }) {
        m_hideButton->setTitle(title, platform::ControlState::Normal);
        m_hideButton->sizeToFit();
        hideWidth = std::max(hideWidth, m_hideButton->frame().size.width);
    }
    auto hideFrame = m_hideButton->frame();
    hideFrame.size.width = std::ceil(hideWidth);
    hideFrame.origin = { std::round((kColumnWidth - hideFrame.size.width) / 2), m_downloadButton->frame().maxY() + 5 };
    m_hideButton->setFrame(hideFrame);
    m_hideButton->setAccessibilityIdentifier(kHideAccessibilityIdentifier);
    m_hideButton->addTarget(this, &RQEmployeeUpgradeModalView::_hideButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    m_column->addSubview(m_hideButton);

    // The column was created with height 0 and gets its real height here, 5 below the hide button.
    const double columnHeight = hideFrame.maxY() + 5;
    m_column->setFrame({ 0, 0, kColumnWidth, columnHeight });
    // Rounding keeps the dialog on whole points: a column 321 high in a view 568 high leaves 123.5
    // above it, which becomes 124.
    m_dialogFrame = platform::Rect(std::round((bounds().size.width - kColumnWidth) / 2),
        std::round((bounds().size.height - columnHeight) / 2), kColumnWidth, columnHeight);

    // The shadow has a view of its own because the dialog clips to its bounds, which would cut off
    // a shadow drawn outside them. This view is clear, so the path gives the shadow its shape.
    m_shadowView = std::make_shared<platform::View>(m_dialogFrame);
    m_shadowView->setBackgroundColor(platform::Color::clear());
    const auto shadow = m_shadowView->layer();
    shadow->setShadowColor(platform::Color::black());
    shadow->setShadowOpacity(0.75);
    shadow->setShadowRadius(5);
    shadow->setShadowOffset({ 0, 2.5 });
    shadow->setShadowPath(platform::Path::rect(m_shadowView->bounds()));
    addSubview(m_shadowView);

    m_dialogView = std::make_shared<platform::View>(m_dialogFrame);
    m_dialogView->setBackgroundColor(RQColor::tavoGrey40());
    m_dialogView->setClipsToBounds(true);
    m_dialogView->layer()->setCornerRadius(3);
    m_dialogView->layer()->setBorderWidth(3);
    m_dialogView->layer()->setBorderColor(RQColor::tavoEmployeeYellowColor());
    m_dialogView->addSubview(m_column);
    // Hidden like the background button, since building the dialog does not show it; that takes a
    // call to showDialog.
    m_dialogView->setHidden(true);
    addSubview(m_dialogView);
}

// --- Showing and hiding.

RQSlideUpDialog RQEmployeeUpgradeModalView::slide() const
{
    // Showing and hiding both take their parts and resting frame from here, so the two slides work
    // on the same views.
    return { m_backgroundButton, m_shadowView, m_dialogView, m_dialogFrame };
}

// A call while the dialog is showing does nothing, so the slide does not start over. The dialog is
// placed below the view's lower edge before it slides up to m_dialogFrame.
void RQEmployeeUpgradeModalView::showDialog()
{
    if (m_isShowing)
        return;
    m_isShowing = true;
    const auto slideUp = slide();
    slideUp.placeBelow(bounds().size.height);
    slideUp.slideIn(kAnimationDuration,
        platform::weakBlock(this, [](RQEmployeeUpgradeModalView& self, bool) {
            // Only the upgrade body has a web view; its scroll indicators flash to show that the
            // notes can be scrolled.
            if (self.m_releaseNotesWebView)
                if (const auto scroll = self.m_releaseNotesWebView->scrollView())
                    scroll->flashScrollIndicators();
        }));
}

// Both the count-down and the delayed hide after the main button end here. The flag is cleared
// before the animation starts, so a second call during the slide returns at once and the delegate
// is not told twice.
void RQEmployeeUpgradeModalView::_hideDialog()
{
    if (!m_isShowing)
        return;
    m_isShowing = false;
    // Drops whatever step is still waiting, so that no count-down title changes while the dialog
    // slides out.
    if (auto pending = std::exchange(m_pendingHide, nullptr))
        pending->cancel();
    slide().slideOut(bounds().size.height, kAnimationDuration,
        platform::weakBlock(this, [](RQEmployeeUpgradeModalView& self, bool) {
            auto protector = self.sharedAs<RQEmployeeUpgradeModalView>(); // The host removes and releases us.
            if (auto delegate = self.m_delegate.lock())
                delegate->employeeUpgradeModalViewDidDismiss(self);
        }));
}

// --- The buttons.

void RQEmployeeUpgradeModalView::_downloadButtonTouchUpInside()
{
    // The style decides which address counts; the other one is ignored even when it is set.
    const auto& url = m_values.style == kStyleOpenInternalApp ? m_values.redirectURL : m_values.downloadURL;
    auto& application = platform::Application::shared();
    if (url && platform::canOpenURL(*url))
        application.openURL(*url);
    if (m_pendingHide)
        m_pendingHide->cancel();
    // Scheduled whether or not an address was opened. It replaces a waiting count-down step, so
    // after this tap the dialog goes when kHideAfterOpening has passed, not at the end of the
    // count.
    m_pendingHide = platform::dispatchAfterMain(kHideAfterOpening,
        platform::weakBlock(this, [](RQEmployeeUpgradeModalView& self) { self._hideDialog(); }));
}

void RQEmployeeUpgradeModalView::_hideButtonTouchUpInside()
{
    // A second tap while counting down does not start another count.
    if (m_countingDown)
        return;
    m_countingDown = true;
    countDown(3);
}

// Each step sets the title and schedules the next one. From 3 the titles read 3, 2, 1 and 0 at
// one-second intervals, and the dialog starts to hide about three seconds after the tap.
void RQEmployeeUpgradeModalView::countDown(int secondsLeft)
{
    m_hideButton->setTitle("Hiding in " + std::to_string(secondsLeft) + "...", platform::ControlState::Normal);
    if (secondsLeft == 0) {
        _hideDialog();
        return;
    }
    // The timer is shared with the main button, so a hide scheduled there is taken back and the
    // count-down decides when the dialog goes.
    if (m_pendingHide)
        m_pendingHide->cancel();
    m_pendingHide = platform::dispatchAfterMain(std::chrono::seconds(1),
        platform::weakBlock(this, [secondsLeft](RQEmployeeUpgradeModalView& self) { self.countDown(secondsLeft - 1); }));
}

// --- The release notes.

bool RQEmployeeUpgradeModalView::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type)
{
    // Loads that are not link taps, such as that of the notes themselves, must be let through or
    // the page would stay blank. A tapped link opens outside the dialog, and false keeps the notes
    // in place.
    if (type != platform::WebNavigationType::LinkClicked)
        return true;
    platform::Application::shared().openURL(request.url);
    return false;
}

void RQEmployeeUpgradeModalView::webViewDidFinishLoad(platform::WebView&)
{
    removeReleaseNotesSpinner();
}

// A failed load ends the waiting too; without this the spinner would turn on over the empty notes.
void RQEmployeeUpgradeModalView::webViewDidFailLoad(platform::WebView&, const platform::Error&)
{
    removeReleaseNotesSpinner();
}

// Emptying the member first makes a repeated call harmless: a second report of a finished or
// failed load finds null and does nothing.
void RQEmployeeUpgradeModalView::removeReleaseNotesSpinner()
{
    if (auto spinner = std::exchange(m_releaseNotesSpinner, nullptr))
        spinner->removeFromSuperview();
}

// Gives the request screen a way to make this dialog through the seam alone. The dialog comes back
// with its delegate and presenting controller set but not yet shown, and both are passed as weak
// pointers, so the dialog does not keep its host alive through them.
void RQInstallEmployeeUpgradeModalView()
{
    RQRequestScreenSeam::shared().makeEmployeeUpgradeModalView
        = [](const platform::Rect& frame, const RQEmployeeUpgradeModalValues& values,
              std::weak_ptr<RQEmployeeUpgradeModalViewDelegate> delegate, std::weak_ptr<platform::ViewController> presenting) {
              auto dialog = RQEmployeeUpgradeModalView::create(frame, values);
              dialog->setDelegate(std::move(delegate));
              dialog->setPresentingViewController(std::move(presenting));
              return std::static_pointer_cast<RQRequestScreenDialog>(dialog);
          };
}

} // namespace rider
