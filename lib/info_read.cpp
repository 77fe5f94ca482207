// DumpInfo: find the target, check it is the chosen part, read its 256-byte information block.
#include "lib/boot_protocol.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {

uint16_t InfoRead(JobContext& job) {
    JobRequest* request = job.request;
    const uint8_t parameters[5] = {0x01, 0x00, 0x00, 0x00, 0x00};
    if (SendCommandFrame(job, CmdInfoRead, parameters) != StepDone) return StepWriteFailed;
    request->bufferSize = 256;
    return LinkRead(job.link, request->buffer, 256) == StepDone ? StepDone : StepReadFailed;
}

uint16_t DumpInfoFlow(JobContext& job) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return ResultDeviceId;  // no part chosen: no target can be the right one
    if (!job.request->buffer) return ResultInfoFailed;
    const DeviceIdentity& target = job.identity;

    ReportStep(job, KelpieStepHandshake);
    const uint16_t handshake = BootHandshake(job);
    if (handshake == StepStopped) {
        BootFinish(job);
        return ResultStopped;
    }
    if (handshake != StepDone && handshake != StepUnlocked) {
        // Leave the port or adapter as the update flow does after a failed handshake.
        LinkClose(job.link);
        return ResultNoDevice;
    }
    if (target.bootVersion < 0x0101) {
        static constexpr uint8_t kFinish[2] = {0xFF, 0xFF};
        if (LinkWrite(job.link, kFinish, 2) == StepDone) LinkClose(job.link);
        return ResultOldBoot;
    }
    uint16_t result = ResultPass;
    if (target.customerId != 5) {
        result = ResultCustomerId;
    } else if (target.deviceId != uint16_t(row->deviceId)) {
        result = ResultDeviceId;
    } else if (InfoRead(job) != StepDone) {
        result = ResultInfoFailed;
    }
    BootFinish(job);
    return result;
}

}  // namespace kelpie
