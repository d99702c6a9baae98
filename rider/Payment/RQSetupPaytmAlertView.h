#pragma once

// The content of the confirmation shown before a Paytm wallet is linked to the rider's mobile
// number: the wallet's logo, the link notice, the number in large type and the creation notice,
// one under the other. Its height follows from its content once laid out, so owners give it a
// zero frame and put it into a kit alert. It keeps no state. Main thread only.
//
//   auto notice = RQSetupPaytmAlertView::create("+91 98765 43210", {});
//   auto alert = RQAlertController::alertControllerWithView(notice, 0);

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQSetupPaytmAlertView final : public platform::View {
public:
    // initWithMobileNumber:frame:
    static std::shared_ptr<RQSetupPaytmAlertView> create(
        const std::string& mobileNumber, const platform::Rect& frame);
    explicit RQSetupPaytmAlertView(const platform::Rect& frame);
    ~RQSetupPaytmAlertView() override;

    const std::shared_ptr<platform::Label>& numberLabel() const { return m_numberLabel; }

    // platform::View: the two-line notices wrap at the width the owner gives.
    void layoutSubviews() override;

private:
    void build(const std::string& mobileNumber);

    std::shared_ptr<platform::Label> m_numberLabel;
    std::shared_ptr<platform::Label> m_linkNoticeLabel;
    std::shared_ptr<platform::Label> m_createNoticeLabel;
};

} // namespace rider
