#pragma once

// The base of a JSON dictionary that ships with the application as a file, is kept in the user
// defaults once read, and is downloaded again whenever the server announces a hash that differs
// from the stored one. A subclass names the resource, its shipped file and its download URL:
//
//   class RQSampleResource final : public RQUpdatableResource {
//   public:
//       std::string name() const override { return "sample"; }
//       std::filesystem::path localPath() const override { return shippedPath("sample.json"); }
//       std::string remotePath() const override { return baseURL + "/sample.json"; }
//   };
//   auto resource = RQUpdatableResource::create<RQSampleResource>(); // loaded
//   resource->didReceiveHashForResource(announcedHash);               // downloads when it differs
//
// The hash is the upper-case hexadecimal MD5 of the text's UTF-8 bytes. A download is stored only
// when it is a JSON dictionary whose text hashes to the announced hash. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class HttpRequestOperation;
class OperationQueue;
struct HttpResponse;
} // namespace platform

namespace rider {

class RQUpdatableResource : public platform::Object {
public:
    // Makes the resource and loads it: the stored dictionary, or else the shipped file.
    template <class T> static std::shared_ptr<T> create()
    {
        auto resource = std::make_shared<T>();
        resource->loadResource();
        return resource;
    }

    RQUpdatableResource();
    // Cancels the download and everything queued.
    ~RQUpdatableResource() override;

    // The resource's name, used in its keys and log lines. The base refuses with the abstract-class
    // exception, as do the two below.
    virtual std::string name() const;
    // The file shipped with the application.
    virtual std::filesystem::path localPath() const;
    // The URL of the download.
    virtual std::string remotePath() const;

    // The resource; an empty object when none could be loaded.
    const platform::Json& resourceDictionary() const { return m_resourceDictionary; }

    // Downloads the resource unless `hash` is the stored one or a download is already out.
    void didReceiveHashForResource(std::string_view hash);
    // Parses `text` and, when it is a dictionary with a hash other than the stored one, makes it
    // the resource and stores it. Whether the resource changed.
    bool updateResource(std::string_view text);

    // The user-defaults keys of the dictionary and of the hash of its text.
    std::string persistentStorageKey() const;
    std::string hashKey() const;

    bool isDownloading() const { return m_resourceFileRequest != nullptr; }

private:
    void loadResource();
    void didDownload(const platform::HttpResponse&, const std::string& announcedHash);
    void cancelResourceFileRequest();

    std::shared_ptr<platform::HttpRequestOperation> m_resourceFileRequest;
    std::shared_ptr<platform::OperationQueue> m_resourceFileRequestQueue;
    platform::Json m_resourceDictionary;
};

} // namespace rider
