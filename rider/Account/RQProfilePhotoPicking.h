#pragma once

// How the sign-up screens let the rider pick a profile photo: the "edit_picture" sheet offers the
// camera only where there is one and the library always; the library is the desktop's file
// chooser or, without one, the application's list of the pictures folder. The picked file is read
// as a picture (a file that is none gets the "photo_error" alert and changes nothing), cut square
// on its shorter side, scaled to 300 points and set upright. Main thread only.
//
//   RQProfilePhotoPicking::pick(*this, [weak](std::shared_ptr<platform::Image> photo) { ... });

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Image;
class ViewController;
} // namespace platform

namespace rider::RQProfilePhotoPicking {

inline constexpr double kProfilePhotoWidth = 300;

// `picked` runs with the photo; it does not run when the rider gives up or the file is no picture.
// `closed` runs whenever the picking is over (picked or not), after the list is dismissed.
void pick(platform::ViewController& presenter, std::function<void(std::shared_ptr<platform::Image>)> picked,
    std::function<void()> closed = {});

// The library alone, for other screens that take pictures: the desktop's file chooser or, without
// one, the application's list of the pictures folder presented over `presenter`. `chosen` runs
// once, with the file or none when the rider gave up, after the list is dismissed.
void pickLibraryFile(platform::ViewController& presenter, std::function<void(std::optional<std::filesystem::path>)> chosen);

} // namespace rider::RQProfilePhotoPicking
