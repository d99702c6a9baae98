#pragma once

// The profile screen's content: one grouped list whose header holds the photo, the names form and
// the account form (e-mail, mobile with its country, password), whose sections hold the rows of
// the two outside identities and the trip history, and whose footer holds the log-out button while
// the view is not editable. It reports taps to its delegate; what a tap does is the screen's.
// Main thread only.
//
//   auto view = RQProfileView::create({ 0, 65, 375, 602 });
//   view->setDelegate(screen);
//   view->setEditable(true);
//   view->showErrorViewForErrorStrings({ "That e-mail address is taken." });

#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQInputTableView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQEmailInput;
class RQPasswordInput;
class RQPhoneInput;
class RQProfileErrorView;
class RQProfileView;
class RQTextInput;

// The identity type of the social network, which also keys the rider's identities.
inline constexpr const char* kRQThirdPartyIdentityTypeFacebook = "facebook";

// The eight bullets the password row shows in place of the rider's password.
inline constexpr const char* kRQProfilePasswordMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// Every operation may be left out.
class RQProfileViewDelegate {
public:
    virtual ~RQProfileViewDelegate() = default;
    virtual void profileViewDidClickProfilePicture(RQProfileView&) { }
    virtual void profileViewDidClickCountrySelector(RQProfileView&) { }
    virtual void profileViewDidClickLogout(RQProfileView&) { }
    virtual void profileViewDidClickLinkWithThirdPartyIdentityType(RQProfileView&, const std::string& /*type*/) { }
    virtual void profileViewDidClickUnlinkWithThirdPartyIdentityType(RQProfileView&, const std::string& /*type*/) { }
    virtual void profileViewDidClickTripHistory(RQProfileView&) { }
};

class RQProfileView final : public platform::View,
                            public RQInputTableViewDelegate,
                            public RQGroupedTableViewDataSource,
                            public RQGroupedTableViewDelegate {
public:
    // The social rows, in the order they show.
    enum class SocialItem { Facebook = 0, Spovan = 1 };
    static constexpr int kSocialSection = 0;
    static constexpr int kTripHistorySection = 1;
    static constexpr double kHiddenKeyboardInset = 45;

    static std::shared_ptr<RQProfileView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQProfileView(Passkey, const platform::Rect& frame);
    ~RQProfileView() override;

    std::weak_ptr<RQProfileViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQProfileViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::ImageView>& pictureImageView() const { return m_pictureImageView; }
    const std::shared_ptr<RQInputTableView>& namesInputTableView() const { return m_namesInputTableView; }
    std::shared_ptr<RQTextInput> firstNameInput() const { return m_firstNameInput.lock(); }
    std::shared_ptr<RQTextInput> lastNameInput() const { return m_lastNameInput.lock(); }
    const std::shared_ptr<RQInputTableView>& accountInputTableView() const { return m_accountInputTableView; }
    std::shared_ptr<RQEmailInput> emailInput() const { return m_emailInput.lock(); }
    std::shared_ptr<RQPhoneInput> phoneInput() const { return m_phoneInput.lock(); }
    std::shared_ptr<RQPasswordInput> passwordInput() const { return m_passwordInput.lock(); }

    bool editable() const { return m_editable; }
    void setEditable(bool);
    bool showSpinner() const { return m_showSpinner; }
    void setShowSpinner(bool);
    bool showEditPicture() const { return m_showEditPicture; }
    void setShowEditPicture(bool);
    bool showFacebookLinkAndUnlink() const { return m_showFacebookLinkAndUnlink; }
    void setShowFacebookLinkAndUnlink(bool);
    bool showSpovanLinkAndUnlink() const { return m_showSpovanLinkAndUnlink; }
    void setShowSpovanLinkAndUnlink(bool);
    bool isLinkedToFacebook() const { return m_isLinkedToFacebook; }
    void setIsLinkedToFacebook(bool);
    bool isLinkedToSpovan() const { return m_isLinkedToSpovan; }
    void setIsLinkedToSpovan(bool);

    // The social rows shown, in order.
    std::vector<SocialItem> socialItems() const;

    // The form error banner below the account form, with at most two of the messages.
    void showErrorViewForErrorStrings(const std::vector<std::string>& errorStrings);
    void hideErrorView();
    const std::shared_ptr<RQProfileErrorView>& errorView() const { return m_errorView; }

    const std::shared_ptr<RQGroupedTableView>& groupedTableView() const { return m_groupedTableView; }
    const std::shared_ptr<RQButton>& logoutButton() const { return m_logoutButton; }
    const std::shared_ptr<platform::Label>& editPictureLabel() const { return m_editLabel; }
    const std::shared_ptr<platform::ActivityIndicatorView>& spinner() const { return m_spinner; }

    // Ends editing in both forms.
    bool resignFirstResponder() override;
    void layoutSubviews() override;

    // RQInputTableViewDelegate
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& newString) override;
    bool inputTableViewShouldBeginEditing(RQInputTableView&, RQInput&) override;
    void inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput&) override;
    void inputTableViewDidClickSecondaryAccessoryButton(RQInputTableView&, RQInput&) override;
    // RQGroupedTableViewDataSource
    std::optional<int> numberOfSections(RQGroupedTableView&) override;
    int numberOfRowsInSection(RQGroupedTableView&, int section) override;
    void configureCell(RQGroupedTableView&, platform::TableViewCell&, const platform::IndexPath&) override;
    std::shared_ptr<platform::View> headerView(RQGroupedTableView&) override;
    std::shared_ptr<platform::View> footerView(RQGroupedTableView&) override;
    std::optional<std::string> titleForHeaderInSection(RQGroupedTableView&, int section) override;
    // RQGroupedTableViewDelegate
    void didSelectRow(RQGroupedTableView&, const platform::IndexPath&) override;

private:
    void build();
    void buildHeader();
    void buildFooter();
    void layoutHeader();
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void resizeTable(double height, const platform::Notification&);
    void reloadTable();

    std::weak_ptr<RQProfileViewDelegate> m_delegate;
    std::shared_ptr<RQGroupedTableView> m_groupedTableView;
    std::shared_ptr<platform::View> m_headerView;
    std::shared_ptr<platform::View> m_footerView;
    std::shared_ptr<platform::View> m_pictureBox;
    std::shared_ptr<platform::ImageView> m_pictureImageView;
    std::shared_ptr<platform::Label> m_editLabel;
    std::shared_ptr<platform::ActivityIndicatorView> m_spinner;
    std::shared_ptr<RQButton> m_pictureButton;
    std::shared_ptr<RQInputTableView> m_namesInputTableView;
    std::weak_ptr<RQTextInput> m_firstNameInput;
    std::weak_ptr<RQTextInput> m_lastNameInput;
    std::shared_ptr<platform::Label> m_accountTitleLabel;
    std::shared_ptr<RQInputTableView> m_accountInputTableView;
    std::weak_ptr<RQEmailInput> m_emailInput;
    std::weak_ptr<RQPhoneInput> m_phoneInput;
    std::weak_ptr<RQPasswordInput> m_passwordInput;
    std::shared_ptr<RQButton> m_logoutButton;
    std::shared_ptr<RQProfileErrorView> m_errorView;
    bool m_editable { false };
    bool m_showSpinner { false };
    bool m_showEditPicture { false };
    bool m_showFacebookLinkAndUnlink { false };
    bool m_showSpovanLinkAndUnlink { false };
    bool m_isLinkedToFacebook { false };
    bool m_isLinkedToSpovan { false };
    std::vector<platform::ObserverToken> m_keyboardObservers; // Last: gone first.
};

} // namespace rider
