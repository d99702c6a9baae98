#pragma once

// One invited friend in the invitation outcome list: the friend's name (or number in national
// form) with the number under it, the status of the invitation where it says something (declined,
// canceled, invalid number), the name dimmed while the friend has not joined, and a remove button
// where the signed-in rider may take the friend out. A first tap on the cross turns it into a
// "remove" pill; a tap on the pill confirms: the row shows a spinner and tells its delegate, which
// sends the request and, on failure, gives the button back with a failure text. Main thread only.
//
//   auto row = RQFareSplitConfirmFriendsRiderCell::create(participant, 320, 45);
//   row->setDelegate(screen);

#include "rider/UI/RQTableViewCell.h"

#include <memory>

namespace platform {
class Button;
class Label;
}

namespace rider {

class RQFareSplitConfirmFriendsRiderCell;
class RQFareSplitRider;
class RQSpinnerView;

class RQFareSplitConfirmFriendsRiderCellDelegate {
public:
    virtual ~RQFareSplitConfirmFriendsRiderCellDelegate() = default;
    // The rider confirmed taking the row's friend out.
    virtual void fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitConfirmFriendsRiderCell&) = 0;
};

class RQFareSplitConfirmFriendsRiderCell final : public RQTableViewCell {
public:
    static constexpr const char* kRemoveIdentifier = "fareSplit.remove";

    static std::shared_ptr<RQFareSplitConfirmFriendsRiderCell> create(
        std::shared_ptr<RQFareSplitRider> client, double width, double height);
    explicit RQFareSplitConfirmFriendsRiderCell(std::shared_ptr<RQFareSplitRider> client);

    const std::shared_ptr<RQFareSplitRider>& client() const { return m_client; }
    void setDelegate(std::weak_ptr<RQFareSplitConfirmFriendsRiderCellDelegate> d) { m_delegate = std::move(d); }

    void hideUninviteButtonSpinner();
    void showUninviteFailureMessage();

    // None when the row offers no removal.
    const std::shared_ptr<platform::Button>& uninviteButton() const { return m_uninviteButton; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::Label>& numberLabel() const { return m_numberLabel; }
    const std::shared_ptr<platform::Label>& statusLabel() const { return m_statusLabel; }
    // None until a removal failed.
    const std::shared_ptr<platform::Label>& failureLabel() const { return m_failureLabel; }

private:
    void build(double width, double height);
    void uninviteTapped();

    std::shared_ptr<RQFareSplitRider> m_client;
    std::weak_ptr<RQFareSplitConfirmFriendsRiderCellDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_nameLabel;
    std::shared_ptr<platform::Label> m_numberLabel;
    std::shared_ptr<platform::Label> m_statusLabel;
    std::shared_ptr<platform::Label> m_failureLabel;
    std::shared_ptr<platform::Button> m_uninviteButton;
    std::shared_ptr<RQSpinnerView> m_uninviteSpinner;
    bool m_confirming { false };
};

} // namespace rider
