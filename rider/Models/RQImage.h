#pragma once

// A picture the service describes by its size and URL (a vehicle's photo, a product's map and
// mono pictures), parsed from one dictionary with "width", "height" and "url". It can fetch its
// picture: a picture of the same file name shipped with the application wins over the network.
// Opens no update level and announces nothing: its holders make a new one on every parse.
// Main thread only.

#include "platform/foundation/Forward.h"
#include "rider/Models/RQModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Image;
struct Error;
} // namespace platform

namespace rider {

// The error a download that gave no usable picture reports.
inline constexpr const char* kRQImageErrorDomain = "com.tavo.shared";
inline constexpr long kRQImageErrorEmptyDownload = 101;

class RQImage final : public platform::ModelBase<RQImage, RQModel> {
public:
    // Runs when the picture has to come from the network, before the download starts, so that the
    // caller can show a placeholder.
    using PreDownloadBlock = std::function<void()>;
    using SuccessBlock = std::function<void(const std::shared_ptr<platform::Image>&)>;
    using FailureBlock = std::function<void(const platform::Error&)>;

    RQImage();
    ~RQImage() override;

    static const platform::ModelClass& staticModelClass();

    // "width" and "height" (numbers, 0 when missing) and "url" (text).
    void updateWithPingResponse(const platform::Json* image) override;

    // Finds the picture. One of the application's pictures named like the URL's file name, when it
    // has a size, goes to `success` at once, before this returns, and nothing else runs. Otherwise
    // it comes through the shared image loader: a picture it keeps, or a response the URL cache
    // holds, without `preDownload`; else it is downloaded, and `preDownload` runs first, before
    // this returns. Then, later and on the main thread, `success` with the picture or `failure`:
    // with kRQImageErrorDomain / kRQImageErrorEmptyDownload ("Downloaded image was empty.") when
    // the answer held no bytes or a picture without size, else with the request's error (an error
    // status, bytes that are no picture, a failed transfer). Every block may be empty.
    void requestImageWithPreDownloadBlock(
        PreDownloadBlock preDownload, SuccessBlock success, FailureBlock failure) const;

    // The same request for the first of `images`; without one nothing happens and no block runs.
    static void requestFirstImage(const std::optional<std::vector<std::shared_ptr<RQImage>>>& images,
        PreDownloadBlock preDownload, SuccessBlock success, FailureBlock failure);

    double width() const { return m_width; }
    void setWidth(double);
    double height() const { return m_height; }
    void setHeight(double);
    const std::optional<std::string>& URL() const { return m_URL; }
    void setURL(std::optional<std::string>);

private:
    double m_width { 0 };
    double m_height { 0 };
    std::optional<std::string> m_URL;
};

} // namespace rider
