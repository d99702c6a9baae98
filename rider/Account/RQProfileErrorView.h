#pragma once

// The banner in which the sign-up screens list the field errors the service returned: a red header
// with a caption that counts the messages ("error", "error_one", "error_two") and at most two
// message rows below it; a third message is marked on its field only. The owner makes a new banner
// for each error answer, sets its vertical position and removes it when the errors are cleared.
// Main thread only.
//
//   auto banner = RQProfileErrorView::create({ "That e-mail address is taken." });
//   banner->setDelegate(weakSelf);                  // a tap on the header
//   banner->setFrame(banner->frame().withY(formBottom + 20));

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Control;
class Label;
}

namespace rider {

class RQButton;
class RQProfileErrorView;

class RQProfileErrorViewDelegate {
public:
    virtual ~RQProfileErrorViewDelegate() = default;
    virtual void profileErrorViewDidTapHeaderButton(RQProfileErrorView&) { }
};

class RQProfileErrorView final : public platform::View {
public:
    static constexpr double kRowHeight = 40;
    static constexpr std::size_t kMaximumRows = 2;

    static std::shared_ptr<RQProfileErrorView> create(const std::vector<std::string>& errorStrings);
    RQProfileErrorView();
    ~RQProfileErrorView() override;

    std::weak_ptr<RQProfileErrorViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQProfileErrorViewDelegate> d) { m_delegate = std::move(d); }
    bool isHeaderButtonEnabled() const;
    void setHeaderButtonEnabled(bool);

    const std::shared_ptr<RQButton>& headerButton() const { return m_headerButton; }
    const std::vector<std::shared_ptr<platform::Label>>& rowLabels() const { return m_rowLabels; }

private:
    void build(const std::vector<std::string>& errorStrings);
    void headerTapped(platform::Control&);

    std::weak_ptr<RQProfileErrorViewDelegate> m_delegate;
    std::shared_ptr<RQButton> m_headerButton;
    std::vector<std::shared_ptr<platform::Label>> m_rowLabels;
};

} // namespace rider
