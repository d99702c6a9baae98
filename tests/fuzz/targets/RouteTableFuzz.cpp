#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/net/Reachability.h"

#include <string>

namespace tavo::fuzz {

int fuzzRouteTable(const std::uint8_t* data, std::size_t size)
{
    const std::string table(reinterpret_cast<const char*>(data), size);
    const bool found = platform::Reachability::routeTableHasDefaultRoute(table);

    // One more line, an up default route through a real interface, always counts, whatever came
    // before; the same line for the loopback interface never adds one.
    const std::string header = table.empty() ? "Iface\tDestination\tGateway\tFlags\n" : table + "\n";
    FUZZ_CHECK(platform::Reachability::routeTableHasDefaultRoute(header + "eth9\t00000000\t0101A8C0\t0003\n"),
        "an added default route was not seen");
    FUZZ_CHECK(platform::Reachability::routeTableHasDefaultRoute(header + "lo\t00000000\t00000000\t0001\n") == found,
        "a loopback route changed the answer");
    return 0;
}

} // namespace tavo::fuzz
