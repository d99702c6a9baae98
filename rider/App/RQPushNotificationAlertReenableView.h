#pragma once

// How to turn the program's alert notifications back on in the desktop's settings: a description
// over five numbered steps, each with a picture and a text, and no buttons. The surge screen shows
// it when the rider asks to hear of a lower price while alerts are off. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class Label;
} // namespace platform

namespace rider {

class RQPushNotificationAlertReenableView final : public platform::View {
public:
    static constexpr int kStepCount = 5;
    static constexpr double kRowHeight = 65;

    static std::shared_ptr<RQPushNotificationAlertReenableView> create(const platform::Rect& frame);
    explicit RQPushNotificationAlertReenableView(const platform::Rect& frame);

    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::View>& container() const { return m_container; }
    // Each step's text, first to last.
    const std::vector<std::shared_ptr<platform::Label>>& stepLabels() const { return m_stepLabels; }

private:
    void build();

    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::View> m_container;
    std::vector<std::shared_ptr<platform::Label>> m_stepLabels;
};

} // namespace rider
