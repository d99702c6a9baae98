/*
 * Answers web page requests for a fixed list of file names from local files and passes other
 * requests to the ordinary cache. A request's URL is cut down to its last path component, which is
 * looked up in a map from served name to file path. That map is built once, on first use, from the
 * resources' web folder and, for brand fonts missing there, from the system font folders. File
 * contents are read on the first request for a name and the finished response is kept under a
 * mutex. Clearing the cache drops the responses but keeps the map of paths.
 */
#include "rider/App/RQURLCache.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpRequest.h"

#include <array>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

namespace rider {

namespace {

// Folder inside the resources that findCachedObjects searches for each served name.
constexpr const char* kWebFolder = "web";

// Each brand face's file and the system font file of the face that draws it (RQFont.h).
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kFontFiles { {
    { "TavoBrand-Book.otf", "Inter-Light.otf" },
    { "TavoBrand-CondensedMedium.otf", "Inter-Medium.otf" },
    { "TavoBrand-CondensedNews.otf", "Inter-Regular.otf" },
    { "TavoBrand-NarrowMedium.otf", "Inter-Medium.otf" },
    { "TavoBrand-NarrowNews.otf", "Inter-Regular.otf" },
    { "TavoBrand-News.otf", "Inter-Regular.otf" },
    { "TavoBrand-Ultra.otf", "Inter-Black.otf" },
    { "TavoBrand-UltraItalic.otf", "Inter-BlackItalic.otf" },
    { "TavoBrandTwo-WideBook.otf", "OpenSans-Regular.ttf" },
} };

constexpr std::array<std::string_view, 4> kCloseButtonColors { "black", "blue", "gray", "lightgray" };
// Each kind gives two names, so "suv" becomes "map-suv.png" and "mono-suv.png".
constexpr std::array<std::string_view, 7> kVehicleKinds { "tavox", "black", "suv", "taxi", "pool", "xl", "lux" };

// Returns the text after the last dot, without the dot, or an empty string when the name has no
// dot.
std::string extensionOf(std::string_view name)
{
    // The last dot counts, so "jquery-1.6.4.min.js" gives "js" and not "6.4.min.js".
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// Where the system keeps font files, the user's own first.
std::vector<std::filesystem::path> fontFolders()
{
    // The order of this list matters: findSystemFontFiles keeps the first match, so a font in the
    // user's folder wins over one of the same name in a system folder.
    std::vector<std::filesystem::path> folders;
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An unset and an empty variable both fall back to the two standard folders, which yield
    // /usr/local/share/fonts and then /usr/share/fonts.
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        auto dir = dirs.substr(0, colon);
        // An empty entry, as between the colons of "a::b", is skipped; otherwise it would become
        // the relative path "fonts".
        if (!dir.empty())
            folders.emplace_back(std::filesystem::path(dir) / "fonts");
        // Without a further colon the rest becomes empty, which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

// The first file of each wanted name under the font folders.
std::map<std::string, std::filesystem::path> findSystemFontFiles()
{
    // A set, because several brand faces share one system file: the nine entries of kFontFiles
    // name six different files.
    std::set<std::string> wanted;
    for (const auto& [served, system] : kFontFiles)
        wanted.emplace(system);
    std::map<std::string, std::filesystem::path> found;
    for (const auto& folder : fontFolders()) {
        // A fresh error for each folder, so one that is missing or unreadable ends only its own
        // walk and the next folder is still searched.
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(folder, error), end;
        for (; !error && it != end; it.increment(error)) {
            auto name = it->path().filename().string();
            if (wanted.contains(name) && !found.contains(name) && it->is_regular_file(error))
                found.emplace(name, it->path());
        }
    }
    return found;
}

} // namespace

// Builds the list once, in a static that C++ initializes safely across threads, so the returned
// reference stays valid for the rest of the process. The table and the name parts give 1 script, 9
// fonts, 8 close buttons, 14 vehicle pictures and 1 callout, 33 names in all.
const std::vector<std::string>& RQURLCache::servedFileNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list { "jquery-1.6.4.min.js" };
        for (const auto& [served, system] : kFontFiles)
            list.emplace_back(served);
        for (auto color : kCloseButtonColors) {
            list.push_back("close_" + std::string(color) + ".png");
            list.push_back("close_" + std::string(color) + "@2x.png");
        }
        for (auto kind : kVehicleKinds) {
            list.push_back("map-" + std::string(kind) + ".png");
            list.push_back("mono-" + std::string(kind) + ".png");
        }
        list.emplace_back("callout@2x.png");
        return list;
    }();
    return names;
}

RQURLCache::RQURLCache() = default;

// After the one-time search the map is not changed again, which is why callers may read it without
// taking m_mutex.
const std::map<std::string, std::filesystem::path>& RQURLCache::cachedObjects() const
{
    // Looked for when a page first asks, not when the application installs the cache at launch:
    // the walk through the system's font folders stays off the way to the first ping.
    std::call_once(m_cachedObjectsFound, [this] { m_cachedObjects = findCachedObjects(); });
    return m_cachedObjects;
}

// Tries the resources first for each name and falls back to a system font only for brand faces. A
// name found in neither place gets no entry, so requests for it go to the ordinary cache.
std::map<std::string, std::filesystem::path> RQURLCache::findCachedObjects()
{
    std::map<std::string, std::filesystem::path> cachedObjects;
    const auto& bundle = platform::Bundle::main();
    // Empty until a brand font is found missing from the resources. The walk over the font folders
    // therefore runs at most once here, and not at all when the resources hold all the fonts.
    std::optional<std::map<std::string, std::filesystem::path>> systemFonts;
    for (const auto& name : servedFileNames()) {
        if (auto path = bundle.pathForResource(name, "", kWebFolder)) {
            cachedObjects.emplace(name, *path);
            continue;
        }
        // A name that is not a brand font matches no pair, so a missing picture or script simply
        // falls through.
        for (const auto& [served, system] : kFontFiles) {
            if (served != name)
                continue;
            if (!systemFonts)
                systemFonts = findSystemFontFiles();
            if (auto it = systemFonts->find(std::string(system)); it != systemFonts->end())
                cachedObjects.emplace(name, it->second);
        }
    }
    return cachedObjects;
}

RQURLCache::~RQURLCache() = default;

// Gives the lookup key for a URL. A path that ends in a slash gives an empty key, which is not a
// served name.
std::string RQURLCache::lastPathComponent(std::string_view url)
{
    if (auto parsed = platform::Url::parse(url)) {
        const auto& parsedPath = parsed->path();
        auto slash = parsedPath.rfind('/');
        auto last = slash == std::string::npos ? parsedPath : parsedPath.substr(slash + 1);
        return platform::percentDecode(last).value_or(last);
    }
    auto path = url.substr(0, url.find_first_of("?#"));
    auto slash = path.rfind('/');
    auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Decoding comes after the cut, so an encoded slash stays inside the component. If decoding
    // fails, the raw text is used.
    return platform::percentDecode(last).value_or(std::string(last));
}

std::shared_ptr<const platform::CachedURLResponse> RQURLCache::cachedResponseForRequest(
    const platform::HttpRequest& request)
{
    auto key = lastPathComponent(request.url);
    const auto& objects = cachedObjects();
    auto object = objects.find(key);
    if (object == objects.end())
        return URLCache::cachedResponseForRequest(request);

    // Held while the file is read as well, so two threads asking for the same name at once do not
    // both read it: the second waits and finds the kept response.
    std::lock_guard lock(m_mutex);
    if (auto cached = m_cachedResponses.find(key); cached != m_cachedResponses.end())
        return cached->second;

    // The type follows the served name, not the file behind it: "TavoBrandTwo-WideBook.otf" is
    // sent as font/opentype though OpenSans-Regular.ttf supplies its contents.
    auto extension = extensionOf(key);
    std::string mimeType;
    if (extension == "js")
        mimeType = "application/javascript";
    else if (extension == "otf")
        mimeType = "font/opentype";
    else if (extension == "png")
        mimeType = "image/png";
    else
        platform::logDiagnostic("unknown path extention (can't determine MIME type): " + extension);

    // A failed read stores nothing, so the next request for the name tries the file again.
    auto contents = platform::readFile(object->second);
    if (!contents) {
        // Gone since start: the page gets what the ordinary cache has, rather than an empty file.
        platform::log("RQURLCache: cannot read " + object->second.string());
        return URLCache::cachedResponseForRequest(request);
    }
    auto response = std::make_shared<const platform::CachedURLResponse>(
        platform::CachedURLResponse::make(request.url, std::move(mimeType), std::move(*contents)));
    m_cachedResponses.emplace(key, response);
    return response;
}

void RQURLCache::removeAllCachedResponses()
{
    {
        // The lock covers only this class's own map and is released before the base class clears
        // its part.
        std::lock_guard lock(m_mutex);
        m_cachedResponses.clear();
    }
    URLCache::removeAllCachedResponses();
}

} // namespace rider
