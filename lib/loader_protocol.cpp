#include "lib/loader_protocol.h"

#include <array>
#include <cstring>

#include "lib/job_cells.h"
#include "lib/link.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"
#include "lib/message_boxes.h"

namespace kelpie {
namespace {

constexpr uint8_t kRequestStart = 0x50;  // 'P'

enum class ExchangeFault { None, Write, Read, Check };

// One request out in one write, exactly replyLength bytes back in one read, checked.
ExchangeFault Exchange(LinkState& link, uint8_t* frame, uint32_t length, uint8_t* reply, uint32_t replyLength) {
    frame[length - 1] = LoaderChecksum(frame, length - 1);
    if (LinkWrite(link, frame, length) != StepDone) return ExchangeFault::Write;
    if (LinkRead(link, reply, replyLength) != StepDone) return ExchangeFault::Read;
    return LoaderCheckReply(reply, replyLength) ? ExchangeFault::None : ExchangeFault::Check;
}

// A five-byte command with a five-byte reply; on any fault the link is closed.
uint16_t SimpleCommand(JobContext& job, uint8_t command, uint16_t failure) {
    uint8_t frame[5] = {};
    LoaderFrameHead(frame, 5, command);
    uint8_t reply[5];
    if (Exchange(job.link, frame, 5, reply, 5) == ExchangeFault::None) return ResultPass;
    LinkClose(job.link);
    return failure;
}

}  // namespace

void LoaderFrameHead(uint8_t* frame, uint32_t length, uint8_t command) {
    frame[0] = kRequestStart;
    frame[1] = uint8_t(length >> 8);
    frame[2] = uint8_t(length);
    frame[3] = command;
}

void PutBigEndian32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * (3 - i)));
}

uint16_t LoaderPing(JobContext& job) { return SimpleCommand(job, LoaderCmdPing, ResultNoDevice); }

uint16_t LoaderSetBaud(JobContext& job) {
    const uint32_t baudRate = uint32_t(job.request->baudRate);
    // The loader takes its rate as one byte of 2400s; a rate that does not
    // fit would reach it truncated.
    if (baudRate / 2400 == 0 || baudRate / 2400 > 255) {
        LinkClose(job.link);
        return ResultSyncFailed;
    }
    const uint8_t r = uint8_t(baudRate / 2400);
    uint8_t frame[7] = {};
    LoaderFrameHead(frame, 7, LoaderCmdSetBaud);
    frame[4] = 0x03;
    frame[5] = r;
    uint8_t reply[11];
    // The reply still comes at the old rate; the new one applies right after it.
    if (Exchange(job.link, frame, 7, reply, 11) == ExchangeFault::None && reply[9] == r &&
        LinkSetBaud(job.link, baudRate) == StepDone)
        return ResultPass;
    LinkClose(job.link);
    return ResultSyncFailed;
}

uint16_t LoaderSetProtect(JobContext& job) { return SimpleCommand(job, LoaderCmdSetProtect, ResultSetProtectFailed); }

uint16_t LoaderClearProtect(JobContext& job) {
    return SimpleCommand(job, LoaderCmdClearProtect, ResultClearProtectFailed);
}

uint16_t LoaderReset(JobContext& job) {
    uint8_t frame[5] = {};
    LoaderFrameHead(frame, 5, LoaderCmdReset);
    uint8_t reply[5];
    // The loader restarts the chip right after its reply; the boot ROM listens at the handshake rate.
    if (Exchange(job.link, frame, 5, reply, 5) == ExchangeFault::None &&
        LinkSetBaud(job.link, uint32_t(job.request->checkRate)) == StepDone)
        return ResultPass;
    LinkClose(job.link);
    return ResultResetFailed;
}

uint16_t LoaderWriteWord(JobContext& job, uint32_t word, uint32_t address) {
    uint8_t frame[16] = {};
    LoaderFrameHead(frame, 16, LoaderCmdWriteWord);
    frame[4] = 0x01;
    PutBigEndian32(frame + 5, address);
    frame[9] = 0x00;
    frame[10] = 0x04;
    for (int i = 0; i < 4; ++i) frame[11 + i] = uint8_t(word >> (8 * i));  // the word in memory order
    uint8_t reply[5];
    const ExchangeFault fault = Exchange(job.link, frame, 16, reply, 5);
    if (fault == ExchangeFault::None) return ResultPass;
    ShowMessageBox(job, fault == ExchangeFault::Write ? u"t1" : fault == ExchangeFault::Read ? u"t2" : u"t3",
                   MessageBoxOk);
    LinkClose(job.link);
    return ResultLockFailed;
}

uint16_t LoaderProgram(JobContext& job, ProgramTally* tally) {
    const JobRequest* request = job.request;
    uint8_t start[18] = {};
    LoaderFrameHead(start, 18, LoaderCmdProgram);
    PutBigEndian32(start + 8, kLoaderFlashBase);
    PutBigEndian32(start + 12, uint32_t(request->bufferSize));
    uint8_t reply[13];
    if (Exchange(job.link, start, 18, reply, 5) != ExchangeFault::None) return ResultProgramFailed;
    if (request->bufferSize <= 0) return ResultPass;

    const uint32_t size = uint32_t(request->bufferSize);
    const uint32_t blocks = size / 256 + (size % 256 ? 1 : 0);
    // The start frame has the loader erase every page under [base, base + size),
    // so a frame whose image bytes all read 0xFF would write nothing.
    const bool skipBlank = tally && tally->skipBlank;
    auto skipped = [&](uint32_t offset) {
        return skipBlank && AllBlank(request->buffer + offset, std::min<uint32_t>(256, size - offset));
    };
    // Progress runs over the bytes that go out; with nothing skipped, the image's size.
    uint64_t sending = 0;
    for (uint32_t offset = 0; offset < size; offset += 256)
        if (!skipped(offset)) sending += std::min<uint32_t>(256, size - offset);
    std::array<uint8_t, 269> frame;  // reused for every block
    uint64_t accumulator = 0;
    for (uint32_t n = 1; n <= blocks; ++n) {
        const uint32_t offset = (n - 1) * 256;
        if (skipped(offset)) {
            ++tally->skipped;
            continue;
        }
        ReportStep(job, KelpieStepBlock, n);
        frame.fill(0xFF);  // a short last block goes out 0xFF-padded
        LoaderFrameHead(frame.data(), 269, LoaderCmdProgram);
        PutBigEndian32(&frame[4], blocks);
        PutBigEndian32(&frame[8], n);
        std::memcpy(&frame[12], request->buffer + offset, std::min<uint32_t>(256, size - offset));
        if (Exchange(job.link, frame.data(), 269, reply, 13) != ExchangeFault::None) return ResultProgramFailed;
        StoreProgress(request, int16_t((accumulator / sending) & 0xFF));
        accumulator += 25600;
        if (tally) ++tally->sent;
    }
    return ResultPass;
}

uint32_t LoaderCrc32(const uint8_t* bytes, uint32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint16_t LoaderVerify(JobContext& job) {
    const JobRequest* request = job.request;
    if (request->bufferSize <= 0) return ResultPass;  // nothing was programmed, nothing to compare
    uint8_t frame[5] = {};
    LoaderFrameHead(frame, 5, LoaderCmdVerify);
    uint8_t reply[9];
    if (Exchange(job.link, frame, 5, reply, 9) == ExchangeFault::None && reply[3] == LoaderCmdVerify) {
        const uint32_t crc = uint32_t(reply[4]) << 24 | uint32_t(reply[5]) << 16 | uint32_t(reply[6]) << 8 | reply[7];
        if (crc == LoaderCrc32(request->buffer, uint32_t(request->bufferSize))) return ResultPass;
    }
    // As after a failed program frame, the link stays open for the restart that follows.
    return ResultVerifyFailed;
}

}  // namespace kelpie
