#pragma once

// Internal to the web library: the look every page starts from before its own style sheets (which
// elements are blocks, the headings' sizes, list and table layout, hidden head elements).

namespace platform {

const char* webDefaultStyleSheet();

} // namespace platform
