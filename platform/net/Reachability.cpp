/*
 * Turns the kernel's route table, or a supplied probe's answer, into a status and posts a
 * notification when it changes. The repeating timer and direct callers both go through probeNow(),
 * which passes its answer to setStatus(), where repeats are dropped. The default probe parses the
 * route table as text.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

bool isLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

} // namespace

Reachability::Status Reachability::routeStatus(const std::string& hostName)
{
    if (isLoopbackHost(hostName))
        return Status::ReachableViaWiFi;
    std::ifstream file("/proc/net/route");
    std::stringstream text;
    text << file.rdbuf();
    return routeTableHasDefaultRoute(text.str()) ? Status::ReachableViaWiFi : Status::NotReachable;
}

std::shared_ptr<Reachability> Reachability::create(std::string hostName)
{
    return std::make_shared<Reachability>(Passkey(), std::move(hostName));
}

Reachability::Reachability(Passkey, std::string hostName)
    : m_hostName(std::move(hostName))
{
}

Reachability::~Reachability()
{
    stopNotifier();
}

void Reachability::setStatus(Status status)
{
    // Without this, every timer tick would post, even though nothing had changed.
    if (status == m_status)
        return;
    // Stored before posting, so that an observer that asks for the current status gets the new
    // one.
    m_status = status;
    NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, shared_from_this());
}

void Reachability::startNotifier()
{
    // A second start replaces the running timer instead of adding one; it is also how a changed
    // probe interval takes effect.
    stopNotifier();
    // The timer is owned by this object, so a strong reference in its block would keep both alive
    // for good.
    std::weak_ptr<Reachability> weakSelf = std::static_pointer_cast<Reachability>(shared_from_this());
    m_timer = Timer::scheduled(m_probeInterval, Timer::Repeats::Yes, [weakSelf](Timer&) {
        if (auto self = weakSelf.lock())
            self->probeNow();
    });
    probeNow();
}

void Reachability::stopNotifier()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

void Reachability::probeNow()
{
    setStatus(m_probe ? m_probe() : routeStatus(m_hostName));
}

bool Reachability::routeTableHasDefaultRoute(const std::string& table)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // The header.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags;
        if (!(fields >> interface >> destination >> gateway >> flags))
            continue;
        unsigned long flagBits = 0;
        try {
            // The flags are hexadecimal: "0003" gives 3, whose lowest bit is set, so that route is
            // up. Text that is no number throws, and only its row is skipped.
            flagBits = std::stoul(flags, nullptr, 16);
        } catch (...) {
            continue;
        }
        constexpr unsigned long kRouteUp = 0x1;
        if (interface != "lo" && destination == "00000000" && (flagBits & kRouteUp))
            return true;
    }
    return false;
}

} // namespace platform
