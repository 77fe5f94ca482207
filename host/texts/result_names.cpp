/*
 * Names result codes and library steps for machine-readable output. It also turns a failure caused
 * by an operator's stop into the stop result itself. Result names are chosen from the low 16 bits
 * only, so flags in the upper half do not change the name.
 */
#include "host/texts/result_names.h"

#include "kelpie_api.h"

namespace kelpie {

std::string ResultName(int32_t code) {
    // Example: 0x10065 masks to 0x65, which is 101, and gives "ResultPass".
    switch (code & 0xFFFF) {
        case ResultCloseFailed: return "ResultCloseFailed";
        case ResultPass: return "ResultPass";
        case ResultComOpenFailed: return "ResultComOpenFailed";
        case ResultStopped: return "ResultStopped";
        case ResultNoDevice: return "ResultNoDevice";
        case ResultCustomerId: return "ResultCustomerId";
        case ResultDeviceId: return "ResultDeviceId";
        case ResultBaudTooHigh: return "ResultBaudTooHigh";
        case ResultSyncFailed: return "ResultSyncFailed";
        case ResultLockFailed: return "ResultLockFailed";
        case ResultEraseFailed: return "ResultEraseFailed";
        case ResultRegisterFailed: return "ResultRegisterFailed";
        case ResultProgramFailed: return "ResultProgramFailed";
        case ResultInfoFailed: return "ResultInfoFailed";
        case ResultResetFailed: return "ResultResetFailed";
        case ResultSetProtectFailed: return "ResultSetProtectFailed";
        case ResultClearProtectFailed: return "ResultClearProtectFailed";
        case ResultOldBoot: return "ResultOldBoot";
        case ResultVerifyFailed: return "ResultVerifyFailed";
        case ResultBusy: return "ResultBusy";
        case ResultNotOffered: return "ResultNotOffered";
        case ResultReadProtected: return "ResultReadProtected";
        case ResultLoaderTooOld: return "ResultLoaderTooOld";
        case ResultReadFailed: return "ResultReadFailed";
        // The fallback uses the masked number too, so 0x20000 | 500 gives "Result500".
        default: return "Result" + std::to_string(code & 0xFFFF);
    }
}

// Step 0 means no step yet and gives an empty name.
std::string StepRecordName(int32_t step, uint32_t value) {
    switch (step) {
        case 0: return "";
        case KelpieStepHandshake: return "handshake";
        // Only rate and block append the value; every other step ignores it.
        case KelpieStepRate: return "rate " + std::to_string(value);
        case KelpieStepErase: return "erase";
        case KelpieStepResetConfig: return "reset configuration";
        case KelpieStepBlock: return "block " + std::to_string(value);
        case KelpieStepVerify: return "verify";
        case KelpieStepOptionWords: return "option words";
        case KelpieStepLoader: return "loader";
        case KelpieStepLock: return "lock";
        // An unknown step keeps its number, as in "step 42".
        default: return "step " + std::to_string(step);
    }
}

// Unlike ResultName, this matches the whole code, so a code with any upper bit set comes back
// unchanged.
int32_t AfterOperatorStop(int32_t code) {
    switch (code) {
        case ResultSyncFailed:
        case ResultLockFailed:
        case ResultEraseFailed:
        case ResultRegisterFailed:
        case ResultProgramFailed: return ResultStopped;
        default: return code;
    }
}

}  // namespace kelpie
