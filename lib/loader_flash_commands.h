// The loader's commands for looking at and erasing the flash, which a loader
// older than this library does not know: it answers each with an 'N' frame,
// so the host asks first what the loader it has just started can do.
#pragma once

#include <cstdint>

#include "lib/job_context.h"

namespace kelpie {

enum LoaderFlashCommand : uint8_t {
    LoaderCmdFeatures = 0xC0,
    LoaderCmdRead = 0xD2,
    LoaderCmdPageErase = 0xE5,
};

enum LoaderFeature : uint32_t {
    LoaderFeatureRangeCrc = 0x01,   // 0xC3 with an address and a count
    LoaderFeatureRead = 0x02,       // 0xD2
    LoaderFeaturePageErase = 0x04,  // 0xE5
};

// The most bytes one read frame brings.
constexpr uint32_t kLoaderReadMax = 256;

struct LoaderFeatures {
    uint32_t bits = 0;           // 0 for a loader that does not know the question
    bool readProtected = false;  // the chip's read protection, as the loader sees it now
};

// Each returns 101; ResultLoaderTooOld when the loader answered 'N' to the
// question (features) or a command its answer did not offer; the call's own
// failure code when the loader refused or the exchange failed. None closes
// the link: the restart that ends the session follows.
uint16_t LoaderAskFeatures(JobContext& job, LoaderFeatures& features);
// The CRC-32 of [address, address + count) of the target's memory.
uint16_t LoaderRangeCrc(JobContext& job, uint32_t address, uint32_t count, uint32_t& crc);
// count (1 to kLoaderReadMax) bytes from address.
uint16_t LoaderReadFlash(JobContext& job, uint32_t address, uint32_t count, uint8_t* bytes);
// The pages covering [address, address + count).
uint16_t LoaderPageErase(JobContext& job, uint32_t address, uint32_t count);

}  // namespace kelpie
