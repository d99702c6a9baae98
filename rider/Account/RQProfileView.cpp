/*
 * Builds and runs the profile form as the header of a grouped list, and acts as delegate and data
 * source for the views it owns. buildHeader() and buildFooter() create the parts, layoutHeader()
 * stacks them by hand, and reloadTable() makes the list ask again for rows, header and footer. The
 * setters store a flag first and then reload, since the data source methods derive their answers
 * from those flags. Changes that affect a form go in the order refresh, layoutHeader(),
 * reloadTable(), because each step uses the sizes left by the one before. Taps and edits arrive
 * through the delegate methods and, where the screen must act, go on to the weakly held delegate.
 */
#include "rider/Account/RQProfileView.h"

#include "rider/Account/RQProfileErrorView.h"
#include "rider/Developer/RQSpovan.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

namespace {

constexpr double kPictureBoxInset = 10;
constexpr double kPictureBoxSize = 80;
constexpr double kPictureInset = 3;
constexpr double kCaptionHeight = 20;
constexpr double kSpinnerSize = 20;
constexpr double kLabelWidth = 74;
constexpr double kRowHeight = 40;
constexpr double kAccountTitleGap = 15;
constexpr double kAccountTitleHeight = 14;
constexpr double kAccountFormGap = 3;
constexpr double kFormSideInset = 10;
constexpr double kErrorViewGap = 15;
// Taken off the banner's width in total, so half of it, 11, is left on each side.
constexpr double kErrorViewNarrowing = 22;
constexpr double kFooterInset = 10;
constexpr unsigned kPictureButtonStyle = 8;
constexpr unsigned kLogoutButtonStyle = 2;
constexpr auto kErrorFade = std::chrono::milliseconds(200);
// Pictures of the social rows show at five sixths of their size.
constexpr double kSocialPictureScale = 1.2;
// The phone row scrolls into view on screens shorter than this.
constexpr double kTallScreenHeight = 568;
constexpr double kPhoneRowScrollOffset = 60;
// Must match the position of the phone field in the list given to the account form in
// buildHeader(): e-mail 0, phone 1, password 2.
constexpr int kPhoneRowIndex = 1;
constexpr int kPasswordRowIndex = 2;

// The label is given its text but hidden, so the placeholder is what names the field on screen.
std::shared_ptr<RQTextInput> nameInput(const std::string& key)
{
    auto input = RQTextInput::textInput();
    input->setLabelText(localized(key));
    input->setLabelVisible(false);
    input->setLabelWidth(kLabelWidth);
    input->setPlaceholderText(localized(key));
    input->setCellHeight(kRowHeight);
    input->setAutocapitalizationType(platform::TextAutocapitalizationType::Words);
    return input;
}

// The named picture drawn at a larger scale, so that it shows smaller.
std::shared_ptr<const platform::Image> socialPicture(std::string_view name)
{
    // Points are pixels divided by scale: a picture 60 pixels wide at scale 2 shows 30 points
    // wide, and at 2 * 1.2 = 2.4 it shows 25. A missing picture gives null, which leaves the row
    // without an image.
    auto picture = platform::Image::named(name);
    return picture ? picture->withScale(picture->scale() * kSocialPictureScale) : nullptr;
}

} // namespace

// Construction takes two steps because build() hands out shared pointers to this view, and those
// do not exist until make_shared has returned.
std::shared_ptr<RQProfileView> RQProfileView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQProfileView>(Passkey(), frame);
    view->build();
    return view;
}

RQProfileView::RQProfileView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQProfileView::~RQProfileView()
{
    // The forms outlive nothing of ours, but may be held a moment longer by a running animation.
    m_namesInputTableView->setDelegate({});
    // Both forms are used here without a null test, which relies on create() having run build() on
    // the view.
    m_accountInputTableView->setDelegate({});
}

void RQProfileView::build()
{
    setAccessibilityIdentifier("profile.view");
    m_groupedTableView = RQGroupedTableView::create(bounds());
    m_groupedTableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_groupedTableView->setDataSource(std::static_pointer_cast<RQGroupedTableViewDataSource>(sharedAs<RQProfileView>()));
    m_groupedTableView->setDelegate(std::static_pointer_cast<RQGroupedTableViewDelegate>(sharedAs<RQProfileView>()));
    m_groupedTableView->setAccessibilityIdentifier("profile.list");
    addSubview(m_groupedTableView);
    // The footer has to come first: buildHeader() calls layoutHeader(), which also sets the frames
    // of the log-out button and the footer.
    buildFooter();
    buildHeader();

    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers go through weakMethod, so the notification center does not keep the view
    // alive.
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillShowNotification, nullptr,
        platform::weakMethod(this, &RQProfileView::keyboardWillShow)));
    m_keyboardObservers.push_back(center.addObserver(platform::kKeyboardWillHideNotification, nullptr,
        platform::weakMethod(this, &RQProfileView::keyboardWillHide)));
    layoutHeader();
    // The list got its data source before the header and footer existed, so it must ask again now
    // that they are built and sized.
    reloadTable();
}

void RQProfileView::buildHeader()
{
    m_headerView = platform::View::create();
    m_pictureBox = platform::View::create({ kPictureBoxInset, kPictureBoxInset, kPictureBoxSize, kPictureBoxSize });
    m_pictureBox->setBackgroundColor(platform::Color::white());
    m_pictureBox->layer()->setBorderColor(RQColor::tavoGrey80());
    m_pictureBox->layer()->setBorderWidth(1);
    m_pictureBox->layer()->setCornerRadius(3);
    m_headerView->addSubview(m_pictureBox);

    // The picture keeps a margin of 3 on each side of the box: 80 - 2 * 3 = 74.
    const double inner = kPictureBoxSize - 2 * kPictureInset;
    m_pictureImageView = platform::ImageView::create();
    m_pictureImageView->setFrame({ kPictureInset, kPictureInset, inner, inner });
    m_pictureImageView->layer()->setCornerRadius(4);
    m_pictureImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture that is not square run past the frame; clipping cuts off that
    // excess and also makes the rounded corners take effect.
    m_pictureImageView->setClipsToBounds(true);
    m_pictureImageView->setAccessibilityIdentifier("profile.picture");
    m_pictureBox->addSubview(m_pictureImageView);

    m_editLabel = platform::Label::create({ 0, kPictureBoxSize - kCaptionHeight, kPictureBoxSize, kCaptionHeight });
    m_editLabel->setText(localizedCapitals("edit"));
    m_editLabel->setFont(RQFont::narrowMedium13());
    m_editLabel->setTextColor(RQColor::tavoGrey60());
    m_editLabel->setTextAlignment(platform::TextAlignment::Center);
    // Starts invisible, to match m_showEditPicture being false; setShowEditPicture() turns it on.
    m_editLabel->setAlpha(0);
    m_editLabel->setAccessibilityIdentifier("profile.editPictureCaption");
    m_pictureBox->addSubview(m_editLabel);

    m_spinner = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::Gray);
    m_spinner->setFrame({ (kPictureBoxSize - kSpinnerSize) / 2, (kPictureBoxSize - kSpinnerSize) / 2, kSpinnerSize, kSpinnerSize });
    m_spinner->setAlpha(0);
    m_spinner->setIsAccessibilityElement(false);
    m_pictureBox->addSubview(m_spinner);

    m_pictureButton = RQButton::buttonWithStyle(kPictureButtonStyle);
    m_pictureButton->setFrame(m_pictureBox->bounds());
    m_pictureButton->setAccessibilityLabel(localized("edit_picture"));
    m_pictureButton->setAccessibilityIdentifier("profile.editPicture");
    m_pictureButton->addTarget(this, [](RQProfileView& view, platform::Control&) {
        auto protector = view.shared_from_this(); // The delegate may take the screen away.
        if (auto delegate = view.m_delegate.lock())
            delegate->profileViewDidClickProfilePicture(view);
    }, platform::ControlEvent::TouchUpInside);
    // Added last and as large as the box, so it lies over the picture, caption and spinner and
    // takes a tap anywhere on them.
    m_pictureBox->addSubview(m_pictureButton);

    const auto self = std::static_pointer_cast<RQInputTableViewDelegate>(sharedAs<RQProfileView>());
    m_namesInputTableView = RQInputTableView::create();
    m_namesInputTableView->setDelegate(self);
    // The members for the fields are weak. These local pointers keep the fields alive until
    // setInputs() passes them to the form; the same holds for the three account fields below.
    auto first = nameInput("first_name");
    auto last = nameInput("last_name");
    m_firstNameInput = first;
    m_lastNameInput = last;
    m_namesInputTableView->setAccessibilityIdentifier("profile.names");
    m_headerView->addSubview(m_namesInputTableView);

    m_accountTitleLabel = platform::Label::create();
    m_accountTitleLabel->setText(localizedCapitals("account_title"));
    m_accountTitleLabel->setFont(RQFont::narrowNews11());
    m_accountTitleLabel->setTextColor(RQColor::tavoBlack80());
    m_accountTitleLabel->setShadowColor(platform::Color::white());
    m_accountTitleLabel->setShadowOffset({ 0, 1 });
    m_headerView->addSubview(m_accountTitleLabel);

    m_accountInputTableView = RQInputTableView::create();
    m_accountInputTableView->setDelegate(self);
    m_accountInputTableView->setAccessibilityIdentifier("profile.account");
    auto email = RQEmailInput::emailInput();
    auto phone = RQPhoneInput::phoneInput();
    phone->setPrefixAccessibilityLabel(localized("country_code"));
    auto password = RQPasswordInput::passwordInput();
    // The element type is spelled out because the three fields have different classes and no
    // common type could be deduced from the braces.
    for (const std::shared_ptr<RQInput>& input : std::initializer_list<std::shared_ptr<RQInput>> { email, phone, password }) {
        input->setLabelWidth(kLabelWidth);
        input->setCellHeight(kRowHeight);
        input->setEditable(false);
    }
    // The row shows a fixed mask, so neither the password nor its length appears here.
    password->setValueText(kRQProfilePasswordMask);
    m_emailInput = email;
    m_phoneInput = phone;
    m_passwordInput = password;
    m_headerView->addSubview(m_accountInputTableView);

    // Sized before their rows are built, so that each form lays its rows out at its width.
    layoutHeader();
    m_namesInputTableView->setInputs({ first, last });
    // The order sets the row indexes; kPhoneRowIndex has to change with it.
    m_accountInputTableView->setInputs({ email, phone, password });
    for (const auto& input : m_namesInputTableView->inputs())
        input->setEditable(false);
    // These fields became read-only after their rows were built, so the rows are refreshed. The
    // account fields were made read-only before setInputs().
    m_namesInputTableView->refresh();
}

void RQProfileView::buildFooter()
{
    m_footerView = platform::View::create();
    m_logoutButton = RQButton::buttonWithStyle(kLogoutButtonStyle);
    m_logoutButton->setTitle(localizedCapitals("log_out"));
    m_logoutButton->setAccessibilityIdentifier("profile.logOut");
    m_logoutButton->addTarget(this, [](RQProfileView& view, platform::Control&) {
        // Logging out may make the delegate drop the screen and this view with it; the extra
        // reference lasts until the call returns.
        auto protector = view.shared_from_this();
        if (auto delegate = view.m_delegate.lock())
            delegate->profileViewDidClickLogout(view);
    }, platform::ControlEvent::TouchUpInside);
    m_footerView->addSubview(m_logoutButton);
}

// Stacks the header from top to bottom, taking each form's height as it stands, so refresh a form
// before calling this if its rows changed. With a width of 375, a names form 80 high and an
// account form 120 high, the names form is 275 wide and ends at 90, the title runs from 105 to
// 119, the account form from 122 to 242, and a banner starts at 257.
void RQProfileView::layoutHeader()
{
    const double w = bounds().width();
    const double formX = kPictureBoxInset + kPictureBoxSize;
    m_namesInputTableView->setFrame({ formX, kPictureBoxInset, w - formX - kFormSideInset,
        m_namesInputTableView->frame().height() });
    // The title must clear whichever reaches lower, the names form or the picture box.
    const double namesBottom = std::max(m_namesInputTableView->frame().maxY(), m_pictureBox->frame().maxY());
    m_accountTitleLabel->setFrame({ kFormSideInset + 5, namesBottom + kAccountTitleGap, w - 2 * kFormSideInset, kAccountTitleHeight });
    m_accountInputTableView->setFrame({ kFormSideInset, m_accountTitleLabel->frame().maxY() + kAccountFormGap,
        w - 2 * kFormSideInset, m_accountInputTableView->frame().height() });
    m_headerView->setFrame({ 0, 0, w, m_accountInputTableView->frame().maxY() });
    const double buttonHeight = RQButton::height();
    m_logoutButton->setFrame({ kFooterInset, kFooterInset, w - 2 * kFooterInset, buttonHeight });
    m_footerView->setFrame({ 0, 0, w, m_logoutButton->frame().maxY() + kFooterInset });
    // The banner lies outside the header but hangs from its bottom edge, so it is placed after the
    // header has its height. It keeps its own height, and its x comes to 11 at every width.
    if (m_errorView) {
        m_errorView->setFrame({ (w - (w - kErrorViewNarrowing)) / 2, m_headerView->frame().maxY() + kErrorViewGap,
            w - kErrorViewNarrowing, m_errorView->frame().height() });
    }
}

void RQProfileView::layoutSubviews()
{
    platform::View::layoutSubviews();
    const double w = bounds().width();
    // The header's width records the width last laid out. Comparing against it skips the costly
    // path on passes that change only the height, such as scrolling or keyboard moves, and the
    // tolerance of half a point absorbs rounding.
    if (std::abs(m_headerView->frame().width() - w) > 0.5) {
        // Laid out twice on purpose: the first pass gives the forms their new width, the refreshes
        // fit the rows to it, and the second pass stacks everything by the resulting heights. The
        // reload then lets the list take up the new header.
        layoutHeader();
        m_namesInputTableView->refresh();
        m_accountInputTableView->refresh();
        layoutHeader();
        reloadTable();
    }
}

void RQProfileView::reloadTable()
{
    m_groupedTableView->reloadData();
}

// This list is what turns a row number into an identity, for counting, drawing and tapping alike.
// With Facebook hidden, Spovan is row 0, so the enum's value must not be used as a row.
std::vector<RQProfileView::SocialItem> RQProfileView::socialItems() const
{
    std::vector<SocialItem> items;
    if (m_showFacebookLinkAndUnlink)
        items.push_back(SocialItem::Facebook);
    if (m_showSpovanLinkAndUnlink)
        items.push_back(SocialItem::Spovan);
    return items;
}

// Switches both forms between reading and editing and rebuilds what depends on it. It does this
// even when the value is unchanged, so a repeated call also puts the password mask back over
// anything typed.
void RQProfileView::setEditable(bool editable)
{
    // Editing ends while the fields are still editable, before they are locked below.
    if (!editable)
        resignFirstResponder();
    // Set before the reload, because the section count and the footer are read from it.
    m_editable = editable;
    for (const auto& form : { m_namesInputTableView, m_accountInputTableView }) {
        for (const auto& input : form->inputs())
            input->setEditable(editable);
    }
    if (auto phone = phoneInput()) {
        // The flag belongs to choosing a country, so it shows only while editing; null takes it
        // away.
        phone->setAccessoryImage(editable ? RQCountryInfo::flagForISO2(phone->mobileCountryIso2()) : nullptr);
        phone->setAccessoryImageAccessibilityLabel(localized("select_country"));
    }
    if (auto password = passwordInput())
        password->setValueText(kRQProfilePasswordMask);
    m_namesInputTableView->refresh();
    m_accountInputTableView->refresh();
    layoutHeader();
    reloadTable();
    // The banner explains errors in a form being edited, so it goes when editing stops.
    if (!editable && m_errorView)
        hideErrorView();
}

// The spinner lies over the picture, so it is made transparent as well as stopped.
void RQProfileView::setShowSpinner(bool show)
{
    m_showSpinner = show;
    if (show)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
    m_spinner->setAlpha(show ? 1 : 0);
}

void RQProfileView::setShowEditPicture(bool show)
{
    m_showEditPicture = show;
    m_editLabel->setAlpha(show ? 1 : 0);
}

void RQProfileView::setShowFacebookLinkAndUnlink(bool show)
{
    // The rows are worked out from the flags during the reload, so the flag has to be set first.
    m_showFacebookLinkAndUnlink = show;
    reloadTable();
}

void RQProfileView::setShowSpovanLinkAndUnlink(bool show)
{
    m_showSpovanLinkAndUnlink = show;
    reloadTable();
}

void RQProfileView::setIsLinkedToFacebook(bool linked)
{
    // Affects the row's caption and picture and also which delegate call a tap makes, unlink or
    // link.
    m_isLinkedToFacebook = linked;
    reloadTable();
}

void RQProfileView::setIsLinkedToSpovan(bool linked)
{
    m_isLinkedToSpovan = linked;
    reloadTable();
}

// Replaces the current banner at once, without fading it out, so two never overlap. The new one
// starts transparent and fades in.
void RQProfileView::showErrorViewForErrorStrings(const std::vector<std::string>& errorStrings)
{
    if (m_errorView)
        m_errorView->removeFromSuperview();
    m_errorView = RQProfileErrorView::create(errorStrings);
    // No delegate is set on the banner here, so its header is not offered as a button.
    m_errorView->setHeaderButtonEnabled(false);
    m_errorView->setAccessibilityIdentifier("profile.errors");
    m_errorView->setAlpha(0);
    // In the list's content, so that it scrolls with the form it explains.
    m_groupedTableView->scrollView()->addSubview(m_errorView);
    // Gives the new banner its place and width; layoutHeader() handles it only once m_errorView is
    // set.
    layoutHeader();
    // Held weakly, so the fade does not prolong the life of a banner that has been replaced
    // meanwhile.
    std::weak_ptr<RQProfileErrorView> banner = m_errorView;
    platform::Animation::animate(kErrorFade, [banner] {
        if (auto view = banner.lock())
            view->setAlpha(1);
    });
}

void RQProfileView::hideErrorView()
{
    // The member is cleared before the fade starts. A second call then finds nothing to do,
    // layoutHeader() leaves the fading banner alone, and a new banner can be shown straight away.
    // The lambdas hold the old one strongly until it is removed from the list.
    auto banner = std::exchange(m_errorView, nullptr);
    if (!banner)
        return;
    platform::Animation::animate(kErrorFade, [banner] { banner->setAlpha(0); },
        [banner](bool) { banner->removeFromSuperview(); });
}

// The text focus sits in a field inside one of the forms, not in this view, so both forms are told
// to end editing.
bool RQProfileView::resignFirstResponder()
{
    platform::View::resignFirstResponder();
    m_namesInputTableView->endEditing(true);
    m_accountInputTableView->endEditing(true);
    return true;
}

// Keyboard.

void RQProfileView::keyboardWillShow(const platform::Notification& notification)
{
    const auto end = platform::Keyboard::frameFromUserInfo(notification.userInfo(), platform::kKeyboardFrameEndUserInfoKey);
    // Shortens the list by the keyboard's height, so that its lower rows can still be scrolled
    // into reach: 602 high with a keyboard of 216 leaves 386.
    resizeTable(bounds().height() - end.height(), notification);
}

void RQProfileView::keyboardWillHide(const platform::Notification& notification)
{
    // Leaves kHiddenKeyboardInset free below the list: 557 high in a view of 602.
    resizeTable(bounds().height() - kHiddenKeyboardInset, notification);
}

void RQProfileView::resizeTable(double height, const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    std::weak_ptr<RQGroupedTableView> table = m_groupedTableView;
    const double width = bounds().width();
    // Uses the duration and options from the notification, so the list moves together with the
    // keyboard. The height is held at zero or more, for a keyboard taller than the view.
    platform::Animation::animate(platform::Keyboard::animationDurationFromUserInfo(info), std::chrono::seconds(0),
        platform::Keyboard::animationOptionsFromUserInfo(info), [table, width, height] {
            if (auto view = table.lock())
                view->setFrame({ 0, 0, width, std::max(0.0, height) });
        });
}

// The forms.

bool RQProfileView::inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& newString)
{
    // The new text is stored here, by this method, in both branches. Fields other than the phone
    // take it as typed; the phone number goes through the formatter, which also gets the previous
    // text and the current country.
    auto phone = phoneInput();
    if (!phone || &input != phone.get()) {
        input.setValueText(newString);
        return true;
    }
    // A number that begins with another country's calling code moves the row to that country.
    const auto result = RQPhoneNumberFormatter::format(newString, phone->valueText(), phone->mobileCountryIso2());
    phone->setValueText(result.phoneNumber);
    // An empty iso2 leaves the country as it is. The comparison keeps ordinary typing from
    // refreshing the form at each key.
    if (!result.iso2.empty() && result.iso2 != phone->mobileCountryIso2()) {
        phone->setMobileCountryIso2(result.iso2);
        phone->setAccessoryImage(m_editable ? RQCountryInfo::flagForISO2(result.iso2) : nullptr);
        m_accountInputTableView->refresh();
        // The refresh can cost the phone field its focus, so it is given back and the rider can go
        // on typing.
        m_accountInputTableView->becomeFirstResponderWithIndex(kPhoneRowIndex);
    }
    return true;
}

bool RQProfileView::inputTableViewShouldBeginEditing(RQInputTableView& form, RQInput& input)
{
    if (&form != m_accountInputTableView.get())
        return true;
    auto password = passwordInput();
    if (password && &input == password.get()) {
        const bool looking = RQSharedRider()->status() == kRQRiderStatusLooking;
        // The password can be edited only if the configuration allows it and the rider's status is
        // "looking". Otherwise the alert explains the refusal and false keeps the field from
        // opening.
        if (RQSharedAppConfigRider()->enableChangePassword() && looking)
            return true;
        RQAlertController::alertControllerWithTitle(
            localized("change_password_title"), localized("change_password_message"), 0)
            ->show();
        return false;
    }
    auto phone = phoneInput();
    if (phone && &input == phone.get() && platform::Screen::main().bounds().height() != kTallScreenHeight)
        m_groupedTableView->setContentOffset({ 0, kPhoneRowScrollOffset }, platform::Animated::Yes);
    return true;
}

void RQProfileView::inputTableViewDidClickAccessoryButton(RQInputTableView& form, RQInput& input)
{
    // Only the accessory of the phone row, the country flag, has a meaning; clicks from other
    // fields are dropped.
    auto phone = phoneInput();
    if (&form != m_accountInputTableView.get() || !phone || &input != phone.get())
        return;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->profileViewDidClickCountrySelector(*this);
}

void RQProfileView::inputTableViewDidClickSecondaryAccessoryButton(RQInputTableView& form, RQInput& input)
{
    // Both accessories of the phone row open the country selector.
    inputTableViewDidClickAccessoryButton(form, input);
}

// The list.

std::optional<int> RQProfileView::numberOfSections(RQGroupedTableView&)
{
    // The trip history keeps its own section whether or not a social row shows.
    return m_editable ? 1 : 2;
}

int RQProfileView::numberOfRowsInSection(RQGroupedTableView&, int section)
{
    if (section == kSocialSection)
        return static_cast<int>(socialItems().size());
    // The section stays even when the configuration leaves it without a row, so section numbers do
    // not shift.
    if (section == kTripHistorySection && !m_editable)
        return RQSharedAppConfigRider()->disableNewSupportScreen() ? 0 : 1;
    return 0;
}

void RQProfileView::configureCell(RQGroupedTableView&, platform::TableViewCell& cell, const platform::IndexPath& path)
{
    // Cells are reused, so a picture from a social row could otherwise turn up on the trip history
    // row.
    cell.imageView()->setImage(nullptr);
    if (path.section == kTripHistorySection) {
        cell.textLabel()->setText(localized("trip_history"));
        cell.setAccessibilityIdentifier("profile.tripHistory");
        return;
    }
    const auto items = socialItems();
    // The row is checked against the items as they are now, since the flags may have changed since
    // the list last counted.
    if (path.row() < 0 || path.row() >= static_cast<int>(items.size()))
        return;
    if (items[static_cast<std::size_t>(path.row())] == SocialItem::Facebook) {
        cell.textLabel()->setText(localized(m_isLinkedToFacebook ? "unlink_facebook" : "link_facebook"));
        cell.imageView()->setImage(socialPicture(m_isLinkedToFacebook ? "share_btn_facebook" : "share_down_btn_facebook"));
        cell.setAccessibilityIdentifier("profile.facebook");
    } else {
        const std::string name = RQSpovan::name();
        cell.textLabel()->setText((m_isLinkedToSpovan ? "Unlink " : "Link ") + name);
        cell.imageView()->setImage(socialPicture(m_isLinkedToSpovan ? "share_btn_spovan" : "share_down_btn_spovan"));
        cell.setAccessibilityIdentifier("profile.spovan");
    }
}

std::shared_ptr<platform::View> RQProfileView::headerView(RQGroupedTableView&)
{
    // The same view is returned on each reload, so the forms keep their contents.
    return m_headerView;
}

std::shared_ptr<platform::View> RQProfileView::footerView(RQGroupedTableView&)
{
    // Returning null while editing takes the log-out button off the screen.
    return m_editable ? nullptr : m_footerView;
}

std::optional<std::string> RQProfileView::titleForHeaderInSection(RQGroupedTableView&, int section)
{
    if (section == kSocialSection)
        return localizedCapitals("social");
    return std::nullopt;
}

void RQProfileView::didSelectRow(RQGroupedTableView&, const platform::IndexPath& path)
{
    // The delegate may remove the screen in answer to the tap; this keeps the view valid until the
    // method returns.
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (path.section == kTripHistorySection) {
        delegate->profileViewDidClickTripHistory(*this);
        return;
    }
    const auto items = socialItems();
    if (path.section != kSocialSection || path.row() < 0 || path.row() >= static_cast<int>(items.size()))
        return;
    // With Facebook hidden and Spovan linked, a tap on row 0 finds Spovan and asks the delegate to
    // unlink RQSpovan::name(). The linked flag is not changed here; the row changes when the owner
    // calls the matching setter.
    const bool facebook = items[static_cast<std::size_t>(path.row())] == SocialItem::Facebook;
    const std::string type = facebook ? std::string(kRQThirdPartyIdentityTypeFacebook) : RQSpovan::name();
    const bool linked = facebook ? m_isLinkedToFacebook : m_isLinkedToSpovan;
    if (linked)
        delegate->profileViewDidClickUnlinkWithThirdPartyIdentityType(*this, type);
    else
        delegate->profileViewDidClickLinkWithThirdPartyIdentityType(*this, type);
}

} // namespace rider
