#pragma once

// The shared description of the running application: which application of the service it is
// (its type, given by the application's subclass) and its build version. The shared code reaches
// the application's object through RQSharedAppVersionRider (RQAppVersionRider.h).
//
// The build version is the "CFBundleVersion" text of the application's information file
// ("Info.json" among its resources), read on first use and kept for the run; without that file or
// entry it is the empty text (logged). Main thread only.

#include "platform/foundation/Object.h"

#include <string>

namespace rider {

class RQAppVersion : public platform::Object {
public:
    RQAppVersion();
    ~RQAppVersion() override;

    // Which application of the service this is. The base has no type: throws RQException
    // (NSInternalInconsistencyException).
    virtual std::string appType() const;
    // The application's build version, one value for the whole run.
    std::string appVersion() const;
};

} // namespace rider
