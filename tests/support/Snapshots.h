#pragma once

// Review snapshots kept in the repository: a test renders a view and compares it loosely with the
// PNG committed under `folder` (fonts and antialiasing may differ a little between machines,
// layout may not). TAVO_UPDATE_SNAPSHOTS=1 rewrites them instead; look at every one you write.
//
//   expectLooksLike(*platform::Renderer::renderView(*button), TAVO_SOURCE_DIR "/tests/rider/UI/snapshots", "button.png");

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {
class Image;
}

namespace tavo::test {

void expectLooksLike(const platform::Image& actual, const std::filesystem::path& folder, const std::string& name);

// A picture kept for each phone size: `actual` against "<name>_<width>x<height>.png" of the main
// screen's present size.
void expectLooksLikeAtScreenSize(const platform::Image& actual, const std::filesystem::path& folder, const std::string& name);

// The "snapshots" folder beside a test's source file, given as __FILE__, which the compiler names
// relative to the build folder (three folders above the test program) or absolutely.
inline std::filesystem::path snapshotsBeside(std::string_view sourceFile)
{
    const std::filesystem::path source = std::filesystem::path(sourceFile).parent_path() / "snapshots";
    if (source.is_absolute())
        return source;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto buildFolder = program.parent_path().parent_path().parent_path().parent_path();
    return (buildFolder / source).lexically_normal();
}

} // namespace tavo::test
