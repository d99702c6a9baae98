#pragma once

// Review snapshots kept in the repository: a test renders a view and compares it loosely with the
// PNG committed under `folder` (fonts and antialiasing may differ a little between machines,
// layout may not). TAVO_UPDATE_SNAPSHOTS=1 rewrites them instead; look at every one you write.
//
//   expectLooksLike(*platform::Renderer::renderView(*button), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots", "button.png");

#include <filesystem>
#include <string>

namespace platform {
class Image;
}

namespace tavo::test {

void expectLooksLike(const platform::Image& actual, const std::filesystem::path& folder, const std::string& name);

} // namespace tavo::test
