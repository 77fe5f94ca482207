/*
 * Sends the loader's flash query, CRC, read and erase commands and decodes their replies. Each
 * caller builds a 'P' frame and leaves its last byte for the sum. Exchange fills in that sum,
 * writes the frame and reads the 'S' reply in two steps. An 'N' refusal is therefore recognised
 * from five bytes alone. Multi-byte fields travel most significant byte first.
 */
#include "lib/loader_flash_commands.h"

#include <cstring>

#include "kelpie_api.h"
#include "lib/link.h"
#include "lib/loader_protocol.h"
#include "lib/loader_reply.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

constexpr uint8_t kRefusal = 0x4E;  // 'N'
constexpr uint8_t kLoaderVerifyCommand = LoaderCmdVerify;

enum class Answer { Done, Refused, Failed };

// One request, then the reply read in two parts: the first five bytes are a
// whole 'N' frame when the loader refuses, so a refusal costs no wait for
// bytes that never come.
Answer Exchange(JobContext& job, uint8_t* frame, uint32_t length, uint8_t* reply, uint32_t replyLength) {
    // The sum covers every byte but the last, so each frame handed in has a spare final byte for
    // it.
    frame[length - 1] = LoaderChecksum(frame, length - 1);
    if (LinkWrite(job.link, frame, length) != StepDone) return Answer::Failed;
    if (LinkRead(job.link, reply, 5) != StepDone) return Answer::Failed;
    // A refusal has to be a complete, well-summed five-byte 'N' frame that echoes this request's
    // command byte; anything else is read as an ordinary reply.
    if (reply[0] == kRefusal && reply[1] == 0 && reply[2] == 5 && reply[3] == frame[3] &&
        LoaderChecksum(reply, 4) == reply[4])
        return Answer::Refused;
    // The first five bytes are already in reply, so only the rest is read. A 256-byte read has
    // replyLength 261, so 5 then 256 more bytes are read.
    if (replyLength > 5 && LinkRead(job.link, reply + 5, replyLength - 5) != StepDone) return Answer::Failed;
    // Beyond a valid frame of the expected length, the reply must echo the command byte it
    // answers.
    return LoaderCheckReply(reply, replyLength) && reply[3] == frame[3] ? Answer::Done : Answer::Failed;
}

// A 13-byte frame: command, address and count, most significant byte first.
void RangeFrame(uint8_t (&frame)[13], uint8_t command, uint32_t address, uint32_t count) {
    // Zeroing fills the unused bytes; the last byte is later replaced by the sum in Exchange.
    std::memset(frame, 0, sizeof frame);
    LoaderFrameHead(frame, sizeof frame, command);
    PutBigEndian32(frame + 4, address);
    PutBigEndian32(frame + 8, count);
}

// Reads back what PutBigEndian32 writes.
uint32_t BigEndian32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

}  // namespace

uint16_t LoaderAskFeatures(JobContext& job, LoaderFeatures& features) {
    // Cleared first, so on any failure the caller sees no feature bits and no protection.
    features = {};
    uint8_t frame[5] = {};
    LoaderFrameHead(frame, 5, LoaderCmdFeatures);
    uint8_t reply[10];
    switch (Exchange(job, frame, 5, reply, 10)) {
        case Answer::Done:
            // The 10-byte reply carries the feature bits in bytes 4 to 7, a protection byte at 8
            // and the sum at 9.
            features.bits = BigEndian32(reply + 4);
            features.readProtected = reply[8] != 0;
            return ResultPass;
        // Only a refusal counts as too old; any other failure ends as ResultReadFailed.
        case Answer::Refused: return ResultLoaderTooOld;
        case Answer::Failed: break;
    }
    return ResultReadFailed;
}

uint16_t LoaderRangeCrc(JobContext& job, uint32_t address, uint32_t count, uint32_t& crc) {
    uint8_t frame[13];
    RangeFrame(frame, kLoaderVerifyCommand, address, count);
    uint8_t reply[9];
    if (Exchange(job, frame, sizeof frame, reply, sizeof reply) != Answer::Done) return ResultReadFailed;
    crc = BigEndian32(reply + 4);
    return ResultPass;
}

uint16_t LoaderReadFlash(JobContext& job, uint32_t address, uint32_t count, uint8_t* bytes) {
    // The bound keeps 5 + count within reply; a count of 0 is refused before anything is sent.
    if (count == 0 || count > kLoaderReadMax) return ResultReadFailed;
    uint8_t frame[13];
    RangeFrame(frame, LoaderCmdRead, address, count);
    uint8_t reply[5 + kLoaderReadMax];
    // Four header bytes, count data bytes and the sum make 5 + count, with the data from byte 4.
    if (Exchange(job, frame, sizeof frame, reply, 5 + count) != Answer::Done) return ResultReadFailed;
    std::memcpy(bytes, reply + 4, count);
    return ResultPass;
}

uint16_t LoaderPageErase(JobContext& job, uint32_t address, uint32_t count) {
    uint8_t frame[13];
    RangeFrame(frame, LoaderCmdPageErase, address, count);
    uint8_t reply[5];
    // A refusal also ends as ResultEraseFailed here.
    return Exchange(job, frame, sizeof frame, reply, sizeof reply) == Answer::Done ? ResultPass : ResultEraseFailed;
}

}  // namespace kelpie
