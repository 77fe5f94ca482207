// Codes of the steps inside the library. Only the exports turn them into result codes.
#pragma once

#include <cstdint>

namespace kelpie {

enum StepCode : uint16_t {
    StepDone = 0,
    StepTargetRefused = 1,
    StepWriteFailed = 2,
    StepReadFailed = 3,
    StepConnectFailed = 4,
    StepDisconnectFailed = 5,
    StepRateNotSupported = 6,
    StepConfigureFailed = 7,
    StepLinkOpenFailed = 8,
    StepCloseFailed = 9,
    StepUnlocked = 10,  // handshake done; the target's protection bit is clear
    StepStopped = 103,
};

}  // namespace kelpie
