// The framed protocol of parts programmed through a RAM loader: 'P' request
// frames, 'S' reply frames, both with a 16-bit length and an 8-bit sum.
// Each operation returns a result code (101 on success).
#pragma once

#include <cstdint>

#include "kelpie_api.h"
#include "lib/job_context.h"
#include "lib/program_tally.h"
#include "lib/loader_reply.h"
#include "lib/loader/loader_image.h"

namespace kelpie {

enum LoaderCommand : uint8_t {
    LoaderCmdPing = 0x00,
    LoaderCmdProgram = 0x01,
    LoaderCmdVerify = 0xC3,
    LoaderCmdRamWrite = 0x02,
    LoaderCmdSetBaud = 0x20,
    LoaderCmdWriteWord = 0x32,
    LoaderCmdClearProtect = 0xA5,
    LoaderCmdSetProtect = 0xAA,
    LoaderCmdReset = 0xFF,
};

constexpr uint32_t kLoaderFlashBase = 0x08000000;
constexpr uint32_t kLoaderOptionBase = 0x1FFFF800;
constexpr uint32_t kLoaderRamBase = 0x20000400;

// 'P', the total length (most significant byte first), the command.
void LoaderFrameHead(uint8_t* frame, uint32_t length, uint8_t command);
void PutBigEndian32(uint8_t* at, uint32_t value);


uint16_t LoaderPing(JobContext& job);
uint16_t LoaderSetBaud(JobContext& job);
uint16_t LoaderSetProtect(JobContext& job);
uint16_t LoaderClearProtect(JobContext& job);
uint16_t LoaderReset(JobContext& job);
uint16_t LoaderWriteWord(JobContext& job, uint32_t word, uint32_t address);
// The start frame erases the pages under the image; with tally->skipBlank a
// data frame whose image bytes are all 0xFF is not sent (the loader takes
// frames with gaps). Progress counts the frames sent.
uint16_t LoaderProgram(JobContext& job, ProgramTally* tally = nullptr);
// Asks the loader for the CRC-32 of what it programmed and compares it with
// the job's image: 101, or 118 on a mismatch or a failed exchange.
uint16_t LoaderVerify(JobContext& job);

// CRC-32 as the loader computes it (reflected 0xEDB88320, zip's).
uint32_t LoaderCrc32(const uint8_t* bytes, uint32_t count);

// Downloads the part's loader image into the target's RAM: 101, 102 (no
// image; link untouched) or 111 (link closed).
uint16_t LoaderLoadRam(JobContext& job);
// The same with the image given: the one the part's row names, or in a test
// a loader of an older build.
uint16_t LoaderLoadRamImage(JobContext& job, const LoaderImage& image);

}  // namespace kelpie
