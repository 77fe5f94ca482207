// Programming through the boot ROM: 2048-byte blocks, each with an 8-bit sum
// the target checks before it answers.
#include <algorithm>
#include <array>
#include <cstring>

#include "lib/boot_protocol.h"
#include "lib/job_cells.h"
#include "lib/link.h"
#include "lib/program_tally.h"
#include "lib/rom_steps.h"
#include "lib/step_report.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

constexpr uint32_t kBlockSize = 2048;
constexpr uint16_t kNewBlockFormFrom = 0x0103;

uint8_t Sum(const uint8_t* data, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += data[i];
    return uint8_t(sum);
}

}  // namespace

uint16_t RomProgram(JobContext& job, ProgramTally* tally) {
    const JobRequest* request = job.request;
    if (StopRequested(request)) return StepStopped;
    const uint32_t size = request->bufferSize > 0 ? uint32_t(request->bufferSize) : 0;
    const bool newForm = job.identity.bootVersion >= kNewBlockFormFrom;
    std::array<uint8_t, kBlockSize + 4> area;  // one block area for the whole image
    uint32_t offset = 0;
    uint64_t accumulator = 0;
    uint32_t told = 0;  // a block the target wants again is not a new step

    // A block stays unsent only when every image byte of it reads 0xFF and
    // lies below the end of what RomErase left blank: the erase runs from
    // address 0 over whole pages, so flash there already reads what the block
    // would write.
    const bool skipBlank = tally && tally->skipBlank;
    const uint64_t erasedEnd = skipBlank ? ErasedBytes(request) : 0;
    auto skipped = [&](uint32_t at) {
        const uint32_t length = std::min(size - at, kBlockSize);
        return skipBlank && at + uint64_t(length) <= erasedEnd && AllBlank(request->buffer + at, length);
    };
    // Progress runs over the bytes that go out; with nothing skipped, the image's size.
    uint64_t sending = 0;
    for (uint32_t at = 0; at < size; at += kBlockSize)
        if (!skipped(at)) sending += std::min(size - at, kBlockSize);

    while (offset < size) {
        const uint32_t length = std::min(size - offset, kBlockSize);
        if (skipped(offset)) {
            ++tally->skipped;
            offset += kBlockSize;
            continue;
        }
        if (offset / kBlockSize + 1 != told) ReportStep(job, KelpieStepBlock, told = offset / kBlockSize + 1);
        area.fill(0xFF);
        uint8_t parameters[5];
        uint32_t dataCount;
        if (newForm) {
            for (int i = 0; i < 4; ++i) area[i] = uint8_t(length >> (8 * i));
            std::memcpy(area.data() + 4, request->buffer + offset, length);
            for (int i = 0; i < 4; ++i) parameters[i] = uint8_t(offset >> (8 * i));
            parameters[4] = Sum(area.data() + 4, length);  // the length prefix is not summed
            dataCount = length + 4;
        } else {
            std::memcpy(area.data(), request->buffer + offset, length);
            for (int i = 0; i < 4; ++i) parameters[i] = uint8_t(offset >> (8 * (3 - i)));
            parameters[4] = Sum(area.data(), kBlockSize);  // padding included
            dataCount = kBlockSize;
        }
        if (SendCommandFrame(job, CmdProgram, parameters) != StepDone) return StepWriteFailed;
        if (LinkWrite(job.link, area.data(), dataCount) != StepDone) return StepWriteFailed;

        const uint16_t reply = RomAwaitAck(job, 40);
        if (reply == StepStopped) return StepStopped;
        if (reply == kAckLinkGone) return StepReadFailed;
        if (reply == 0x00) {
            // Counts the blocks accepted before this one; 100 is left to the caller.
            StoreProgress(request, int16_t((accumulator / sending) & 0xFF));
            accumulator += uint64_t(kBlockSize) * 100u;
            offset += kBlockSize;
            if (tally) ++tally->sent;
        } else if (reply == 0x01) {
            return StepTargetRefused;
        }
        // Any other reply: the target wants the same block again.
        if (StopRequested(request)) return StepStopped;
    }
    return StopRequested(request) ? StepStopped : StepDone;
}

}  // namespace kelpie
