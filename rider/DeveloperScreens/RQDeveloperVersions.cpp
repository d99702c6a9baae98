/*
 * Gathers the version texts that the linked libraries report about themselves into one list, built
 * on the first call and kept for the rest of the run.
 */
#include "rider/DeveloperScreens/RQDeveloperVersions.h"

#include <cairo.h>
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <pango/pango.h>
#include <unicode/uversion.h>

namespace rider {

const std::vector<RQDeveloperVersions::Library>& RQDeveloperVersions::libraries()
{
    static const std::vector<Library> libraries = [] {
        UVersionInfo icu {};
        u_getVersion(icu);
        char icuText[U_MAX_VERSION_STRING_LENGTH] {};
        u_versionToString(icu, icuText);
        // Library holds std::string, so the ICU text is copied before icuText goes out of scope.
        return std::vector<Library> {
            { "libcurl", curl_version_info(CURLVERSION_NOW)->version, false },
            { "OpenSSL", OpenSSL_version(OPENSSL_VERSION), true },
            { "Cairo", cairo_version_string(), false },
            { "Pango", pango_version_string(), false },
            { "ICU", icuText, false },
        };
    }();
    return libraries;
}

} // namespace rider
