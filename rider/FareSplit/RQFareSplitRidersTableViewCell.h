#pragma once

// One participant of a fare split in a list: the picture (or a silhouette), the short name and
// the number, the status as a text or a spinner round the picture, and, where the signed-in rider
// may take the participant out, a remove button that asks again in place: a tap widens it into a
// pill with the remove word over a clear layer; a tap on the pill confirms (a spinner turns and
// the delegate sends the request), a tap anywhere else cancels. The row is made for one
// participant and never shows another. Main thread only.
//
//   auto row = RQFareSplitRidersTableViewCell::create(participant, masterSpinner, true);
//   row->setDelegate(self);
//   row->setModalPresentationView(drawer);     // where the confirmation layer goes

#include "rider/UI/RQTableViewCell.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQFareSplitRider;
class RQFareSplitRidersTableViewCell;
class RQSpinnerView;

class RQFareSplitRidersTableViewCellDelegate {
public:
    virtual ~RQFareSplitRidersTableViewCellDelegate() = default;
    // The rider confirmed taking the row's participant out; the row shows its spinner until it is
    // told hideUninviteButtonSpinner() or goes away.
    virtual void fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitRidersTableViewCell&) { }
};

class RQFareSplitRidersTableViewCell final : public RQTableViewCell {
public:
    // Accessibility identifiers of the remove button, the pill that confirms and the layer that
    // cancels.
    static constexpr const char* kRemoveIdentifier = "fareSplitRow.remove";
    static constexpr const char* kConfirmRemoveIdentifier = "fareSplitRow.confirmRemove";
    static constexpr const char* kCancelRemoveIdentifier = "fareSplitRow.cancelRemove";
    static constexpr platform::Duration kPillDuration = std::chrono::milliseconds(200);
    static constexpr platform::Duration kCrossDuration = std::chrono::milliseconds(100);
    static constexpr platform::Duration kFadeDuration = std::chrono::milliseconds(200);
    static constexpr platform::Duration kPictureDuration = std::chrono::milliseconds(150);

    // Where the remove button is in its life.
    enum class RemoveState { Idle, Pressed, Confirming, Waiting };

    // `spinnerToCopyAngle`: new spinners start at its angle (none: at 0), so that every spinner of
    // a list turns in step. `showNoAccountText`: NoAccount participants also get their text.
    static std::shared_ptr<RQFareSplitRidersTableViewCell> initWithClient(std::shared_ptr<RQFareSplitRider> client,
        const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle, bool showNoAccountText,
        std::string reuseIdentifier = {});
    RQFareSplitRidersTableViewCell(std::shared_ptr<RQFareSplitRider>, std::string reuseIdentifier);
    ~RQFareSplitRidersTableViewCell() override;

    std::shared_ptr<RQFareSplitRidersTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQFareSplitRidersTableViewCellDelegate> d) { m_delegate = std::move(d); }
    // The view that receives the full-size confirmation layer.
    std::shared_ptr<platform::View> modalPresentationView() const { return m_modalPresentationView.lock(); }
    void setModalPresentationView(std::weak_ptr<platform::View> v) { m_modalPresentationView = std::move(v); }

    const std::shared_ptr<RQFareSplitRider>& client() const { return m_client; }
    RemoveState removeState() const { return m_removeState; }

    // Gives the remove button back after a failed request.
    void hideUninviteButtonSpinner();
    void showUninviteFailureMessage();
    void hideUninviteFailureMessage();
    // Cancels an open confirmation; nothing when none is up.
    void removeUninviteButtonModalDeclineButton();

    // The row's parts, for its owner and for tests that read what it draws. Null where the row
    // has no such part.
    const std::shared_ptr<platform::View>& avatarView() const { return m_avatarView; }
    const std::shared_ptr<platform::ImageView>& avatarImageView() const { return m_avatarImageView; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::Label>& numberLabel() const { return m_numberLabel; }
    const std::shared_ptr<RQSpinnerView>& avatarSpinner() const { return m_avatarSpinner; }
    const std::shared_ptr<platform::Label>& fareSplitStatusTextLabel() const { return m_fareSplitStatusTextLabel; }
    const std::shared_ptr<platform::Label>& uninviteFailureLabel() const { return m_uninviteFailureLabel; }
    const std::shared_ptr<RQButton>& uninviteButton() const { return m_uninviteButton; }
    const std::shared_ptr<platform::View>& uninviteButtonBackground() const { return m_uninviteButtonBackground; }
    const std::shared_ptr<platform::Label>& uninviteButtonRemoveLabel() const { return m_uninviteButtonRemoveLabel; }
    const std::shared_ptr<RQSpinnerView>& uninviteSpinner() const { return m_uninviteSpinner; }
    const std::shared_ptr<RQButton>& uninviteButtonModalDeclineButton() const { return m_uninviteButtonModalDeclineButton; }
    const std::shared_ptr<RQButton>& uninviteButtonModalAcceptButton() const { return m_uninviteButtonModalAcceptButton; }
    // The picture the row shows when the participant's own does not load: 0, 1 or 2.
    static int silhouetteIndex(const RQFareSplitRider&);

private:
    void build(const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle, bool showNoAccountText);
    void buildRemoveButton(double rightEdge, const std::shared_ptr<RQSpinnerView>& spinnerToCopyAngle);
    void loadPicture();
    void showPicture(std::shared_ptr<const platform::Image>, double imageAlpha);

    void _uninviteButtonTouchDown();
    void _uninviteButtonTouchDragOutside();
    void _uninviteButtonTouchUpInside();
    void _uninviteButtonModalDeclineButtonTouchUpInside();
    void _uninviteButtonModalAcceptButtonTouchDownInside();
    void _uninviteButtonModalAcceptButtonTouchDragOutside();
    void _uninviteButtonModalAcceptButtonTouchUpInside();

    std::shared_ptr<RQFareSplitRider> m_client;
    std::weak_ptr<RQFareSplitRidersTableViewCellDelegate> m_delegate;
    std::weak_ptr<platform::View> m_modalPresentationView;
    RemoveState m_removeState { RemoveState::Idle };

    std::shared_ptr<platform::View> m_avatarView;
    std::shared_ptr<platform::ImageView> m_avatarImageView;
    std::shared_ptr<platform::Label> m_nameLabel;
    std::shared_ptr<platform::Label> m_numberLabel;
    std::shared_ptr<RQSpinnerView> m_avatarSpinner;
    std::shared_ptr<platform::Label> m_fareSplitStatusTextLabel;
    std::shared_ptr<platform::Label> m_uninviteFailureLabel;
    std::shared_ptr<RQButton> m_uninviteButton;
    std::shared_ptr<platform::View> m_uninviteButtonBackground;
    std::shared_ptr<platform::ImageView> m_uninviteButtonAnimatedXImageView;
    std::shared_ptr<platform::Label> m_uninviteButtonRemoveLabel;
    std::shared_ptr<platform::View> m_uninviteButtonModalView;
    std::shared_ptr<RQButton> m_uninviteButtonModalDeclineButton;
    std::shared_ptr<RQButton> m_uninviteButtonModalAcceptButton;
    std::shared_ptr<RQSpinnerView> m_uninviteSpinner;
};

} // namespace rider
