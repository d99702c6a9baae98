#pragma once

// The centred label of the wallet views, placed by constraints: the choice view, the link notice
// and the add-money prompt make their texts with it. Main thread only.

#include <memory>

namespace platform {
struct Color;
class Font;
class Label;
} // namespace platform

namespace rider {

// A centred label of `lines` lines (0: any number) that does not translate its autoresizing mask.
std::shared_ptr<platform::Label> RQWalletLabel(const platform::Font&, const platform::Color&, int lines);

} // namespace rider
