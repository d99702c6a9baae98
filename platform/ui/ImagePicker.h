#pragma once

// Where a photo the rider picks comes from. The desktop has no camera the application may use, so
// the camera is never offered; the photo library is the desktop's file chooser (the XDG desktop
// portal's FileChooser over D-Bus) when the session bus has the portal, and otherwise the
// application's own list of the pictures in the XDG pictures folder. Scripts and tests install a
// picker of their own that hands over a file. A picked file is read with the picture loaders the
// platform has (PNG and JPEG); anything else is refused with a reason, never a crash.
//
//   auto picker = platform::ImagePicker::shared();
//   if (!picker->pickFromLibrary([](std::optional<std::filesystem::path> file) { ... }))
//       showOwnListOf(platform::picturesFolderFiles());
//   auto picture = platform::readPictureFile(*file);
//   if (!picture.image) showError(picture.failure);
//
// Main thread only; the completion runs later on the main queue.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

class ImagePicker {
public:
    // A file, or none when the rider gave up.
    using Completion = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~ImagePicker();
    // Whether photos may be taken with a camera.
    virtual bool isCameraAvailable() const { return false; }
    // Opens the picker's own dialog; false when it has none (the caller shows its own list), and
    // then `completion` is never called.
    virtual bool pickFromLibrary(Completion completion) = 0;

    // The application's picker: the desktop's unless one was set; nullptr brings the desktop's back.
    static std::shared_ptr<ImagePicker> shared();
    static void setShared(std::shared_ptr<ImagePicker>);
};

// The desktop's picker: the portal's file chooser when the session bus has the portal (asked once
// per picker), else no dialog.
std::shared_ptr<ImagePicker> makeDesktopImagePicker();

// The largest picture a rider may pick: its edge in pixels and its file size.
inline constexpr int kMaxPickedPictureEdge = 8192;
inline constexpr std::size_t kMaxPickedPictureBytes = 40 * 1024 * 1024;

struct PickedPicture {
    std::shared_ptr<Image> image;
    std::string failure; // Why there is no image: unreadable, too large, not a PNG or JPEG.
};
PickedPicture readPictureFile(const std::filesystem::path&);

// The XDG pictures folder ($XDG_PICTURES_DIR through the user-dirs file, else ~/Pictures).
std::filesystem::path picturesFolder();
// Its PNG and JPEG files (by name ending), sorted by name; none when the folder is missing.
std::vector<std::filesystem::path> picturesFolderFiles();

} // namespace platform
