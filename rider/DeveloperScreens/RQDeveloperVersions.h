#pragma once

// The third-party libraries the program is built on, with the versions it runs with, as each
// library reports its own: what an engineer needs to know when a report names a library.
//
//   for (const auto& library : RQDeveloperVersions::libraries()) ... library.name, library.version

#include <string>
#include <vector>

namespace rider {

class RQDeveloperVersions {
public:
    struct Library {
        std::string name;
        std::string version;
        // A long version text shrinks its font to fit its row.
        bool shrinkToFit { false };
    };
    static const std::vector<Library>& libraries();
};

} // namespace rider
