/* The RAM loader: takes 'P' frames from the host on the UART, answers each
 * with an 'S' frame when done or an 'N' frame when refused, until the host
 * asks for a restart. */
#include <stdint.h>

#include "chip.h"
#include "flash.h"
#include "uart.h"

#define FRAME_MAX 269u
#define READ_MAX 256u

/* What this loader does beyond the first commands, as its answer to
 * CmdFeatures says; a loader without that command answers it with 'N'. */
#define FEATURE_RANGE_CRC 0x01u
#define FEATURE_READ 0x02u
#define FEATURE_PAGE_ERASE 0x04u

enum {
    CmdProgram = 0x01,
    CmdFeatures = 0xC0,
    CmdVerify = 0xC3,
    CmdRead = 0xD2,
    CmdPageErase = 0xE5,
    CmdWriteWord = 0x32,
    CmdClearProtect = 0xA5,
    CmdSetProtect = 0xAA,
    CmdReset = 0xFF,
};

static uint8_t frame[FRAME_MAX];
static uint32_t programBase;
static uint32_t programSize;
/* Set once this run's start frame erased [programBase, programBase + programSize):
 * from then on the range holds only what this run wrote, and 0xFF wherever no
 * data frame came (the host leaves out frames that are all 0xFF, in any order). */
static uint32_t programErased;

static uint32_t BigEndian(const uint8_t *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static uint8_t Sum(const uint8_t *p, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += p[i];
    return (uint8_t)sum;
}

/* start, length, command, content, sum */
static void Answer(uint8_t start, uint8_t command, const uint8_t *content, uint32_t count) {
    uint8_t out[16];
    const uint32_t length = 5u + count;
    out[0] = start;
    out[1] = (uint8_t)(length >> 8);
    out[2] = (uint8_t)length;
    out[3] = command;
    for (uint32_t i = 0; i < count; ++i) out[4 + i] = content[i];
    out[length - 1] = Sum(out, length - 1);
    UartSend(out, length);
}

static void Done(uint8_t command) { Answer('S', command, 0, 0); }
static void Refuse(uint8_t command) { Answer('N', command, 0, 0); }
static void Reply(uint8_t command, int ok) {
    if (ok) {
        Done(command);
    } else {
        Refuse(command);
    }
}

/* One whole frame with a good sum; returns its length. */
static uint32_t ReceiveFrame(void) {
    for (;;) {
        while (UartReceive() != 'P') {
        }
        frame[0] = 'P';
        frame[1] = UartReceive();
        frame[2] = UartReceive();
        const uint32_t length = (uint32_t)frame[1] << 8 | frame[2];
        if (length < 5u || length > FRAME_MAX) continue; /* not a frame: look for the next 'P' */
        for (uint32_t i = 3; i < length; ++i) frame[i] = UartReceive();
        if (Sum(frame, length - 1) == frame[length - 1]) return length;
        Refuse(frame[3]);
    }
}

static int SetReadProtection(uint32_t pattern) {
    uint32_t words[3];
    OptionsRead(words);
    words[0] = (words[0] & 0xFFFF0000u) | pattern;
    return OptionsWrite(words);
}

static void Program(uint32_t length) {
    if (length == 18u) {
        programBase = BigEndian(&frame[8]);
        programSize = BigEndian(&frame[12]);
        programErased = programSize != 0 && FlashErase(programBase, programSize);
        Reply(CmdProgram, programSize == 0 || programErased);
        return;
    }
    if (length != FRAME_MAX) {
        Refuse(CmdProgram);
        return;
    }
    const uint32_t blocks = BigEndian(&frame[4]);
    const uint32_t n = BigEndian(&frame[8]);
    const uint32_t offset = (n - 1u) << 8;
    int ok = n >= 1u && n <= blocks && offset < programSize;
    if (ok) {
        /* The padding behind the image is 0xFF, which erased flash reads already. */
        uint32_t count = ((programSize - offset) + 3u) & ~3u;
        if (count > 256u) count = 256u;
        ok = FlashProgram(programBase + offset, &frame[12], count);
    }
    if (!ok) {
        Refuse(CmdProgram);
        return;
    }
    const uint8_t content[8] = {frame[8], frame[9], frame[10], frame[11], 0, 0, 0, 0};
    Answer('S', CmdProgram, content, sizeof content);
}

/* CRC-32 (the reflected 0xEDB88320 polynomial, as zip and Ethernet use it). */
static uint32_t Crc32(const uint8_t *p, uint32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

static int ReadProtected(void) { return (REG(RZ510_FLASHC_OBR) & RZ510_FLASHC_OBR_RDPRT) != 0; }

static int WithinFlash(uint32_t address, uint32_t count) {
    return address >= RZ510_FLASH_BASE && count <= RZ510_FLASH_SIZE &&
           address - RZ510_FLASH_BASE <= RZ510_FLASH_SIZE - count;
}

/* The range of a 13-byte frame (address, count), when the chip lets it be
 * seen or changed: within the flash, not empty, and not read protected. */
static int OpenRange(uint32_t length, uint32_t *address, uint32_t *count) {
    if (length != 13u) return 0;
    *address = BigEndian(&frame[4]);
    *count = BigEndian(&frame[8]);
    return *count != 0 && WithinFlash(*address, *count) && !ReadProtected();
}

/* The features, then whether read protection is on now. */
static void Features(uint32_t length) {
    if (length != 5u) {
        Refuse(CmdFeatures);
        return;
    }
    const uint32_t features = FEATURE_RANGE_CRC | FEATURE_READ | FEATURE_PAGE_ERASE;
    const uint8_t content[5] = {(uint8_t)(features >> 24), (uint8_t)(features >> 16), (uint8_t)(features >> 8),
                                (uint8_t)features, (uint8_t)ReadProtected()};
    Answer('S', CmdFeatures, content, sizeof content);
}

/* The short frame: the CRC of exactly the range this run erased and programmed,
 * which holds nothing of the chip's own. The ranged frame: any range of the
 * flash, only while the chip is not read protected. */
static void Verify(uint32_t length) {
    uint32_t base = programBase;
    uint32_t size = programSize;
    const int ok = length == 5u ? programErased != 0 : OpenRange(length, &base, &size);
    if (!ok) {
        Refuse(CmdVerify);
        return;
    }
    const uint32_t crc = Crc32((const uint8_t *)base, size);
    const uint8_t content[4] = {(uint8_t)(crc >> 24), (uint8_t)(crc >> 16), (uint8_t)(crc >> 8), (uint8_t)crc};
    Answer('S', CmdVerify, content, sizeof content);
}

/* Up to READ_MAX bytes of the flash, in an 'S' frame of their own length. */
static void Read(uint32_t length) {
    uint32_t address;
    uint32_t count;
    if (!OpenRange(length, &address, &count) || count > READ_MAX) {
        Refuse(CmdRead);
        return;
    }
    const uint32_t total = 5u + count;
    const uint8_t head[4] = {'S', (uint8_t)(total >> 8), (uint8_t)total, CmdRead};
    const uint8_t *bytes = (const uint8_t *)address;
    const uint8_t sum = (uint8_t)(Sum(head, sizeof head) + Sum(bytes, count));
    UartSend(head, sizeof head);
    UartSend(bytes, count);
    UartSend(&sum, 1);
}

/* The pages covering the range. */
static void PageErase(uint32_t length) {
    uint32_t address;
    uint32_t count;
    Reply(CmdPageErase, OpenRange(length, &address, &count) && FlashErase(address, count));
}

static void WriteWord(uint32_t length) {
    const uint32_t address = BigEndian(&frame[5]);
    const uint32_t count = (uint32_t)frame[9] << 8 | frame[10];
    if (length != 16u || frame[4] != 0x01u || count != 4u || (address & 3u)) {
        Refuse(CmdWriteWord);
        return;
    }
    if (address >= RZ510_OPTION_BASE && address < RZ510_OPTION_BASE + 4u * RZ510_OPTION_WORDS) {
        uint32_t words[3];
        OptionsRead(words);
        words[(address - RZ510_OPTION_BASE) >> 2] =
            (uint32_t)frame[11] | (uint32_t)frame[12] << 8 | (uint32_t)frame[13] << 16 | (uint32_t)frame[14] << 24;
        Reply(CmdWriteWord, OptionsWrite(words));
        return;
    }
    Reply(CmdWriteWord, FlashProgram(address, &frame[11], 4));
}

void LoaderMain(void) {
    for (;;) {
        const uint32_t length = ReceiveFrame();
        const uint8_t command = frame[3];
        switch (command) {
            case CmdSetProtect:
                Reply(command, length == 5u && SetReadProtection(RZ510_RDP_LOCKED));
                break;
            case CmdClearProtect:
                /* Leaving read protection takes the code with it. */
                Reply(command, length == 5u && FlashMassErase() && SetReadProtection(RZ510_RDP_UNLOCKED));
                break;
            case CmdProgram: Program(length); break;
            case CmdFeatures: Features(length); break;
            case CmdVerify: Verify(length); break;
            case CmdRead: Read(length); break;
            case CmdPageErase: PageErase(length); break;
            case CmdWriteWord: WriteWord(length); break;
            case CmdReset:
                Done(command);
                UartFlush();
                REG(RZ510_AIRCR) = RZ510_AIRCR_RESET;
                for (;;) {
                }
            default: Refuse(command); break;
        }
    }
}
