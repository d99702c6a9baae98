#pragma once

// The explanatory label of the sign-up forms: grey, centred, small, as many lines as its text
// needs, sized to fit. Main thread only.
//
//   auto info = RQCreateAccountStyle::infoLabel();
//   info->setText(localized("why_we_ask_for_email_and_phone"));

#include "platform/ui/Label.h"

#include <memory>

namespace rider::RQCreateAccountStyle {

std::shared_ptr<platform::Label> infoLabel();

} // namespace rider::RQCreateAccountStyle
