#pragma once

// The signed-in rider's profile: shows the photo, names, e-mail, mobile number with its country and
// (masked) password, and lets a rider who is looking for a ride edit and save them; changes the
// photo at any time; links and unlinks the social network's identity and the music partner's
// account; opens the trip history; logs the rider out. Every call goes to the service as a
// tunnelled REST call, framed by the window's loading panel, its outcome told by a flash or an
// alert. Pushed by the account menu. Main thread only.
//
//   navigation->pushViewController(RQProfileViewController::create(), platform::Animated::Yes);

#include "rider/Account/RQProfileView.h"
#include "rider/Networking/Forward.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

namespace rider {

class RQProfileViewController final : public RQViewController,
                                      public RQTitleBarDelegate,
                                      public RQProfileViewDelegate,
                                      public RQCountryListViewControllerDelegate,
                                      public RQModalViewControllerDelegate {
public:
    static constexpr int kFlashStyleSuccess = 1;
    static constexpr int kFlashStyleFailure = 2;
    static constexpr unsigned kEditButtonStyle = 15;
    static constexpr unsigned kSaveButtonStyle = 16;

    static std::shared_ptr<RQProfileViewController> create();
    RQProfileViewController();
    ~RQProfileViewController() override;

    const std::shared_ptr<RQProfileView>& profileView() const { return m_profileView; }

    void viewDidLoad() override;

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQProfileViewDelegate
    void profileViewDidClickProfilePicture(RQProfileView&) override;
    void profileViewDidClickCountrySelector(RQProfileView&) override;
    void profileViewDidClickLogout(RQProfileView&) override;
    void profileViewDidClickLinkWithThirdPartyIdentityType(RQProfileView&, const std::string& type) override;
    void profileViewDidClickUnlinkWithThirdPartyIdentityType(RQProfileView&, const std::string& type) override;
    void profileViewDidClickTripHistory(RQProfileView&) override;
    // RQCountryListViewControllerDelegate
    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override;
    // RQModalViewControllerDelegate
    void didCloseModalViewController(RQModalViewController&) override;

private:
    void _refreshInfo();
    void _switchToEditMode();
    void _switchToViewMode();
    void _performSave();
    void _clearErrors();
    void _handleFailure(const platform::Json& fields);
    void _showPictureActionSheet();
    void _performLinkWithThirdPartyIdentityType(const std::string& type, const std::string& accessTokenKey,
        const std::string& accessToken);
    void _performUnlinkWithThirdPartyIdentityType(const std::string& type);

    void loadPicture();
    void uploadPicture(std::shared_ptr<platform::Image>);
    // Sends a link or an unlink with `send`, framed by the loading panel; the answer to linkAnswered.
    void sendLinkRequest(const std::function<void(RQDispatchBlock success, RQDispatchBlock failure)>& send);
    void linkAnswered(const platform::Json& answer);
    void configureTitleBarButtons(const char* left, const char* right, unsigned rightStyle);

    std::shared_ptr<RQProfileView> m_profileView;
};

} // namespace rider
