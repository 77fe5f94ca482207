// The loader frames byte for byte, against a scripted far end on a real
// pseudo-terminal: each request is read whole and answered with a chosen reply.
#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <vector>

#include "kelpie_api.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader/loader_image.h"
#include "lib/loader_protocol.h"
#include "lib/step_codes.h"
#include "support/pseudo_terminal.h"

namespace {

using namespace kelpie;
using Bytes = std::vector<uint8_t>;
using testsupport::PseudoTerminal;

// An 'S' reply of a length, content bytes from offset 3, with its sum.
Bytes Reply(size_t length, Bytes content = {}) {
    // Builds a frame of `length` zero bytes: 0x53 at the start, the length big-endian in bytes 1
    // and 2, and the low byte of the sum of all earlier bytes last. For example, Reply(5) gives
    // {0x53, 0x00, 0x05, 0x00, 0x58}.
    Bytes r(length, 0);
    r[0] = 0x53;
    r[1] = uint8_t(length >> 8);
    r[2] = uint8_t(length);
    // The bound stops content before the sum byte, so content longer than length - 4 bytes is cut
    // short instead of overwriting it.
    for (size_t i = 0; i < content.size() && 3 + i < length - 1; ++i) r[3 + i] = content[i];
    // Summing in unsigned and then narrowing to uint8_t keeps only the low eight bits of the
    // total.
    r[length - 1] = uint8_t(std::accumulate(r.begin(), r.end() - 1, 0u));
    return r;
}

struct MessageLog {
    std::vector<std::u16string> texts;
    // Records every text and answers OK whatever the style, so no flow is ever stopped by a
    // question; tests then compare the collected texts.
    static int32_t Answer(void* self, const char16_t* text, uint32_t) {
        static_cast<MessageLog*>(self)->texts.emplace_back(text);
        return MessageBoxIdOk;
    }
};

class LoaderFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // The host side opens the slave end as its COM handle, while pty_ plays the device on the
        // master end.
        const auto r = platform::SerialOpen(pty_.SlavePath());
        ASSERT_EQ(r.error, platform::SerialOpenError::None);
        fd_ = r.fd;
        job_.linkKind = LinkCom;
        job_.comHandle = fd_;
        context_.request = &job_;
        // Runs only once the context points at job_, after linkKind and comHandle are set;
        // LinkOpen below then opens context_.link.
        TakeLink(context_);
        // The real flow allows 500 ms a byte; a busy machine needs more than a few.
        ASSERT_EQ(LinkOpen(context_.link, 250, 9600), StepDone);
        // Installed after the link is open; TearDown clears it again before messages_ goes away.
        KelpieSetMessageBoxHandler(&MessageLog::Answer, &messages_);
        // checkRate is the starting rate and baudRate the one SetBaud moves to; the slave rate
        // reads 115200 after SetBaud and 9600 after Reset.
        job_.checkRate = 9600;
        job_.baudRate = 115200;
        job_.progress = &progress_;
        job_.stopFlag = &stop_;
    }
    void TearDown() override {
        KelpieSetMessageBoxHandler(nullptr, nullptr);
        platform::SerialClose(fd_);
    }
    // Plays the far end: for each request length, reads the request, then sends the reply.
    std::future<std::vector<Bytes>> Peer(std::vector<std::pair<size_t, Bytes>> script) {
        // The script is copied into the task, and get() on the returned future waits for the whole
        // exchange.
        return std::async(std::launch::async, [this, script] {
            std::vector<Bytes> requests;
            for (const auto& [length, reply] : script) {
                requests.push_back(pty_.Receive(length));
                // A short read means the host sent less than the script expects, so the peer sends
                // no reply and stops; the short request is still returned as the last entry.
                if (requests.back().size() != length) break;
                pty_.Send(reply);
            }
            return requests;
        });
    }

    PseudoTerminal pty_;
    int fd_ = -1;
    JobRequest job_{};
    // Starts at -1 so a test can tell whether any progress was written.
    int16_t progress_ = -1;
    int32_t stop_ = 0;
    MessageLog messages_;
    JobContext context_;
};

TEST_F(LoaderFrames, CommandsAsDocumented) {
    // SetBaud's 7-byte request gets an 11-byte reply whose content byte at offset 9 (0x30) must
    // echo the rate byte the host sent.
    auto peer = Peer({{5, Reply(5)},
                      {7, Reply(11, {0, 0, 0, 0, 0, 0, 0x30})},
                      {5, Reply(5)},
                      {5, Reply(5)},
                      {16, Reply(5)},
                      {5, Reply(5)}});
    EXPECT_EQ(LoaderPing(context_), ResultPass);
    EXPECT_EQ(LoaderSetBaud(context_), ResultPass);
    EXPECT_EQ(pty_.SlaveRate(), 115200u);
    EXPECT_EQ(LoaderSetProtect(context_), ResultPass);
    EXPECT_EQ(LoaderClearProtect(context_), ResultPass);
    EXPECT_EQ(LoaderWriteWord(context_, 0x00FF5AA5, 0x1FFFF800), ResultPass);
    EXPECT_EQ(LoaderReset(context_), ResultPass);
    EXPECT_EQ(pty_.SlaveRate(), 9600u) << "back to the boot ROM's rate";

    const std::vector<Bytes> sent = peer.get();
    // Each request is 0x50, its length big-endian, the command bytes and a sum byte. For the first
    // one, 0x50 + 0x05 gives 0x55. In the 16-byte write, the address goes big-endian and the word
    // 0x00FF5AA5 least significant byte first.
    const std::vector<Bytes> expected = {
        {0x50, 0x00, 0x05, 0x00, 0x55},
        {0x50, 0x00, 0x07, 0x20, 0x03, 0x30, 0xAA},
        {0x50, 0x00, 0x05, 0xAA, 0xFF},
        {0x50, 0x00, 0x05, 0xA5, 0xFA},
        {0x50, 0x00, 0x10, 0x32, 0x01, 0x1F, 0xFF, 0xF8, 0x00, 0x00, 0x04, 0xA5, 0x5A, 0xFF, 0x00, 0xAB},
        {0x50, 0x00, 0x05, 0xFF, 0x54},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(messages_.texts.empty());
}

TEST_F(LoaderFrames, SetBaudAt9600) {
    job_.baudRate = 9600;
    // At 9600 the rate byte is 0x04 instead of 0x30, and the sum drops to 0x7E.
    auto peer = Peer({{7, Reply(11, {0, 0, 0, 0, 0, 0, 0x04})}});
    EXPECT_EQ(LoaderSetBaud(context_), ResultPass);
    EXPECT_EQ(peer.get()[0], (Bytes{0x50, 0x00, 0x07, 0x20, 0x03, 0x04, 0x7E}));
}

TEST_F(LoaderFrames, RepliesThatFailTheCheck) {
    // Each bad reply breaks one property and keeps the others valid. Changing 0x53 to 0x50 lowers
    // the sum by 3, which is mended by hand.
    Bytes wrongStart = Reply(5);
    wrongStart[0] = 0x50;
    wrongStart[4] = uint8_t(wrongStart[4] - 3);  // sum still right
    Bytes wrongLength = Reply(5);
    // Raising the length byte from 5 to 6 raises the sum by 1.
    wrongLength[2] = 6;
    wrongLength[4] = uint8_t(wrongLength[4] + 1);  // sum still right
    Bytes wrongSum = Reply(5);
    wrongSum[4] ^= 1;
    for (const Bytes& bad : {wrongStart, wrongLength, wrongSum}) {
        EXPECT_FALSE(LoaderCheckReply(bad.data(), 5));
        auto peer = Peer({{5, bad}});
        EXPECT_EQ(LoaderPing(context_), ResultNoDevice);
        peer.get();
    }
    EXPECT_TRUE(LoaderCheckReply(Reply(13).data(), 13));

    // 0x31 differs from the 0x30 requested, so SetBaud must refuse it and leave the line at 9600.
    auto echo = Peer({{7, Reply(11, {0, 0, 0, 0, 0, 0, 0x31})}});
    EXPECT_EQ(LoaderSetBaud(context_), ResultSyncFailed) << "the echoed rate differs";
    echo.get();
    EXPECT_EQ(pty_.SlaveRate(), 9600u) << "no rate change after a bad echo";
}

// Found by the reply fuzzer: the length field holds 16 bits, so a reply longer
// than 0xFFFF bytes whose low length bits and sum fit was taken for a frame.
TEST(LoaderReply, LongerThanALengthFieldHoldsIsNoFrame) {
    // 0x10005 has low 16 bits 0x0005, so bytes 1 and 2 alone would match a 5-byte frame. 0x1FFFF
    // likewise carries 0xFFFF.
    for (const uint32_t length : {0x10005u, 0x1FFFFu}) {
        Bytes reply(length, 0);
        reply[0] = 0x53;
        reply[1] = uint8_t(length >> 8);
        reply[2] = uint8_t(length);
        reply[length - 1] = uint8_t(std::accumulate(reply.begin(), reply.end() - 1, 0u));
        EXPECT_FALSE(LoaderCheckReply(reply.data(), length)) << length;
    }
    const Bytes longest = Reply(0xFFFF);
    EXPECT_TRUE(LoaderCheckReply(longest.data(), 0xFFFF));
}

// With no Peer running, nothing ever answers. Only LoaderWriteWord raises a message, "t2".
TEST_F(LoaderFrames, FailuresOfEachCommandGiveItsCode) {
    // A silent far end: every read comes back short.
    EXPECT_EQ(LoaderPing(context_), ResultNoDevice);
    EXPECT_EQ(LoaderSetBaud(context_), ResultSyncFailed);
    EXPECT_EQ(LoaderSetProtect(context_), ResultSetProtectFailed);
    EXPECT_EQ(LoaderClearProtect(context_), ResultClearProtectFailed);
    EXPECT_EQ(LoaderReset(context_), ResultResetFailed);
    EXPECT_EQ(LoaderProgram(context_), ResultProgramFailed);
    EXPECT_EQ(LoaderWriteWord(context_, 1, 2), ResultLockFailed);
    EXPECT_EQ(messages_.texts, std::vector<std::u16string>{u"t2"}) << "a short reply";

    Bytes bad = Reply(5);
    bad[4] ^= 1;
    // A 16-byte write answered with a wrong sum gives "t3" instead of "t2".
    auto peer = Peer({{16, bad}});
    EXPECT_EQ(LoaderWriteWord(context_, 1, 2), ResultLockFailed);
    peer.get();
    EXPECT_EQ(messages_.texts.back(), u"t3") << "a reply that fails the check";
}

TEST_F(LoaderFrames, ProgramBlocksAndProgress) {
    struct Case {
        int32_t size;
        uint32_t blocks;
    };
    // The block count is the size rounded up to 256 bytes: 257 gives 2, 1000 gives 4, and 0 sends
    // only the start request.
    for (const Case c : {Case{256, 1}, Case{257, 2}, Case{1000, 4}, Case{0, 0}}) {
        Bytes image(size_t(c.size));
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + 1);
        job_.buffer = image.data();
        job_.bufferSize = c.size;
        progress_ = -1;
        // The start request is 18 bytes. Each block request is 269: a 12-byte header, 256 data
        // bytes and a sum byte.
        std::vector<std::pair<size_t, Bytes>> script = {{18, Reply(5)}};
        for (uint32_t n = 0; n < c.blocks; ++n) script.push_back({269, Reply(13)});
        auto peer = Peer(script);
        ASSERT_EQ(LoaderProgram(context_), ResultPass) << c.size;
        const std::vector<Bytes> sent = peer.get();
        ASSERT_EQ(sent.size(), c.blocks + 1);

        // The start frame carries command 0x01, the bytes 0x08 0 0 0 at offsets 8 to 11, then the
        // size big-endian. The comparison leaves out the sum byte.
        const Bytes start = {0x50, 0x00, 0x12, 0x01, 0, 0, 0, 0, 0x08, 0, 0, 0,
                             uint8_t(c.size >> 24), uint8_t(c.size >> 16), uint8_t(c.size >> 8), uint8_t(c.size), 0};
        EXPECT_EQ(Bytes(sent[0].begin(), sent[0].end() - 1), start);
        Bytes received;
        for (uint32_t n = 1; n <= c.blocks; ++n) {
            const Bytes& f = sent[n];
            EXPECT_EQ(Bytes(f.begin(), f.begin() + 12),
                      (Bytes{0x50, 0x01, 0x0D, 0x01, 0, 0, 0, uint8_t(c.blocks), 0, 0, 0, uint8_t(n)}));
            EXPECT_EQ(f[268], uint8_t(std::accumulate(f.begin(), f.end() - 1, 0u)));
            received.insert(received.end(), f.begin() + 12, f.begin() + 268);
        }
        Bytes padded = image;
        padded.resize(c.blocks * 256, 0xFF);
        EXPECT_EQ(received, padded) << "image, then 0xFF to the block's end";
        // For 1000 bytes, 3 * 25600 / 1000 truncates to 76. For 256 bytes the result is 0, and
        // with no blocks progress stays -1.
        const int16_t last = c.blocks ? int16_t((uint64_t(c.blocks - 1) * 25600) / uint32_t(c.size)) : -1;
        EXPECT_EQ(progress_, last) << "counts the blocks accepted before the last";
    }
}

}  // namespace

namespace {

TEST_F(LoaderFrames, AnOptionWordThatCannotBeSentSaysT1) {
    // The failed write itself raises "t1", before any reply is awaited.
    pty_.HangUp();  // the line is gone: the write itself fails
    EXPECT_EQ(kelpie::LoaderWriteWord(context_, 0x00FF5AA5, 0x1FFFF800), ResultLockFailed);
    EXPECT_EQ(messages_.texts, std::vector<std::u16string>{u"t1"});
}

TEST_F(LoaderFrames, NoImageForThePartGives102AndSendsNothing) {
    EXPECT_EQ(kelpie::FindLoaderImage(1234), nullptr);
    ASSERT_NE(kelpie::FindLoaderImage(6000), nullptr) << "the library carries the RZ-510 loader";
    // Part 0 has no loader image, so LoaderLoadRam returns ResultComOpenFailed without writing.
    // The 50 ms Receive below confirms the line stayed silent.
    job_.partIndex = 0;  // a boot-ROM part: no loader image
    EXPECT_EQ(kelpie::LoaderLoadRam(context_), ResultComOpenFailed);
    EXPECT_TRUE(pty_.Receive(1, 50).empty());
    const uint8_t probe = 0x42;
    EXPECT_EQ(kelpie::LinkWrite(context_.link, &probe, 1), kelpie::StepDone) << "the link stays open";
}

TEST_F(LoaderFrames, RamDownloadFrames) {
    const kelpie::LoaderImage* image = kelpie::FindLoaderImage(6000);
    ASSERT_NE(image, nullptr);
    job_.partIndex = 6;
    // The image is split into frames rounded up to 256 bytes. The start request is 17 bytes, and
    // every reply is a 6-byte frame.
    const uint32_t frames = (image->size + 255) / 256;
    std::vector<std::pair<size_t, Bytes>> script = {{17, Reply(6)}};
    for (uint32_t i = 0; i < frames; ++i) script.push_back({269, Reply(6)});
    auto peer = Peer(script);
    ASSERT_EQ(kelpie::LoaderLoadRam(context_), ResultPass);
    const std::vector<Bytes> sent = peer.get();
    ASSERT_EQ(sent.size(), frames + 1);
    const uint32_t s = image->size;
    // Command 0x02 with the load address 0x20000400 and the image size big-endian.
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].end() - 1),
              (Bytes{0x50, 0x00, 0x11, 0x02, 0, 0, 0, 0, 0x20, 0x00, 0x04, 0x00, uint8_t(s >> 24), uint8_t(s >> 16),
                     uint8_t(s >> 8), uint8_t(s)}));
    Bytes carried;
    for (uint32_t i = 1; i <= frames; ++i) {
        const Bytes& f = sent[i];
        // The address advances 256 per frame. Byte 7 is 2 on the last frame and 1 on every other,
        // and the last frame is padded with 0xFF.
        const uint32_t address = 0x20000400 + (i - 1) * 256;
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 12),
                  (Bytes{0x50, 0x01, 0x0D, 0x02, 0, 0, 0, uint8_t(i == frames ? 2 : 1), uint8_t(address >> 24),
                         uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)}));
        carried.insert(carried.end(), f.begin() + 12, f.begin() + 268);
    }
    Bytes expected(image->data, image->data + image->size);
    expected.resize(frames * 256, 0xFF);
    EXPECT_EQ(carried, expected);
}

}  // namespace
