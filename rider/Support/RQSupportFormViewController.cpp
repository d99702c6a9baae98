/*
 * Shows a support problem as a list of rows and sends the rider's answers as a ticket. viewDidLoad
 * builds the views and asks the server for the problem, whose sections and components then feed
 * the list. The components hold the answers: a row's control finds its component through the cell
 * it sits in and writes to it, and enableSubmitButton then checks the required ones. Rows are
 * drawn from the components, so a reloaded or reused row shows its answer again. Photos pass
 * through an action sheet and the library before they are stored.
 */
#include "rider/Support/RQSupportFormViewController.h"

#include "rider/Account/RQProfilePhotoPicking.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Support/RQSupportCategory.h"
#include "rider/Models/Support/RQSupportComponent.h"
#include "rider/Models/Support/RQSupportComponentSection.h"
#include "rider/Models/Support/RQSupportProblem.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Support/RQSupportFormAnswers.h"
#include "rider/Trip/RQTripDateText.h"
#include "rider/Trip/RQTripReceiptPopupViewController.h"
#include "rider/Trip/RQTripScreenParts.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQButtonCollectionViewCell.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQFormCollectionViewCell.h"
#include "rider/UI/RQInputCollectionViewCell.h"
#include "rider/UI/RQLinkCollectionViewCell.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQTextBodyCollectionViewCell.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace rider {

namespace {

using Type = RQSupportComponentType;
using Clock = std::chrono::system_clock;

// Space kept beside the trip text, around the submit button, and above and below the list's rows.
constexpr double kSupportFormInset = 15;
// Covers the trip text and the line of 1 under it, so the text itself gets 29.
constexpr double kSupportFormTripHeaderHeight = 30;
constexpr double kSupportFormPhotoRowHeight = 122;
// Applied to both sides of a chosen photo: 1000 by 500 becomes 600 by 300, which is 36 percent of
// the pixels.
constexpr double kSupportFormPhotoScale = 0.6;
constexpr const char* kSupportFormBigCamera = "camera-icon-big.png";
constexpr const char* kSupportFormSmallCamera = "camera-icon-small.png";

// The text a row's field shows for its stored answer. A date is stored as a moment and put into
// words here; pictures, numbers, booleans and a missing answer give none, which the callers show
// as an empty field.
std::optional<std::string> supportFormText(const RQSupportComponent& component)
{
    const auto& value = component.inputObject();
    if (!value)
        return std::nullopt;
    if (const auto* json = std::get_if<platform::Json>(&*value); json && json->is_string())
        return json->get<std::string>();
    if (const auto* date = std::get_if<Clock::time_point>(&*value))
        return RQSupportFormViewController::naturalLanguageDateString(*date);
    return std::nullopt;
}

// Null when there is no answer or the answer is of another kind. Callers take null as the sign to
// show the camera picture and to leave out the remove choice.
std::shared_ptr<platform::Image> supportFormPicture(const RQSupportComponent& component)
{
    const auto& value = component.inputObject();
    if (!value)
        return nullptr;
    const auto* image = std::get_if<std::shared_ptr<platform::Image>>(&*value);
    return image ? *image : nullptr;
}

// A tick is stored as the number 1 and a removed one as 0, the way
// collectionViewDidSelectItemAtIndexPath writes them. A boolean is not read as a tick.
bool supportFormTicked(const RQSupportComponent& component)
{
    const auto& value = component.inputObject();
    const auto* json = value ? std::get_if<platform::Json>(&*value) : nullptr;
    return json && json->is_number() && json->get<double>() == 1;
}

// switchDidValueChanged stores a boolean, but a number is taken too: 1 shows the switch on, while
// 0 and a missing answer show it off.
bool supportFormSwitchedOn(const RQSupportComponent& component)
{
    const auto& value = component.inputObject();
    const auto* json = value ? std::get_if<platform::Json>(&*value) : nullptr;
    return json && (json->is_boolean() ? json->get<bool>() : json->is_number() && json->get<double>() != 0);
}

// A tick row whose tick shows the row's answer alone: the kit's row flips its tick on every
// selection change, which the list also sends when it shows or reloads a row.
class RQSupportFormChoiceCell final : public RQCollectionViewCell {
public:
    using RQCollectionViewCell::RQCollectionViewCell;
    static std::shared_ptr<RQSupportFormChoiceCell> create() { return make<RQSupportFormChoiceCell>({}); }
    static std::string identifier() { return "RQSupportFormChoiceCell"; }
    // Calls the platform's version and so skips the one in RQCollectionViewCell, where the tick
    // would flip. The form sets the tick itself, when it builds the row and when
    // collectionViewDidSelectItemAtIndexPath changes the answer.
    void setSelected(bool selected) override { platform::CollectionViewCell::setSelected(selected); }
};

} // namespace

// The category, the receipt and the completion screen may be null: without a category no submit
// button is laid out and an empty problem id is asked for, without a receipt there is no trip
// header, and without a completion screen a filed ticket goes back one screen. The server is used
// without a check and must be given.
RQSupportFormViewController::RQSupportFormViewController(std::shared_ptr<RQSupportCategory> supportCategory,
    std::shared_ptr<RQTripReceipt> tripReceipt, std::shared_ptr<RQSupportServer> supportServer,
    std::shared_ptr<platform::ViewController> completionViewController)
    : m_supportCategory(std::move(supportCategory))
    , m_tripReceipt(std::move(tripReceipt))
    , m_supportServer(std::move(supportServer))
    , m_completionViewController(std::move(completionViewController))
{
}

RQSupportFormViewController::~RQSupportFormViewController() = default;

// The formatter is built on the first call and then kept, so it goes on using the locale that was
// current at that moment. The time of day is left out, and the present moment is passed along
// because the wording is relative to it.
std::string RQSupportFormViewController::naturalLanguageDateString(Clock::time_point date)
{
    static auto* formatter = new platform::RelativeDateFormatter(
        platform::Locale::current().identifier(), std::nullopt, platform::RelativeDateFormatter::TimeStyle::None);
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    return formatter->stringFromDate(seconds, platform::Clock::current().secondsSince1970());
}

// Follows the category's kind, which is known from the start, and not the problem, which arrives
// later. A null category counts as Category and gets no button.
bool RQSupportFormViewController::submitButtonIsLaidOut() const
{
    const auto type = m_supportCategory ? m_supportCategory->type() : RQSupportCategoryType::Category;
    return type == RQSupportCategoryType::SelfService || type == RQSupportCategoryType::Issue;
}

// Builds the views once and then starts the fetch. The form hands itself out through sharedAs as
// delegate and data source, so it must already be held by a shared pointer when its view loads.
void RQSupportFormViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    root->setAccessibilityIdentifier("supportForm");

    // The title is chosen before the problem arrives, when its kind is not known yet.
    const auto title = localizedCapitals("tell_us_more");
    setTitle(title);
    const auto& bar = titleBar();
    bar->setTitle(title, false);
    bar->setDelegate(sharedAs<RQSupportFormViewController>());
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"));
        back->setAccessibilityIdentifier("supportForm.back");
    }
    // The header exists only with a receipt; layout tests m_tripContainer to see whether to make
    // room for it.
    if (m_tripReceipt)
        buildTripHeader();

    m_collectionView = RQCollectionView::create({}, 2);
    m_collectionView->setBackgroundColor(RQColor::clearColor());
    m_collectionView->collectionView()->setBackgroundColor(RQColor::clearColor());
    m_collectionView->setContentInset({ kSupportFormInset, 0, kSupportFormInset, 0 });
    // Each identifier dequeued in collectionViewCellForItemAtIndexPath has to be registered here
    // with the class it is cast to there: the casts are static and would not notice another class.
    m_collectionView->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
    m_collectionView->registerClass(RQSupportFormChoiceCell::identifier(), [] { return RQSupportFormChoiceCell::create(); });
    m_collectionView->registerClass(
        RQButtonCollectionViewCell::identifier(), [] { return RQButtonCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQTextBodyCollectionViewCell::identifier(), [] { return RQTextBodyCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQInputCollectionViewCell::identifier(), [] { return RQInputCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQFormCollectionViewCell::identifier(), [] { return RQFormCollectionViewCell::create(); });
    m_collectionView->registerClass(
        RQLinkCollectionViewCell::identifier(), [] { return RQLinkCollectionViewCell::create(); });
    m_collectionView->setDataSource(sharedAs<RQSupportFormViewController>());
    m_collectionView->setDelegate(sharedAs<RQSupportFormViewController>());
    m_collectionView->setAccessibilityIdentifier("supportForm.list");
    root->addSubview(m_collectionView);

    m_submitButton = RQButton::buttonWithStyle(3);
    m_submitButton->setTitle(localizedCapitals("submit"));
    // Stays off until enableSubmitButton finds a loaded problem whose required components are
    // answered.
    m_submitButton->setEnabled(false);
    m_submitButton->setAccessibilityIdentifier("supportForm.submit");
    m_submitButton->addTarget(
        this, &RQSupportFormViewController::submitButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    root->addSubview(m_submitButton);

    // One picker serves all date rows. It is not added to the screen here but becomes the input
    // view of a date row's field, and m_datePickerPath tells which row its changes go to.
    m_datePicker = platform::DatePicker::create({ 0, 0, root->bounds().width(), platform::DatePicker::kHeight });
    m_datePicker->setBackgroundColor(RQColor::whiteColor());
    m_datePicker->setDatePickerMode(platform::DatePickerMode::Date);
    m_datePicker->addTarget(
        this, &RQSupportFormViewController::datePickerDidChange, platform::ControlEvent::ValueChanged);

    // The bar is raised last, so it ends up above the trip header, and both lie above the list.
    if (m_tripContainer)
        root->bringSubviewToFront(*m_tripContainer);
    root->bringSubviewToFront(*bar);
    // Comes last because the reply fills m_collectionView and switches m_submitButton, which must
    // exist by then.
    fetchProblem();
}

// Needs a receipt, as it reads m_tripReceipt without a check. Besides the strip with the trip it
// turns on the title bar's right button, which opens the receipt.
void RQSupportFormViewController::buildTripHeader()
{
    const auto& root = view();
    m_tripContainer = platform::View::create();
    m_tripContainer->setBackgroundColor(RQColor::whiteColor());
    m_tripContainer->setAccessibilityIdentifier("supportForm.trip");
    m_tripLabel = platform::Label::create();
    m_tripLabel->setBackgroundColor(RQColor::whiteColor());
    m_tripLabel->setTextColor(RQColor::tavoBlack40());
    m_tripLabel->setFont(RQFont::news12());
    m_tripLabel->setTextAlignment(platform::TextAlignment::Center);
    std::string text = RQTripDateText(m_tripReceipt->date()) + " ";
    const auto pickup = m_tripReceipt->pickupAddress().value_or("");
    const auto dropoff = m_tripReceipt->dropoffAddress().value_or("");
    // Each address brings its own bullet, so an empty one leaves no stray mark: pickup A and
    // dropoff B give the date followed by "• A • B", and B alone gives the date and "• B". The
    // space after the date serves the first bullet; another is added only when a pickup came
    // before.
    if (!pickup.empty())
        text += "\u2022 " + pickup;
    if (!dropoff.empty())
        text += (pickup.empty() ? "" : " ") + std::string("\u2022 ") + dropoff;
    m_tripLabel->setText(text);
    m_tripContainer->addSubview(m_tripLabel);
    m_tripLabelLine = platform::View::create();
    m_tripLabelLine->setBackgroundColor(RQColor::tavoGrey80());
    m_tripContainer->addSubview(m_tripLabelLine);
    root->addSubview(m_tripContainer);

    const auto& bar = titleBar();
    bar->setRightButtonVisible(true);
    if (auto receipt = bar->rightButton()) {
        receipt->setTitle(localizedCapitals("receipt"));
        receipt->setAccessibilityIdentifier("supportForm.receipt");
    }
}

// Stacks the title bar, the trip header and the list from the top and holds the submit button at
// the bottom. It has to run again when the problem arrives, since the end of the list depends on
// the problem's type.
void RQSupportFormViewController::viewDidLayoutSubviews()
{
    RQViewController::viewDidLayoutSubviews();
    // The list stands for all the views made in viewDidLoad: without it there is nothing to place
    // yet.
    if (!m_collectionView)
        return;
    const auto bounds = view()->bounds();
    const double barHeight = titleBarHidden() ? 0 : RQTitleBar::height();
    double top = barHeight;
    if (m_tripContainer) {
        m_tripContainer->setFrame({ 0, barHeight, bounds.width(), kSupportFormTripHeaderHeight });
        m_tripLabel->setFrame({ kSupportFormInset, 0, bounds.width() - 2 * kSupportFormInset, kSupportFormTripHeaderHeight - 1 });
        m_tripLabelLine->setFrame({ 0, kSupportFormTripHeaderHeight - 1, bounds.width(), 1 });
        top += kSupportFormTripHeaderHeight;
    }
    const bool laidOut = submitButtonIsLaidOut();
    m_submitButton->setHidden(!laidOut);
    const double buttonHeight = RQButton::height();
    const double buttonTop = bounds.height() - kSupportFormInset - buttonHeight;
    if (laidOut)
        m_submitButton->setFrame({ kSupportFormInset, buttonTop, bounds.width() - 2 * kSupportFormInset, buttonHeight });
    // An issue or form (and a problem not yet arrived) ends its list above the submit button.
    const bool issue = !m_supportProblem || m_supportProblem->type() == RQSupportProblemType::Issue;
    // With a view 568 high and a button 44 high, for example, the button starts at 568 - 15 - 44 =
    // 509 and the list ends at 504. Without a button the list runs to the bottom edge.
    const double bottom = issue && laidOut ? buttonTop - 5 : bounds.height();
    // In a very low view the bottom may lie above the top; the height then stops at 0 instead of
    // turning negative.
    m_collectionView->setFrame({ 0, top, bounds.width(), std::max(0.0, bottom - top) });
}

// The form follows the keyboard only between appearing and disappearing: viewWillDisappear drops
// both tokens and the next appearance takes new ones. The handlers are bound weakly, so the
// notification centre does not keep the form alive.
void RQSupportFormViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    m_keyboardWillShowObserver = center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQSupportFormViewController::keyboardWillShow));
    m_keyboardWillHideObserver = center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQSupportFormViewController::keyboardWillHide));
}

void RQSupportFormViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    m_keyboardWillShowObserver = {};
    m_keyboardWillHideObserver = {};
}

// Serves the first load and each retry. The reply is bound weakly and does nothing once the form
// is gone. The overlay is taken out of m_loadingView before it fades, so a retry can put a new one
// there.
void RQSupportFormViewController::fetchProblem()
{
    m_loadingView = RQAddTripLoadingOverlay(*view());
    const auto problemId = m_supportCategory ? m_supportCategory->categoryId().value_or("") : std::string();
    m_supportServer->requestProblemDetailsWithProblemId(problemId,
        platform::weakBlock(this, [](RQSupportFormViewController& self, std::shared_ptr<RQSupportProblem> problem,
                                      std::optional<platform::Error> error) {
            RQFadeOutTripLoadingOverlay(std::exchange(self.m_loadingView, nullptr));
            // A reply without a problem counts as a failure even when it carries no error, so the
            // problem is not null below this point.
            if (error || !problem) {
                self.problemFetchFailed();
                return;
            }
            // The problem is stored before the reload, since the list reads its counts and rows
            // from it. The layout is asked for because the list's end depends on the problem's
            // type, and the submit check runs at once because a form with no required component
            // can be sent unanswered.
            self.m_supportProblem = std::move(problem);
            self.m_collectionView->reloadData();
            self.view()->setNeedsLayout();
            self.enableSubmitButton();
        }));
}

// m_supportProblem is still null here, so the list stays empty and the submit button off until a
// retry succeeds. The retry holds the form weakly, as the alert may outlast it.
void RQSupportFormViewController::problemFetchFailed()
{
    // An empty form with no word would leave the rider waiting for nothing: say so, and offer
    // to ask again.
    platform::log("support form: the problem did not load");
    auto alert = RQAlertController::alertControllerWithTitle(localized("error"), localized("network_error"), 0);
    alert->addAction(RQAlertAction::actionWithTitle(
        localized("try_again"), 0, [weak = weakAs<RQSupportFormViewController>()](RQAlertAction&) {
            if (auto self = weak.lock())
                self->fetchProblem();
            return true;
        }));
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 3, nullptr));
    alert->show();
}

void RQSupportFormViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

// Puts the popup over the whole form as a child screen: the child is registered before its view
// goes in and told of its parent afterwards.
void RQSupportFormViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (!m_tripReceipt)
        return;
    auto popup = RQTripReceiptPopupViewController::create(m_tripReceipt, m_supportServer);
    addChildViewController(popup);
    popup->view()->setFrame(view()->bounds());
    view()->addSubview(popup->view());
    popup->didMoveToParentViewController(sharedAs<platform::ViewController>());
}

// The way from a list position to its component, used for rows, sizes and events alike. It gives
// null before the problem has arrived and for a position outside it, so callers test the result
// instead of the path. The section has to be checked first, because the item is compared with that
// section's components.
std::shared_ptr<RQSupportComponent> RQSupportFormViewController::componentAt(const platform::IndexPath& path) const
{
    if (!m_supportProblem || path.section < 0
        || path.section >= static_cast<int>(m_supportProblem->componentSections().size()))
        return nullptr;
    const auto& components = m_supportProblem->componentSections()[static_cast<std::size_t>(path.section)]->components();
    if (path.item < 0 || path.item >= static_cast<int>(components.size()))
        return nullptr;
    return components[static_cast<std::size_t>(path.item)];
}

// There are no sections until the problem is there, so the list can be laid out while the fetch
// still runs.
std::optional<int> RQSupportFormViewController::numberOfSectionsInCollectionView(RQCollectionView&)
{
    return m_supportProblem ? static_cast<int>(m_supportProblem->componentSections().size()) : 0;
}

int RQSupportFormViewController::collectionViewNumberOfItemsInSection(RQCollectionView&, int section)
{
    if (!m_supportProblem || section < 0 || section >= static_cast<int>(m_supportProblem->componentSections().size()))
        return 0;
    return static_cast<int>(m_supportProblem->componentSections()[static_cast<std::size_t>(section)]->components().size());
}

std::optional<std::string> RQSupportFormViewController::collectionViewTitleForHeaderInSection(RQCollectionView&, int section)
{
    if (!m_supportProblem || section < 0 || section >= static_cast<int>(m_supportProblem->componentSections().size()))
        return std::nullopt;
    return m_supportProblem->componentSections()[static_cast<std::size_t>(section)]->title();
}

// Builds a row from its component: title, placeholder and stored answer. Rows are reused, so a
// case sets again what an earlier component may have left, and it removes the form as a target
// before adding it, so that one tap is not handled twice. Types without a case of their own go on
// to the form row at the end, which a second switch adjusts.
std::shared_ptr<platform::CollectionViewCell> RQSupportFormViewController::collectionViewCellForItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    const auto component = componentAt(path);
    if (!component)
        return nullptr;
    const auto title = component->title().value_or("");
    const auto placeholder = component->placeholderTitle().value_or("");
    auto textDelegate = std::static_pointer_cast<platform::TextViewDelegate>(sharedAs<RQSupportFormViewController>());
    // Without a form id the position in the section is used, so such names can repeat between
    // sections.
    const std::string identifier = "supportForm.row." + component->formId().value_or(std::to_string(path.item));
    switch (component->type()) {
    case Type::Header:
    case Type::Body: {
        auto cell = std::static_pointer_cast<RQTextBodyCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQTextBodyCollectionViewCell::identifier(), path));
        cell->textLabel()->setFont(component->type() == Type::Header ? RQFont::narrowNews16() : RQFont::news13());
        cell->textLabel()->setText(title);
        cell->setAccessibilityIdentifier(identifier);
        return cell;
    }
    case Type::TextArea: {
        auto cell = std::static_pointer_cast<RQInputCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQInputCollectionViewCell::identifier(), path));
        cell->textLabel()->setText(capitals(title));
        const auto& field = cell->textView();
        field->setDelegate(textDelegate);
        field->setPlaceholder(placeholder);
        field->setInputView(nullptr);
        field->setInputAccessoryView(nullptr);
        // A reloaded row shows what the rider wrote (adding a photo reloads the rows).
        field->setText(supportFormText(*component).value_or(""));
        // The number of photos decides what the buttons show. With two photos, tags 0 and 1 show
        // them, tag 2 shows the small camera for adding another, and higher tags are hidden. With
        // none, only tag 0 is left, in a style of its own on white.
        const auto& photos = component->optionalInputObjects();
        // The buttons are unhooked and hidden first, as a reused row may come from a component
        // that took photos.
        for (const auto& button : cell->optionalButtons()) {
            button->removeTarget(this);
            button->setHidden(true);
        }
        if (component->hasOptionalPhoto()) {
            // Input style 1 means that photos may be added but none has been, 2 that there are
            // some, and 0 below that the row takes none.
            // collectionViewLayoutSizeForItemAtIndexPath picks the height by the same rule, so the
            // two have to change together.
            cell->setInputStyle(photos.empty() ? 1 : 2);
            for (const auto& button : cell->optionalButtons()) {
                const auto tag = static_cast<std::size_t>(button->tag());
                button->setStyle(tag == 0 && photos.empty() ? 17 : 45);
                button->setBackgroundColor(tag == 0 && photos.empty() ? RQColor::whiteColor() : RQColor::clearColor());
                button->setImage(tag < photos.size() ? photos[tag] : platform::Image::named(kSupportFormSmallCamera));
                button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFill);
                button->setHidden(tag > photos.size());
                button->setAccessibilityIdentifier(identifier + ".photo" + std::to_string(tag));
                button->addTarget(this, &RQSupportFormViewController::photoInputButtonTouchUpInside,
                    platform::ControlEvent::TouchUpInside);
            }
        } else {
            cell->setInputStyle(0);
        }
        cell->setAccessibilityIdentifier(identifier);
        field->setAccessibilityIdentifier(identifier + ".text");
        return cell;
    }
    case Type::MultipleChoice:
    case Type::Toggle: {
        const bool choice = component->type() == Type::MultipleChoice;
        auto cell = std::static_pointer_cast<RQCollectionViewCell>(list.dequeueReusableCellWithIdentifier(
            choice ? RQSupportFormChoiceCell::identifier() : RQCollectionViewCell::identifier(), path));
        cell->setStyle(0);
        cell->textLabel()->setText(title);
        if (component->type() == Type::MultipleChoice) {
            cell->setAccessoryStyle(3);
            // The tick shows the row's answer, also after the rows are reloaded.
            cell->accessoryView()->setHidden(!supportFormTicked(*component));
        } else {
            cell->setAccessoryStyle(2);
            const auto& toggle = cell->switchView();
            toggle->removeTarget(this);
            toggle->setOn(supportFormSwitchedOn(*component), platform::Animated::No);
            toggle->setAccessibilityIdentifier(identifier + ".switch");
            toggle->addTarget(this, &RQSupportFormViewController::switchDidValueChanged, platform::ControlEvent::ValueChanged);
        }
        // A reused row may have had another accessory: lay it out anew.
        cell->setNeedsUpdateConstraints();
        cell->setAccessibilityIdentifier(identifier);
        return cell;
    }
    case Type::Photo: {
        auto cell = std::static_pointer_cast<RQButtonCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQButtonCollectionViewCell::identifier(), path));
        cell->textLabel()->setText(capitals(title));
        const auto& button = cell->button();
        button->removeTarget(this);
        button->setEnabled(true);
        button->setStyle(2);
        button->setTitle(std::string());
        button->imageView()->setContentMode(platform::ContentMode::ScaleAspectFill);
        // The tag is the row's item here but a photo's index in a text area, so the component's
        // type is checked before a tag is read as an index.
        button->setTag(path.item);
        auto picture = supportFormPicture(*component);
        button->setImage(picture ? picture : platform::Image::named(kSupportFormBigCamera));
        button->setAccessibilityIdentifier(identifier + ".photo");
        button->addTarget(
            this, &RQSupportFormViewController::photoInputButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
        cell->setAccessibilityIdentifier(identifier);
        return cell;
    }
    case Type::Link: {
        auto cell = std::static_pointer_cast<RQLinkCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQLinkCollectionViewCell::identifier(), path));
        const auto& link = cell->linkButton();
        link->removeTarget(this);
        link->setTitle(title);
        link->setAccessibilityIdentifier(identifier + ".link");
        link->addTarget(this, &RQSupportFormViewController::linkButtonPressed, platform::ControlEvent::TouchUpInside);
        cell->setAccessibilityIdentifier(identifier);
        return cell;
    }
    default:
        break;
    }
    auto cell = std::static_pointer_cast<RQFormCollectionViewCell>(
        list.dequeueReusableCellWithIdentifier(RQFormCollectionViewCell::identifier(), path));
    cell->textLabel()->setText(capitals(title));
    const auto& field = cell->textView();
    field->setDelegate(textDelegate);
    installToolbarOnTextView(*field);
    field->setPlaceholder(placeholder);
    // A plain number row is the starting state, and the switch below changes only what its type
    // needs. Without the resets a reused row could keep the date picker or the flag of an earlier
    // component.
    cell->setFormStyle(0);
    field->setKeyboardType(platform::KeyboardType::NumberPad);
    field->setInputView(nullptr);
    cell->imageView()->setImage(nullptr);
    switch (component->type()) {
    case Type::Date:
        field->setInputView(m_datePicker);
        m_datePicker->setTag(path.item);
        cell->setFormStyle(3);
        break;
    case Type::Currency:
        field->setKeyboardType(platform::KeyboardType::DecimalPad);
        break;
    case Type::Phone:
        field->setKeyboardType(platform::KeyboardType::PhonePad);
        cell->setFormStyle(1);
        // The flag is that of the device's region, the one the phone text is formatted for; a
        // locale without a country looks up an empty code.
        cell->imageView()->setImage(RQCountryInfo::flagForISO2(platform::Locale::current().countryCode().value_or("")));
        break;
    case Type::Dropdown:
        cell->setFormStyle(3);
        break;
    case Type::TextInput:
        field->setKeyboardType(platform::KeyboardType::ASCIICapable);
        // This keyboard has a return key, which shouldChangeTextInRange turns into the end of the
        // edit, so the Done bar is taken off again.
        field->setInputAccessoryView(nullptr);
        break;
    default:
        break;
    }
    // The stored answer comes back as text: a date in words, an amount or a phone number as it was
    // left.
    field->setText(supportFormText(*component).value_or(""));
    cell->setAccessibilityIdentifier(identifier);
    field->setAccessibilityIdentifier(identifier + ".text");
    return cell;
}

// The type switch has to follow the one in collectionViewCellForItemAtIndexPath, since the heights
// belong to the row classes built there. A position without a component takes no room.
std::optional<platform::Size> RQSupportFormViewController::collectionViewLayoutSizeForItemAtIndexPath(
    RQCollectionView& list, RQCollectionViewLayout& layout, const platform::IndexPath& path)
{
    const auto component = componentAt(path);
    if (!component)
        return platform::Size {};
    const double listWidth = list.bounds().width();
    double width = RQCollectionViewCell::cellWidthWithStyle(4, listWidth);
    // Two half rows and a gap of 15 fill one full row: out of 290, each gets 145 - 7.5 = 137.5.
    if (component->isHalfWidth())
        width = width / 2 - 7.5;
    double height = 0;
    switch (component->type()) {
    case Type::Header:
        height = 30;
        break;
    case Type::Body:
        height = RQTextBodyCollectionViewCell::cellHeightWithText(component->title(), width);
        break;
    case Type::TextArea:
        height = RQInputCollectionViewCell::cellHeightWithInputStyle(
            !component->hasOptionalPhoto() ? 0 : component->optionalInputObjects().empty() ? 1 : 2);
        break;
    case Type::MultipleChoice:
    case Type::Toggle: {
        // The whole width the section leaves: a row wider than that would push its switch off
        // the screen in a section that keeps the layout's insets.
        const auto first = componentAt({ path.section, 0 });
        // The section's first component decides whether there are insets, as it does in
        // collectionViewLayoutInsetForSectionAtIndex. With insets of 15 on either side a list 320
        // wide gives 290; with a multiple choice first the row gets all 320. The half width worked
        // out above is overwritten for these rows.
        const bool insetFree = first && first->type() == Type::MultipleChoice;
        const auto insets = insetFree ? platform::EdgeInsets {} : layout.sectionInset();
        width = listWidth - insets.left - insets.right;
        height = RQCollectionViewCell::cellHeightWithStyle(4);
        break;
    }
    case Type::Photo:
        height = kSupportFormPhotoRowHeight;
        break;
    case Type::Link:
        height = RQLinkCollectionViewCell::cellHeight();
        break;
    default:
        height = RQFormCollectionViewCell::cellHeight();
        break;
    }
    return platform::Size { width, height };
}

// Tapping the row itself means something only for a multiple choice; other rows are answered
// through the field, switch, button or link inside them, or have nothing to answer.
std::optional<bool> RQSupportFormViewController::collectionViewShouldSelectItemAtIndexPath(
    RQCollectionView&, const platform::IndexPath& path)
{
    const auto component = componentAt(path);
    return component && component->type() == Type::MultipleChoice;
}

// Rows touch each other in a section that starts with a multiple choice; none leaves the spacing
// to the layout. Only the first component is looked at, so the whole section follows it.
std::optional<double> RQSupportFormViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int section)
{
    if (auto first = componentAt({ section, 0 }); first && first->type() == Type::MultipleChoice)
        return 0.0;
    return std::nullopt;
}

// Has to agree with the width in collectionViewLayoutSizeForItemAtIndexPath: choice rows run from
// edge to edge there, and with insets here they would be wider than the room left.
std::optional<platform::EdgeInsets> RQSupportFormViewController::collectionViewLayoutInsetForSectionAtIndex(
    RQCollectionView&, RQCollectionViewLayout&, int section)
{
    if (auto first = componentAt({ section, 0 }); first && first->type() == Type::MultipleChoice)
        return platform::EdgeInsets {};
    return std::nullopt;
}

// Deselecting at once lets the same row be tapped again to take its tick away. Each row is ticked
// on its own, and choosing one leaves the others as they are. Unticking stores 0 and not an empty
// answer, which RQSupportFormComponentHasValue still counts as unanswered.
void RQSupportFormViewController::collectionViewDidSelectItemAtIndexPath(
    RQCollectionView& list, const platform::IndexPath& path)
{
    list.deselectItemAtIndexPath(path, platform::Animated::Yes);
    const auto component = componentAt(path);
    if (!component || component->type() != Type::MultipleChoice)
        return;
    const bool ticked = !supportFormTicked(*component);
    component->setInputObject(platform::Json(ticked ? 1 : 0));
    // The tick changes in place, without a reload. When the list gives no cell for the row, the
    // tick is drawn from the stored answer the next time the row is built.
    if (auto cell = std::dynamic_pointer_cast<RQCollectionViewCell>(list.cellForItemAtIndexPath(path)))
        cell->accessoryView()->setHidden(!ticked);
    enableSubmitButton();
}

// Climbs from a control through its superviews to the first list cell and asks the list for that
// cell's place. Looking the row up at the time of the event, instead of storing it in the control,
// keeps it right across sections, reloads and reuse. A view outside any cell gives none.
std::optional<platform::IndexPath> RQSupportFormViewController::indexPathFromSubview(const platform::View& view) const
{
    for (auto at = view.shared_from_this(); at;) {
        auto asView = std::dynamic_pointer_cast<const platform::View>(at);
        if (!asView)
            break;
        if (auto cell = std::dynamic_pointer_cast<const platform::CollectionViewCell>(asView))
            return m_collectionView->indexPathForCell(*cell);
        at = asView->superview();
    }
    return std::nullopt;
}

std::shared_ptr<RQSupportComponent> RQSupportFormViewController::componentFromViewInCollectionViewCell(
    const platform::View& view) const
{
    auto path = indexPathFromSubview(view);
    return path ? componentAt(*path) : nullptr;
}

// Number and phone pads have no return key, so these rows need a Done button to end the edit. The
// bar hangs on a field inside the form, and a strong hold on the form in its action would close a
// circle that keeps both alive, hence the weak one.
void RQSupportFormViewController::installToolbarOnTextView(platform::TextView& field)
{
    auto bar = platform::Toolbar::create({ 0, 0, view()->bounds().width(), platform::Toolbar::kHeight });
    bar->setBackgroundColor(RQColor::whiteColor());
    bar->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    bar->setAccessibilityIdentifier("supportForm.doneBar");
    bar->setItems({ platform::BarButtonItem::flexibleSpace(),
        platform::BarButtonItem::button(localized("done"), platform::BarButtonItemStyle::Done,
            [weak = weakAs<RQSupportFormViewController>()] {
                if (auto self = weak.lock())
                    self->numpadDoneButtonPressed();
            }) });
    field.setInputAccessoryView(bar);
}

// Ending the edit leads to textViewDidEndEditing, which is where the answer gets stored.
void RQSupportFormViewController::numpadDoneButtonPressed()
{
    view()->endEditing(true);
}

// True lets the typed edit through; false means that it was refused or that the field's text has
// already been set here. The component is not written in either case: that waits for the end of
// the edit.
bool RQSupportFormViewController::shouldChangeTextInRange(
    platform::TextView& field, platform::TextRange range, std::string_view replacement)
{
    // Return ends the edit in all kinds of rows, text areas included. Only a lone line break is
    // caught, so pasted text with breaks inside it goes on to the rules below.
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    const auto component = componentFromViewInCollectionViewCell(field);
    if (!component)
        return true;
    if (component->type() == Type::Currency) {
        // Typing 5 into an empty row sets "$5" here; typing 2 after it gives none, and the edit
        // goes through to make "$52".
        if (auto whole = RQSupportFormCurrencyText(field.text(), range, replacement)) {
            field.setText(*whole);
            return false;
        }
        return true;
    }
    if (component->type() == Type::Phone) {
        // The formatted number replaces the whole text, so the typed edit must not be applied on
        // top of it.
        field.setText(RQSupportFormPhoneText(field.text(), range, replacement));
        return false;
    }
    return true;
}

// Moves the row to the middle of the list and notes what the edit belongs to. For a date row it
// also sets m_datePickerPath, without which datePickerDidChange would ignore the picker.
void RQSupportFormViewController::textViewDidBeginEditing(platform::TextView& field)
{
    auto path = indexPathFromSubview(field);
    if (!path)
        return;
    m_collectionView->scrollToItemAtIndexPath(
        *path, platform::CollectionViewScrollPosition::CenteredVertically, platform::Animated::Yes);
    const auto component = componentAt(*path);
    // Kept for the end of the edit: the row may be reused for another component by then.
    m_editingComponent = component;
    if (component && component->type() == Type::Date) {
        m_datePickerPath = path;
        // The picker starts at the row's date when it has one.
        if (const auto& value = component->inputObject())
            if (const auto* date = std::get_if<Clock::time_point>(&*value))
                m_datePicker->setDate(*date);
    }
}

// Stores the field's text, or the picker's date, in the component kept by textViewDidBeginEditing.
// The field's own row is asked only when none was kept, as its cell may stand for another
// component by now.
void RQSupportFormViewController::textViewDidEndEditing(platform::TextView& field)
{
    // Keeps the form alive until the method returns, whatever the calls below let go of.
    auto protector = sharedAs<RQSupportFormViewController>();
    auto component = std::exchange(m_editingComponent, nullptr);
    if (!component)
        component = componentFromViewInCollectionViewCell(field);
    if (component) {
        if (component->type() == Type::Date) {
            // The picker's date is taken whether or not it was moved, so opening a date row and
            // leaving it is enough to answer it. Clearing the path afterwards keeps later picker
            // changes away from this row.
            component->setInputObject(m_datePicker->date());
            field.setText(naturalLanguageDateString(m_datePicker->date()));
            m_datePickerPath.reset();
        } else {
            const auto text = field.text();
            // An emptied field stores no answer instead of an empty text; a required row then
            // holds the ticket back again.
            component->setInputObject(text.empty() ? std::nullopt : std::optional<RQSupportInputObject>(platform::Json(text)));
        }
    }
    enableSubmitButton();
}

// Shows the date in the field while the picker moves; it becomes the answer only in
// textViewDidEndEditing. Without a path no date row is being edited, and without a cell there is
// no field to update.
void RQSupportFormViewController::datePickerDidChange()
{
    if (!m_datePickerPath)
        return;
    auto cell = std::dynamic_pointer_cast<RQFormCollectionViewCell>(m_collectionView->cellForItemAtIndexPath(*m_datePickerPath));
    if (cell)
        cell->textView()->setText(naturalLanguageDateString(m_datePicker->date()));
}

// A switch turned off again stores false, which counts as no answer, so a required switch has to
// be on before the ticket can be sent.
void RQSupportFormViewController::switchDidValueChanged(platform::Control& sender)
{
    const auto component = componentFromViewInCollectionViewCell(sender);
    auto toggle = dynamic_cast<platform::Switch*>(&sender);
    if (!component || !toggle)
        return;
    component->setInputObject(platform::Json(toggle->isOn()));
    enableSubmitButton();
}

// The address is read from the component when the link is tapped; a link without one does nothing.
void RQSupportFormViewController::linkButtonPressed(platform::Control& sender)
{
    const auto component = componentFromViewInCollectionViewCell(sender);
    if (!component || !component->faqURLString() || component->faqURLString()->empty())
        return;
    platform::Application::shared().openURL(*component->faqURLString());
}

// Ends a running edit first, so that the field being typed in stores its text before the required
// components are checked. This also puts the keyboard away, so the call belongs after a finished
// answer and not after each keystroke. Before the problem arrives the check gets null and the
// button stays off.
void RQSupportFormViewController::enableSubmitButton()
{
    view()->endEditing(true);
    m_submitButton->setEnabled(RQSupportFormCanSubmit(m_supportProblem.get()));
}

// Decides whether the sheet offers to remove a photo. In a text area with two photos the buttons
// tagged 0 and 1 show one, and the camera button tagged 2 does not. A photo row has a single
// picture, so having one stored is enough.
bool RQSupportFormViewController::selectedPhotoButtonShowsPhoto() const
{
    if (!m_selectedPhotoComponent || !m_selectedPhotoButton)
        return false;
    if (m_selectedPhotoComponent->hasOptionalPhoto() && m_selectedPhotoComponent->type() != Type::Photo)
        return m_selectedPhotoButton->tag() >= 0
            && static_cast<std::size_t>(m_selectedPhotoButton->tag()) < m_selectedPhotoComponent->optionalInputObjects().size();
    return supportFormPicture(*m_selectedPhotoComponent) != nullptr;
}

// Remembers the tapped button and its component, because the sheet and the library answer later.
// They stay set until a photo is stored or removed or the rider backs out. The component is kept
// rather than its position, so a reload in between does not send the photo to another row.
void RQSupportFormViewController::photoInputButtonTouchUpInside(platform::Control& sender)
{
    auto button = std::dynamic_pointer_cast<RQButton>(sender.shared_from_this());
    m_selectedPhotoButton = button;
    m_selectedPhotoComponent = componentFromViewInCollectionViewCell(sender);
    if (!button || !m_selectedPhotoComponent)
        return;
    std::vector<std::string> choices { localized("take_photo"), localized("choose_from_library") };
    if (selectedPhotoButtonShowsPhoto())
        choices.push_back(localized("fare_split_remove"));
    m_photoSheet = platform::ActionSheet::create(std::nullopt,
        std::static_pointer_cast<platform::ActionSheetDelegate>(sharedAs<RQSupportFormViewController>()),
        localized("cancel"), std::nullopt, choices);
    // The indices follow the order of `choices`: take 0, library 1 and, where it is offered,
    // remove 2, with -1 when there is nothing to remove. A choice put in at another place has to
    // move them as well.
    m_photoSheetTakeIndex = 0;
    m_photoSheetLibraryIndex = 1;
    m_photoSheetRemoveIndex = choices.size() > 2 ? 2 : -1;
    m_photoSheet->setActionSheetStyle(platform::ActionSheetStyle::BlackTranslucent);
    m_photoSheet->showInView(*view());
}

// Handles the tapped choice while the sheet is still closing. A removal is done at once, a photo
// to be chosen is only noted in m_photoPickPending, and another choice, such as cancel, forgets
// the button and the component.
void RQSupportFormViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, int index)
{
    if (&sheet != m_photoSheet.get())
        return;
    m_photoSheet.reset();
    if (index == m_photoSheetRemoveIndex && m_selectedPhotoComponent && m_selectedPhotoButton) {
        auto component = std::exchange(m_selectedPhotoComponent, nullptr);
        auto button = std::exchange(m_selectedPhotoButton, nullptr);
        if (component->hasOptionalPhoto() && component->type() != Type::Photo) {
            auto& photos = component->optionalInputObjects();
            const auto tag = static_cast<std::size_t>(button->tag());
            // Taking tag 1 out of the photos A, B and C leaves A and C, and the reload then shows
            // C on the button tagged 1. A tag beyond the photos removes nothing.
            if (tag < photos.size())
                photos.erase(photos.begin() + static_cast<std::ptrdiff_t>(tag));
            m_collectionView->reloadData();
        } else {
            // A photo row has one picture, so clearing the answer and showing the camera on its
            // button is enough without a reload.
            component->setInputObject(std::nullopt);
            button->setImage(platform::Image::named(kSupportFormBigCamera));
        }
        // A required photo taken away holds the ticket back again.
        enableSubmitButton();
        return;
    }
    if (index == m_photoSheetTakeIndex || index == m_photoSheetLibraryIndex) {
        // The platform takes no pictures with a camera (the desktop has none to offer), so taking a
        // photo means choosing one from the library as well.
        // Once the sheet has gone, so that the library (or an error) shows over the form itself.
        m_photoPickPending = true;
        return;
    }
    m_selectedPhotoComponent.reset();
    m_selectedPhotoButton.reset();
}

// Goes on to the library only when a choice set the flag, as a sheet can also be dismissed by
// cancelling. The flag is cleared as it is read, so one choice opens the library once.
void RQSupportFormViewController::actionSheetDidDismissWithButtonIndex(platform::ActionSheet&, int)
{
    if (std::exchange(m_photoPickPending, false))
        pickPhoto();
}

// The selection made in photoInputButtonTouchUpInside has to end on each path: no file clears it
// quietly, a file that cannot be read clears it and tells the rider, and a picture goes to
// photoPicked, which takes the selection over.
void RQSupportFormViewController::pickPhoto()
{
    RQProfilePhotoPicking::pickLibraryFile(*this,
        platform::weakBlock(this, [](RQSupportFormViewController& self, std::optional<std::filesystem::path> file) {
            if (!file) {
                self.m_selectedPhotoComponent.reset();
                self.m_selectedPhotoButton.reset();
                return;
            }
            auto picture = platform::readPictureFile(*file);
            if (!picture.image) {
                platform::log("support form: photo not read: " + picture.failure);
                self.m_selectedPhotoComponent.reset();
                self.m_selectedPhotoButton.reset();
                RQAlertController::alertControllerWithTitle(
                    localized("photo_error_title"), localized("photo_error_message"), 0)
                    ->show();
                return;
            }
            self.photoPicked(picture.image);
        }));
}

// Empties the selection before anything else, so an early return leaves nothing behind for the
// next photo. Only the reduced picture is stored; if it cannot be made, the component keeps what
// it had.
void RQSupportFormViewController::photoPicked(std::shared_ptr<platform::Image> image)
{
    auto component = std::exchange(m_selectedPhotoComponent, nullptr);
    auto button = std::exchange(m_selectedPhotoButton, nullptr);
    if (!component || !image)
        return;
    const auto size = image->size();
    auto scaled = imageScaledToSize(*image, { size.width * kSupportFormPhotoScale, size.height * kSupportFormPhotoScale });
    if (!scaled)
        return;
    if (component->hasOptionalPhoto() && component->type() != Type::Photo) {
        // A text area collects its photos at the end of the list, and the reload updates its
        // buttons and the row's height. A photo row holds one picture, so a new one replaces the
        // old and only its button has to change.
        component->optionalInputObjects().push_back(scaled);
        m_collectionView->reloadData();
    } else if (component->type() == Type::Photo) {
        component->setInputObject(scaled);
        if (button)
            button->setImage(scaled);
    }
    enableSubmitButton();
}

// Finishes pending layout first, so that the scrolling below works with current row positions. The
// keyboard's height then becomes the list's bottom inset, which lets the last rows be scrolled
// above it.
void RQSupportFormViewController::keyboardWillShow(const platform::Notification& notification)
{
    m_collectionView->layoutIfNeeded();
    const auto& info = notification.userInfo();
    const auto frame = platform::Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey);
    setInsetsWithBottom(frame.height(), info);
    // The row being edited stays in sight above the keyboard (or the date picker) now in place.
    if (auto responder = view()->window() ? view()->window()->firstResponder() : nullptr) {
        if (auto field = std::dynamic_pointer_cast<platform::View>(responder)) {
            if (auto path = indexPathFromSubview(*field))
                m_collectionView->scrollToItemAtIndexPath(
                    *path, platform::CollectionViewScrollPosition::None, platform::Animated::Yes);
        }
    }
}

// Puts back the bottom inset that viewDidLoad gave the list.
void RQSupportFormViewController::keyboardWillHide(const platform::Notification& notification)
{
    setInsetsWithBottom(kSupportFormInset, notification.userInfo());
}

// The duration and the options come from the notification, so the list moves in step with the
// keyboard. The animation block holds the list and not the form.
void RQSupportFormViewController::setInsetsWithBottom(double bottom, const platform::Json& info)
{
    auto list = m_collectionView;
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), platform::Duration::zero(),
        platform::Keyboard::animationOptionsFromUserInfo(info),
        [list, bottom] { list->setContentInset({ kSupportFormInset, 0, bottom, 0 }); });
}

// Each tap on the button makes a new key, while the retry in ticketFailed calls sendTicket
// directly and keeps the one it has. A key made in sendTicket would turn a retry into another
// ticket.
void RQSupportFormViewController::submitButtonTouchUpInside()
{
    if (!m_supportProblem)
        return;
    m_ticketKey = platform::uuidString();
    sendTicket();
}

// The edit is ended before the request, so that the last field's text reaches its component: the
// answers travel inside the problem. The overlay then covers the form until the reply comes.
void RQSupportFormViewController::sendTicket()
{
    if (!m_supportProblem)
        return;
    view()->endEditing(true);
    m_loadingView = RQLoadingView::create(view()->bounds(), 0, localized("submitting"), false);
    m_loadingView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view()->addSubview(m_loadingView);
    // Stays without a value for a form opened without a receipt.
    std::optional<std::string> tripId;
    if (m_tripReceipt)
        tripId = m_tripReceipt->tripId();
    auto answered = platform::weakBlock(this, [](RQSupportFormViewController& self, std::optional<std::string> email,
                                                  std::optional<platform::Error> error) {
        RQFadeOutTripLoadingOverlay(std::exchange(self.m_loadingView, nullptr));
        // A reply that brings neither an error nor an e-mail address is treated as not filed.
        if (error || !email) {
            self.ticketFailed();
            return;
        }
        auto navigation = self.navigationController();
        if (!navigation)
            return;
        // Goes straight back to the completion screen, past the screens in between. The stack is
        // searched first, as that screen may have left it while the request ran.
        if (self.m_completionViewController) {
            const auto& stack = navigation->viewControllers();
            if (std::find(stack.begin(), stack.end(), self.m_completionViewController) != stack.end()) {
                navigation->popToViewController(self.m_completionViewController, platform::Animated::Yes);
                return;
            }
        }
        // The completion screen has left the stack: the ticket is filed all the same.
        navigation->popViewControllerAnimated(platform::Animated::Yes);
    });
    m_supportServer->createTicketWithSupportProblem(m_supportProblem, tripId, std::move(answered), m_ticketKey);
}

// The retry goes to sendTicket and not to submitButtonTouchUpInside, so m_ticketKey stays as it
// is. Cancelling leaves the form open, and a later tap on the submit button starts with a new key.
void RQSupportFormViewController::ticketFailed()
{
    // The answers stay in the form; the rider learns that the ticket may not be filed and may send
    // it again, as the same ticket.
    platform::log("support form: the ticket was not filed");
    auto alert = RQAlertController::alertControllerWithTitle(localized("error"), localized("network_error"), 0);
    alert->addAction(RQAlertAction::actionWithTitle(
        localized("try_again"), 0, [weak = weakAs<RQSupportFormViewController>()](RQAlertAction&) {
            if (auto self = weak.lock())
                self->sendTicket();
            return true;
        }));
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 3, nullptr));
    alert->show();
}

} // namespace rider
