// DumpInfo: find the target, check it is the chosen part, read its 256-byte information block.
#include "lib/boot_protocol.h"
#include "lib/device_identity.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {

uint16_t InfoRead(JobRequest* job) {
    const uint8_t parameters[5] = {0x01, 0x00, 0x00, 0x00, 0x00};
    if (SendCommandFrame(CmdInfoRead, parameters) != StepDone) return StepWriteFailed;
    job->bufferSize = 256;
    return LinkRead(job->buffer, 256) == StepDone ? StepDone : StepReadFailed;
}

uint16_t DumpInfoFlow(JobRequest* job) {
    const PartRecord* row = CatalogueRow(job->partIndex);
    if (!row) return ResultDeviceId;  // no part chosen: no target can be the right one
    if (!job->buffer) return ResultInfoFailed;

    ReportStep(KelpieStepHandshake);
    const uint16_t handshake = BootHandshake(job);
    if (handshake == StepStopped) {
        BootFinish();
        return ResultStopped;
    }
    if (handshake != StepDone && handshake != StepUnlocked) {
        // Leave the port or adapter as the update flow does after a failed handshake.
        LinkClose();
        return ResultNoDevice;
    }
    if (deviceIdentity.bootVersion < 0x0101) {
        static constexpr uint8_t kFinish[2] = {0xFF, 0xFF};
        if (LinkWrite(kFinish, 2) == StepDone) LinkClose();
        return ResultOldBoot;
    }
    uint16_t result = ResultPass;
    if (deviceIdentity.customerId != 5) {
        result = ResultCustomerId;
    } else if (deviceIdentity.deviceId != uint16_t(row->deviceId)) {
        result = ResultDeviceId;
    } else if (InfoRead(job) != StepDone) {
        result = ResultInfoFailed;
    }
    BootFinish();
    return result;
}

}  // namespace kelpie
