#pragma once

// The outcome of a fare split invitation: the screen sends "FareSplitInvite" with the numbers the
// rider chose as soon as it loads (a spinner meanwhile), then lists the trip's invited friends in
// three groups: those the invitation failed for (in red, with a send-again row), those without an
// account yet, and those invited. One invite-another row ends the list (dimmed with the maximum
// message while every seat is taken); each friend's row can take the friend out again. The list
// follows the fare split of every ping; the initiator is never listed. It lives on the stack of
// the invitation modal, which its done button closes. Main thread only.
//
//   auto confirm = RQFareSplitConfirmFriendsViewController::create();
//   confirm->setMobileNumbers({ "+14155550102" });
//   confirm->setPresentingModalViewController(modal);
//   navigation->pushViewController(confirm, platform::Animated::Yes);

#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"
#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQFareSplitRider;
class RQSpinnerView;
struct RQDispatchResponse;

// What the outcome screens ask of the modal that holds their stack: a fresh contact picker.
class RQFareSplitInvitationStack {
public:
    virtual ~RQFareSplitInvitationStack() = default;
    virtual std::shared_ptr<platform::ViewController> addressBookSelectionViewController() = 0;
};

// The outcome lists of a trip's participants: sorted by status, the initiator left out, those
// the invitation failed for ("InviteFailed"), those without an account ("NoAccount") and every
// other participant.
struct RQFareSplitOutcomeLists {
    std::vector<std::shared_ptr<RQFareSplitRider>> failed;
    std::vector<std::shared_ptr<RQFareSplitRider>> noAccount;
    std::vector<std::shared_ptr<RQFareSplitRider>> invited;
};
RQFareSplitOutcomeLists RQFareSplitOutcomeListsOf(const std::vector<std::shared_ptr<RQFareSplitRider>>& clients);
// One participant per number sent, "InviteFailed", read in the device's country: what a failed
// invitation lists.
std::vector<std::shared_ptr<RQFareSplitRider>> RQFareSplitFailedInvitees(const std::vector<std::string>& mobileNumbers);
// Whether the answer is the service's refusal ("messageType" "Error").
bool RQFareSplitAnswerIsRefusal(const RQDispatchResponse&);

class RQFareSplitConfirmFriendsViewController final : public RQViewController,
                                                      public RQTitleBarDelegate,
                                                      public RQGroupedTableViewDataSource,
                                                      public RQGroupedTableViewDelegate,
                                                      public RQFareSplitRidersTableViewCellDelegate {
public:
    static constexpr const char* kSendAgainIdentifier = "fareSplit.sendAgain";
    static constexpr const char* kInviteAnotherIdentifier = "fareSplit.inviteAnother";
    enum Section { kSectionFailed = 0, kSectionNoAccount = 1, kSectionInvited = 2 };

    static std::shared_ptr<RQFareSplitConfirmFriendsViewController> create();
    RQFareSplitConfirmFriendsViewController();
    ~RQFareSplitConfirmFriendsViewController() override;

    const std::vector<std::string>& mobileNumbers() const { return m_mobileNumbers; }
    void setMobileNumbers(std::vector<std::string> numbers) { m_mobileNumbers = std::move(numbers); }
    std::shared_ptr<RQModalViewController> presentingModalViewController() const { return m_presentingModal.lock(); }
    void setPresentingModalViewController(std::weak_ptr<RQModalViewController> m) { m_presentingModal = std::move(m); }

    const std::shared_ptr<RQGroupedTableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<RQSpinnerView>& spinner() const { return m_spinner; }
    using Participants = std::vector<std::shared_ptr<RQFareSplitRider>>;
    const Participants& failedClients() const { return m_failed; }
    const Participants& noAccountClients() const { return m_noAccount; }
    const Participants& invitedClients() const { return m_invited; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // RQTitleBarDelegate: done.
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQGroupedTableViewDataSource
    std::optional<int> numberOfSections(RQGroupedTableView&) override { return 3; }
    int numberOfRowsInSection(RQGroupedTableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(RQGroupedTableView&, const platform::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(RQGroupedTableView&, int section) override;
    std::optional<platform::Color> titleColorForHeaderInSection(RQGroupedTableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(RQGroupedTableView&, int section) override;

    // RQGroupedTableViewDelegate
    void didSelectRow(RQGroupedTableView&, const platform::IndexPath&) override;

    // RQFareSplitRidersTableViewCellDelegate
    void fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitRidersTableViewCell&) override;

private:
    void sendInvitation();
    void invitationAnswered(const RQDispatchResponse&);
    void invitationFailed();
    void _setFareSplitClients(const Participants&);
    std::shared_ptr<RQFareSplitRider> _fareSplitClientAtIndexPath(const platform::IndexPath&) const;
    void _fareSplitPropertiesChanged(const platform::Notification&);
    // The row after the participants of `section` that sends again or invites another; none.
    std::optional<const char*> actionRowOfSection(int section) const;
    const Participants& participantsOfSection(int section) const;
    std::shared_ptr<platform::TableViewCell> makeActionCell(const char* identifier, bool dimmed) const;

    std::vector<std::string> m_mobileNumbers;
    std::weak_ptr<RQModalViewController> m_presentingModal;
    std::shared_ptr<RQGroupedTableView> m_tableView;
    std::shared_ptr<RQSpinnerView> m_spinner;
    Participants m_failed;
    Participants m_noAccount;
    Participants m_invited;
    platform::ObserverToken m_fareSplitObserver;
};

} // namespace rider
