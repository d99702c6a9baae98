/*
 * Keeps a JSON dictionary current from the user defaults, a shipped file and an HTTP download.
 * loadResource() takes the stored dictionary or else passes the shipped text to updateResource(),
 * and a download started by didReceiveHashForResource() ends in didDownload(), which passes its
 * body to the same method. The MD5 stored beside the dictionary ties these paths together:
 * announced hashes and new texts are both compared with it. Loading has to follow construction, as
 * in create(), because it calls virtual methods that only the subclass implements.
 */
#include "rider/Networking/RQUpdatableResource.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpRequestOperation.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Models/Scrambling.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQLogs.h"

namespace rider {

namespace {

constexpr const char* kClassName = "RQUpdatableResource";

} // namespace

RQUpdatableResource::RQUpdatableResource()
    : m_resourceDictionary(platform::Json::object())
{
}

RQUpdatableResource::~RQUpdatableResource()
{
    cancelResourceFileRequest();
    if (m_resourceFileRequestQueue)
        m_resourceFileRequestQueue->cancelAllOperations();
}

std::string RQUpdatableResource::name() const { RQRaiseAbstractSingletonException(kClassName, "name"); }

std::filesystem::path RQUpdatableResource::localPath() const
{
    RQRaiseAbstractSingletonException(kClassName, "localPath");
}

std::string RQUpdatableResource::remotePath() const { RQRaiseAbstractSingletonException(kClassName, "remotePath"); }

// A resource named "sample" is stored under "sample-key" and its hash under "sample-hash-key".
// Names must therefore differ between resources, and a changed name leaves the stored copy behind.
std::string RQUpdatableResource::persistentStorageKey() const { return name() + "-key"; }

std::string RQUpdatableResource::hashKey() const { return name() + "-hash-key"; }

void RQUpdatableResource::loadResource()
{
    // The stored copy may come from a download later than the shipped file, so it goes first and
    // the file is not even read.
    if (auto stored = platform::UserDefaults::standard().dictionaryForKey(persistentStorageKey())) {
        m_resourceDictionary = std::move(*stored);
        return;
    }
    // A hash without its dictionary (one the settings could not keep) would make the shipped text
    // look current and leave the resource empty for good.
    platform::UserDefaults::standard().removeObjectForKey(hashKey());
    auto path = localPath();
    auto text = platform::readFile(path);
    if (!text || !RQIsValidUTF8(*text)) {
        RQLogs::logString("could not load " + name() + " file, "
            + (text ? "the file is not UTF-8 text: " : "the file cannot be read: ") + path.string());
        return;
    }
    updateResource(*text);
}

bool RQUpdatableResource::updateResource(std::string_view text)
{
    auto& defaults = platform::UserDefaults::standard();
    auto storedHash = defaults.stringForKey(hashKey());
    auto hash = RQMD5HexString(text);
    // Without a stored hash the empty optional compares unequal, so the text goes on to be parsed.
    if (storedHash == hash)
        return false;
    RQLogs::logString("update " + name() + " resource " + storedHash.value_or("(null)") + " with " + hash);
    // Parsed before anything is replaced: text that is no dictionary leaves the current resource,
    // its stored copy and the hash as they were.
    auto parsed = JSONObjectWithString(text);
    if (!parsed || !parsed->is_object()) {
        RQLogs::logString("resource " + name() + " wasn't a dictionary");
        return false;
    }
    m_resourceDictionary = std::move(*parsed);
    defaults.setObject(m_resourceDictionary, persistentStorageKey());
    // The settings refuse a dictionary nested too deeply and read one shaped like stored bytes as
    // bytes: such a resource lives in memory only, and its hash is not kept, so that the next start
    // reads the text again.
    if (defaults.dictionaryForKey(persistentStorageKey()) == m_resourceDictionary)
        defaults.setString(hash, hashKey());
    else
        defaults.removeObjectForKey(hashKey());
    defaults.synchronize();
    return true;
}

void RQUpdatableResource::didReceiveHashForResource(std::string_view hash)
{
    platform::assertMainThread();
    // While a request is out, an announcement is dropped even if its hash is a different one; one
    // that comes after the request has ended is looked at afresh.
    if (platform::UserDefaults::standard().stringForKey(hashKey()) == hash || m_resourceFileRequest)
        return;
    // Made at the first download and reused for later ones.
    if (!m_resourceFileRequestQueue)
        m_resourceFileRequestQueue = platform::OperationQueue::create(name() + " resource");
    platform::HttpRequest request;
    request.url = remotePath();
    request.method = "GET";
    auto operation = platform::HttpRequestOperation::create(std::move(request));
    // The hash is copied into the block because the view it came in need not outlive this call.
    operation->setCompletion(platform::weakBlock(this,
        [announced = std::string(hash)](RQUpdatableResource& self, const platform::HttpResponse& response) {
            self.didDownload(response, announced);
        }));
    // Stored before the next line moves the operation away; from here isDownloading() is true.
    m_resourceFileRequest = operation;
    m_resourceFileRequestQueue->addOperation(std::move(operation));
}

void RQUpdatableResource::didDownload(const platform::HttpResponse& response, const std::string& announcedHash)
{
    // Cleared before any check, so that each way out of this method lets the next announcement
    // start a download.
    m_resourceFileRequest.reset();
    // Any status outside 200 to 299 is a failure, so a 304 or a 404 leaves the resource unchanged.
    if (response.error || response.statusCode < 200 || response.statusCode > 299) {
        auto why = response.error ? response.error->localizedDescription
                                  : "the server answered with status " + std::to_string(response.statusCode);
        RQLogs::logString("failed to download loc file, " + why);
        return;
    }
    RQLogs::logString("downloaded " + name() + " resource");
    // A download cut short or altered on the way may still parse; only the text the server
    // announced is taken.
    if (!platform::equalIgnoringAsciiCase(RQMD5HexString(response.body), announcedHash)) {
        RQLogs::logString("downloaded " + name() + " resource doesn't match its hash " + announcedHash);
        return;
    }
    updateResource(response.body);
}

void RQUpdatableResource::cancelResourceFileRequest()
{
    // Moving the pointer out empties the member before cancel() runs, so the resource no longer
    // counts as downloading by then.
    if (auto request = std::move(m_resourceFileRequest))
        request->cancel();
}

} // namespace rider
