#pragma once

// The profile form of sign-up: the photo (the default avatar until one is picked) with "edit"
// along its bottom, and the first and last names. It reports a tap on the photo, whether both names
// are filled (and whether the return key on the last name asked to go on), and a name emptied.
// The completion screen uses it too. Main thread only.
//
//   auto form = RQCreateProfileView::create({ 0, 79, 375, 80 });
//   form->setDelegate(weakSelf);

#include "rider/UI/RQInputTableView.h"

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQCreateProfileView;
class RQTextInput;

class RQCreateProfileViewDelegate {
public:
    virtual ~RQCreateProfileViewDelegate() = default;
    virtual void createProfileViewDidClickEditPicture(RQCreateProfileView&) { }
    virtual void createProfileViewDidCompleteFields(RQCreateProfileView&, bool /*done*/) { }
    virtual void createProfileViewNeedsToCompleteFields(RQCreateProfileView&) { }
};

class RQCreateProfileView final : public platform::View, public RQInputTableViewDelegate {
public:
    static constexpr double kPictureSize = 80;

    static std::shared_ptr<RQCreateProfileView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQCreateProfileView(Passkey, const platform::Rect& frame);
    ~RQCreateProfileView() override;

    std::weak_ptr<RQCreateProfileViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQCreateProfileViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::ImageView>& pictureImageView() const { return m_pictureImageView; }
    const std::shared_ptr<RQButton>& pictureButton() const { return m_pictureButton; }
    const std::shared_ptr<RQInputTableView>& inputTableView() const { return m_inputTableView; }
    std::shared_ptr<RQTextInput> firstNameInput() const { return m_firstNameInput.lock(); }
    std::shared_ptr<RQTextInput> lastNameInput() const { return m_lastNameInput.lock(); }

    bool fieldsComplete() const;
    bool fieldsEmpty() const;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;
    void updateStrings();

    // RQInputTableViewDelegate
    bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& newString) override;
    bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&) override;

private:
    void build();

    std::weak_ptr<RQCreateProfileViewDelegate> m_delegate;
    std::shared_ptr<platform::ImageView> m_pictureImageView;
    std::shared_ptr<RQButton> m_pictureButton;
    std::shared_ptr<platform::Label> m_editLabel;
    std::shared_ptr<RQInputTableView> m_inputTableView;
    std::weak_ptr<RQTextInput> m_firstNameInput;
    std::weak_ptr<RQTextInput> m_lastNameInput;
};

} // namespace rider
