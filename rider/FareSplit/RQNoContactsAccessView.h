#pragma once

// What the contact picker shows when it may not read the contacts: a line saying why contacts
// help, and the way to grant access in the system's settings (Settings, Privacy, Contacts). Its
// frame is set by the picker; the content sits at a third of its height. Main thread only.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQNoContactsAccessView final : public platform::View {
public:
    static std::shared_ptr<RQNoContactsAccessView> create(const platform::Rect& frame);
    explicit RQNoContactsAccessView(const platform::Rect& frame);

    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }

    // View
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<platform::View> m_container;
    std::shared_ptr<platform::ImageView> m_icon;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::Label> m_settingsLabel;
    std::shared_ptr<platform::Label> m_privacyLabel;
    std::shared_ptr<platform::Label> m_contactsLabel;
    std::shared_ptr<platform::ImageView> m_firstArrow;
    std::shared_ptr<platform::ImageView> m_secondArrow;
};

} // namespace rider
