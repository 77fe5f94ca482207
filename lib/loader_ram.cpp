// LoaderLoadRam: the loader image into the target's RAM through the boot ROM's RAM write.
#include <algorithm>
#include <array>
#include <cstring>

#include "lib/link.h"
#include "lib/loader/loader_image.h"
#include "lib/loader_protocol.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

// Each frame, start or data, is answered by a six-byte 'S' frame; only its start, length and sum
// are checked, not its content.
bool SendChecked(LinkState& link, uint8_t* frame, uint32_t length) {
    frame[length - 1] = LoaderChecksum(frame, length - 1);
    uint8_t reply[6];
    return LinkWrite(link, frame, length) == StepDone && LinkRead(link, reply, 6) == StepDone && LoaderCheckReply(reply, 6);
}

}  // namespace

uint16_t LoaderLoadRam(JobContext& job) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    // Only the low 16 bits of the row's resource id pick the image; a missing row and a missing
    // image both give ResultComOpenFailed.
    const LoaderImage* image = row ? FindLoaderImage(row->loaderResourceId & 0xFFFF) : nullptr;
    if (!image) return ResultComOpenFailed;
    return LoaderLoadRamImage(job, *image);
}

uint16_t LoaderLoadRamImage(JobContext& job, const LoaderImage& loader) {
    const LoaderImage* image = &loader;
    uint8_t start[17] = {};
    LoaderFrameHead(start, 17, LoaderCmdRamWrite);
    PutBigEndian32(start + 8, kLoaderRamBase);
    // The start frame carries the RAM base at byte 8 and the image size at byte 12, with the sum
    // in byte 16.
    PutBigEndian32(start + 12, image->size);
    if (!SendChecked(job.link, start, 17)) {
        LinkClose(job.link);
        return ResultRegisterFailed;
    }
    std::array<uint8_t, 269> frame;
    uint32_t address = kLoaderRamBase;
    // A 600-byte image goes out as frames of 256, 256 and 88 bytes, at the base, base + 256 and
    // base + 512, marked 1, 1 and 2. The short last frame is padded with 0xFF. A size of 0 sends
    // the start frame only.
    for (uint32_t remaining = image->size; remaining > 0;) {
        const uint32_t count = std::min<uint32_t>(remaining, 256);
        frame.fill(0xFF);
        LoaderFrameHead(frame.data(), 269, LoaderCmdRamWrite);
        PutBigEndian32(&frame[4], remaining <= 256 ? 0x02 : 0x01);  // 2 marks the last frame
        PutBigEndian32(&frame[8], address);
        // The image offset follows from the address, which advances by 256 per frame.
        std::memcpy(&frame[12], image->data + (address - kLoaderRamBase), count);
        if (!SendChecked(job.link, frame.data(), 269)) {
            LinkClose(job.link);
            return ResultRegisterFailed;
        }
        address += 256;
        remaining -= count;
    }
    return ResultPass;
}

}  // namespace kelpie
