#pragma once

// What the device forgets when the rider signs out: the rider's token (and its keychain item) and
// everything parsed for the rider, the current trip with its driver and vehicle, the session, the
// fare split and the in-app messages; then the signed-in rider itself goes, so the next one is
// made afresh (with no token, and registration status 0).
//
//   service->forgetState();
//   RQClearSignedInRider();
//
// Every model announces its changes once all are cleared. Main thread only.

namespace rider {

void RQClearSignedInRider();

} // namespace rider
