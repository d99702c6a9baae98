/*
 * Runs the names-and-photo step on an account record shared with the other sign-up screens. Edits
 * in the form switch the "next" button on and off, and both that button and the return key on the
 * last name end in performNext(), which fills in the names and pushes a payment screen with the
 * same record. A picked photo goes into the record at once, while names wait for performNext().
 * Cancelling asks first, then fades the screen, logs what was filled and ends the sign-up.
 */
#include "rider/Account/RQCreateProfileViewController.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Account/RQProfilePhotoPicking.h"
#include "rider/Account/RQSelectPaymentViewController.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/UI/RQInput.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace rider {

std::shared_ptr<RQCreateProfileViewController> RQCreateProfileViewController::create(std::shared_ptr<RQAccountInfo> account)
{
    return std::make_shared<RQCreateProfileViewController>(std::move(account));
}

// The record must not be null: viewDidLoad() and the later steps dereference it unchecked.
RQCreateProfileViewController::RQCreateProfileViewController(std::shared_ptr<RQAccountInfo> account)
    : m_accountInfo(std::move(account))
{
}

RQCreateProfileViewController::~RQCreateProfileViewController() = default;

void RQCreateProfileViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto bar = titleBar();
    bar->setBackgroundSchema(RQSignUpScreens::kWhiteBackgroundSchema);
    RQSignUpScreens::configureTitleBar(*bar, weakAs<RQCreateProfileViewController>(), "create_profile", "next", "signUp2");
    RQSignUpScreens::addGridBackground(*view());
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height() + 15;
    m_createProfileView = RQCreateProfileView::create(
        { 0, top, bounds.width(), bounds.height() - RQTitleBar::height() - RQSignUpScreens::kKeyboardHeight });
    m_createProfileView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_createProfileView->setDelegate(weakAs<RQCreateProfileViewController>());
    // A record that already has a photo shows it in place of the form's default avatar.
    if (const auto& photo = m_accountInfo->profileImage())
        m_createProfileView->pictureImageView()->setImage(photo);
    view()->addSubview(m_createProfileView);
    // The form was added after the bar, so the bar has to be raised above it again.
    view()->bringSubviewToFront(*bar);
}

void RQCreateProfileViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    m_createProfileView->becomeFirstResponder();
}

void RQCreateProfileViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    m_createProfileView->resignFirstResponder();
}

void RQCreateProfileViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performNext();
}

void RQCreateProfileViewController::createProfileViewDidCompleteFields(RQCreateProfileView&, bool done)
{
    RQSignUpScreens::setNextEnabled(titleBar(), true);
    // done is true only when the return key on the last name asked to go on; an ordinary edit just
    // enables the button.
    if (done)
        performNext();
}

void RQCreateProfileViewController::createProfileViewNeedsToCompleteFields(RQCreateProfileView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), false);
}

void RQCreateProfileViewController::performNext()
{
    // The names are written before the next screen is created, so it receives a record that
    // already holds them. The inputs are reached through weak pointers, so the form's table must
    // still hold them here.
    m_accountInfo->setFirstName(m_createProfileView->firstNameInput()->valueText());
    m_accountInfo->setLastName(m_createProfileView->lastNameInput()->valueText());
    std::shared_ptr<platform::ViewController> next;
    if (RQSharedAppConfigRider()->enablePaytmSignup())
        next = RQSelectPaymentViewController::create(m_accountInfo);
    else
        next = RQLinkCardViewController::create(m_accountInfo);
    if (auto navigation = navigationController())
        navigation->pushViewController(next, platform::Animated::Yes);
}

void RQCreateProfileViewController::createProfileViewDidClickEditPicture(RQCreateProfileView&)
{
    m_createProfileView->resignFirstResponder();
    // Both callbacks hold the controller weakly, so a pick still under way does not keep a closed
    // screen alive, and a late result is ignored.
    std::weak_ptr<RQCreateProfileViewController> weak = weakAs<RQCreateProfileViewController>();
    RQProfilePhotoPicking::pick(*this,
        [weak](std::shared_ptr<platform::Image> photo) {
            if (auto self = weak.lock()) {
                // The view takes its copy of the pointer first, because the next line moves photo
                // away and leaves it empty.
                self->m_createProfileView->pictureImageView()->setImage(photo);
                self->m_accountInfo->setProfileImage(std::move(photo));
            }
        },
        [weak] {
            if (auto self = weak.lock())
                self->m_createProfileView->becomeFirstResponder();
        });
}

void RQCreateProfileViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    m_createProfileView->resignFirstResponder();
    RQSignUpScreens::confirmCancel([weak = weakAs<RQCreateProfileViewController>()] {
        if (auto self = weak.lock())
            self->cancelSignUp();
    });
}

void RQCreateProfileViewController::cancelSignUp()
{
    // The rest of the cancel waits for the fade to finish, and is skipped altogether if the
    // controller is gone by then.
    RQSignUpScreens::fade({ m_createProfileView, titleBar() }, 0, [weak = weakAs<RQCreateProfileViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_createProfileView->resignFirstResponder();
        const auto& account = *self->m_accountInfo;
        // Names are read from the inputs because the record gets them only in performNext(). Each
        // argument says whether a field is filled, never its text. This must run before
        // forgetSecrets(), as it looks at the password in the record.
        RQSharedAnalyticsRider()->logSignUpCancel(!self->m_createProfileView->firstNameInput()->valueText().empty(),
            !self->m_createProfileView->lastNameInput()->valueText().empty(), RQSignUpScreens::filled(account.email()),
            account.password() && !account.password()->empty(), RQSignUpScreens::filled(account.mobile()), false, false, false, false);
        self->m_accountInfo->forgetSecrets();
        // Comes last, once the record has been logged and its secrets dropped. The local self
        // keeps the controller alive to the end of the block, even if this call removes the
        // screen.
        RQSignUpSeam::shared().cancelAccountCreation();
    });
}

} // namespace rider
