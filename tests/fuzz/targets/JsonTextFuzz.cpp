#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "support/IdenticalJson.h"

#include "platform/foundation/Json.h"

#include <string>
#include <string_view>

namespace tavo::fuzz {

// The program's own JSON reader against the library it stands in for: the same texts accepted
// (within the nesting bound) and the same values, kind for kind and bit for bit.
int fuzzJsonText(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ours = platform::parseJson(text, /*requireContainer=*/false);
    const auto reference = platform::Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    const bool referenceReads = !reference.is_discarded() && platform::jsonDepth(reference) <= platform::kMaxJsonDepth;
    FUZZ_CHECK(static_cast<bool>(ours) == referenceReads,
        ours ? std::string("accepted what the library refuses") : "refused what the library reads: " + ours.error().localizedDescription);
    if (ours)
        FUZZ_CHECK(tavo::test::identicalJson(*ours, reference), "read otherwise than the library\n  " + platform::jsonCompact(*ours)
                + "\n  " + platform::jsonCompact(reference));
    return 0;
}

} // namespace tavo::fuzz
