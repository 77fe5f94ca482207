/* The C interface of libKelpie_DLL.so: what the program, the command-line
 * front end and any other caller compile against. */
#ifndef KELPIE_API_H
#define KELPIE_API_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows the libraries list what they export; a caller that only
 * declares the functions imports them through the import library. */
#if defined(_WIN32)
#define KELPIE_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define KELPIE_EXPORT __attribute__((visibility("default")))
#else
#define KELPIE_EXPORT
#endif

/* Transport of a job. */
enum { LinkCom = 0, LinkVB40 = 1, LinkVB60 = 2 };

/* modeFlags bits. ModeRefuseInexactRate is the library's own: with it, a
 * boot-ROM part is not switched to a programming rate that its clock makes
 * more than 2 % off (what the handshake's own rate search allows); the update
 * ends with ResultBaudTooHigh before the switch frame, as for a rate above the
 * highest. Without it the rate check is the one of the four calls alone. */
enum { ModeEraseByFileSize = 0x01, ModeExternalRstnColdReset = 0x02, ModeRefuseInexactRate = 0x80 };

/* Result codes of DumpInfo and UpdateMCU (read the low 16 bits). */
enum {
    ResultCloseFailed = 9,
    ResultPass = 101,
    ResultComOpenFailed = 102,
    ResultStopped = 103,
    ResultNoDevice = 104,
    ResultCustomerId = 105,
    ResultDeviceId = 106,
    ResultBaudTooHigh = 107,
    ResultSyncFailed = 108,
    ResultLockFailed = 109,
    ResultEraseFailed = 110,
    ResultRegisterFailed = 111,
    ResultProgramFailed = 112,
    ResultInfoFailed = 113,
    ResultResetFailed = 114,
    ResultSetProtectFailed = 115,
    ResultClearProtectFailed = 116,
    ResultOldBoot = 117,
    /* KelpieUpdateVerified only: the flash does not hold the image after programming. */
    ResultVerifyFailed = 118,
    /* Refused before a byte was sent: a call of the same JobRequest is running,
     * or a running job of another request holds the port or adapter. Never
     * seen by a caller that runs one job at a time. */
    ResultBusy = 119,
    /* The flash calls below (KelpieVerifyFlash, KelpieReadFlash, KelpieEraseFlash):
     * the part's boot ROM cannot do this (it has no read-back, or erases only
     * from address 0); refused before a byte is sent. */
    ResultNotOffered = 120,
    /* The chip's read protection is set: its flash is not read, checked or
     * erased page by page (a whole erase clears it). */
    ResultReadProtected = 121,
    /* The RAM loader running on the target refused a command it does not
     * know: a loader older than this library. */
    ResultLoaderTooOld = 122,
    /* Reading the flash (or its CRC) failed on the link. */
    ResultReadFailed = 123
};

typedef struct JobRequest {
    int32_t linkKind;
    intptr_t comHandle; /* the serial port the program opened: its file descriptor, on Windows its HANDLE */
    int32_t checkRate;
    int32_t baudRate; /* 0: the highest rate the target makes, as its handshake finds (boot-ROM parts) */
    int32_t partIndex;
    int32_t options[8];
    uint8_t modeFlags;
    uint8_t *buffer;
    int32_t bufferSize;
    int16_t *progress;
    int32_t *stopFlag;
} JobRequest;

typedef struct PartInfo {
    const char16_t *name;
    uint32_t seriesMask;
    int32_t updatePath;
    uint32_t flashSize;
    uint32_t iapAddress;
    struct {
        const char16_t *optionName;
        int32_t optionReserved;
        const char16_t *optionHelp;
        int32_t optionDefault;
    } option[8];
} PartInfo;

/* Jobs of different JobRequests run at once, each on the caller's thread:
 * everything a job touches (its link, the identity its handshake found, its
 * handlers) belongs to its request, identified by its address. A request
 * keeps that from one call to the next. Two jobs at once need two requests
 * and two ports or adapters (one VB40 and one VB60 at most); a call that
 * would share either with a running job returns ResultBusy at once.
 * GetDLLInfo and GetBodyInfo may be called from any thread at any time.
 * What a job cannot do is refused before a byte is sent, with the result its
 * step would give: a comHandle that is no serial device (102); a checkRate of
 * 0 or less on a boot-ROM part (104); a partIndex outside the catalogue (106;
 * KelpieIdentify takes -1 for any part); an update's bufferSize below 0 or
 * above the part's flash, or a buffer missing (112, before the lock question). */
KELPIE_EXPORT int32_t GetDLLInfo(uint32_t *version);
KELPIE_EXPORT int32_t GetBodyInfo(PartInfo **parts);
KELPIE_EXPORT int32_t DumpInfo(JobRequest *job);
KELPIE_EXPORT int32_t UpdateMCU(JobRequest *job);

/* 1 when the port or adapter of the job went away (unplugged, or its line hung
 * up) during the job's running or last call (DumpInfo, UpdateMCU and the
 * Kelpie calls below that reach for the target), else 0. The
 * call then ended at once with the failure result of the step that was
 * running. May be asked from any thread, while the call runs and after it
 * ended; the request is identified by its address and never read. */
KELPIE_EXPORT int32_t KelpieLinkLost(const JobRequest *job);

/* Who answered a job: what the boot ROM's handshake reported, or for a part
 * programmed through its RAM loader that its boot ROM answered the ping. */
enum { KelpieProtectUnknown = 0, KelpieProtectClear = 1, KelpieProtectSet = 2 };
typedef struct KelpieIdentity {
    int32_t found;          /* 1 once the target answered; the fields below are then valid */
    int32_t updatePath;     /* 1: the boot ROM's handshake filled them; 2: a loader part's ping */
    uint16_t deviceId;      /* boot ROM */
    uint16_t bootVersion;   /* boot ROM */
    int32_t customerId;     /* boot ROM 0x0100 on; -1 when the target does not report one */
    int32_t protectState;   /* KelpieProtect*: reported from boot ROM 0x0104 on */
    uint32_t clockHz;       /* the target's clock, from its sync reply */
    uint32_t maxBaud;       /* the highest rate of the link's list the target makes; 0: none */
    int32_t catalogueIndex; /* the catalogue row with this device id, or -1 */
    int32_t expectedDeviceId; /* the device id the job's part must report; -1 when it is not checked */
} KelpieIdentity;

/* The identity that the running or last call of this job found (DumpInfo,
 * UpdateMCU, KelpieIdentify, KelpieUpdateVerified); returns identity->found.
 * Any thread may ask, while the call runs and after it ended. */
KELPIE_EXPORT int32_t KelpieGetIdentity(const JobRequest *job, KelpieIdentity *identity);

/* Finds the target and reads its identity without changing anything: the
 * boot ROM's handshake and then the finish bytes, as DumpInfo ends; for a part
 * programmed through its RAM loader, the boot ROM's ping. Reads linkKind,
 * comHandle, checkRate, partIndex and stopFlag. Returns 101 when the target
 * answered, 103 when stopped, 104 when no target answered, 9 when an adapter
 * could not be released. */
KELPIE_EXPORT int32_t KelpieIdentify(JobRequest *job);

/* UpdateMCU with the image checked in flash after programming, where the
 * target can tell: a part programmed through its RAM loader returns the
 * CRC-32 of exactly the range it programmed in this run, and a CRC that
 * differs from the image's ends the update with ResultVerifyFailed (after the
 * restart that ends every loader update). On parts programmed through their
 * boot ROM it is UpdateMCU: the boot ROM checks each block's sum before
 * writing it and has no read-back. Everything else is UpdateMCU's, byte for
 * byte. */
KELPIE_EXPORT int32_t KelpieUpdateVerified(JobRequest *job);

/* The rate a boot-ROM part's baud timer makes when asked for baudRate at
 * clockHz (the clock its handshake reported, KelpieIdentity.clockHz), into
 * *madeRate (0 when its timer cannot hold the divisor). Returns 1 when that is
 * within 2 % of baudRate, so that a UART at baudRate reads it, else 0; 0 for
 * a part that is not programmed through its boot ROM. Touches no link. */
KELPIE_EXPORT int32_t KelpieRateMade(int32_t partIndex, uint32_t clockHz, uint32_t baudRate, uint32_t *madeRate);
/* How long, in ms, no byte has gone to or come from the target of this job's
 * running call, counted from the end of the last write or read, a write
 * counting as busy until its bytes are on the wire at the link's rate. 0 when
 * the job is not running or has not opened its link. Any thread may ask. */
KELPIE_EXPORT uint32_t KelpieLinkQuietMs(const JobRequest *job);
/* KelpieUpdate's choices, and what it reports back. `size` is the first
 * field and says how much of the block the caller knows
 * (sizeof(KelpieUpdateOptions) when it was built): later versions only add
 * fields at the end, and the library reads and writes none past `size`. */
enum {
    KelpieUpdateVerify = 0x01,   /* check the image in flash, as KelpieUpdateVerified */
    KelpieUpdateSkipBlank = 0x02 /* leave out blocks that are all 0xFF where this job erased */
};
typedef struct KelpieUpdateOptions {
    uint32_t size;
    uint32_t flags;         /* KelpieUpdate* above */
    uint32_t blocksSent;    /* out: program blocks (boot ROM, 2048 bytes) or data
                               frames (RAM loader, 256 bytes) the target accepted */
    uint32_t blocksSkipped; /* out: blocks left out by KelpieUpdateSkipBlank */
} KelpieUpdateOptions;

/* UpdateMCU with options. A block of the image whose bytes are all 0xFF is
 * left out under KelpieUpdateSkipBlank only where this job's own erase left
 * the flash blank: on the boot-ROM path the erase runs from address 0 over
 * whole pages (the pages the image needs under ModeEraseByFileSize, else the
 * whole flash); on the loader path the loader erases every page under the
 * image. The target then reads 0xFF there, as the block would have written.
 * The progress cell counts the blocks sent. With no flag set this is
 * UpdateMCU, byte for byte; with KelpieUpdateVerify alone it is
 * KelpieUpdateVerified. Returns UpdateMCU's results; ResultProgramFailed,
 * before anything is sent, when options is NULL, its size is smaller than
 * the size and flags fields or it sets a flag this library does not know. */
KELPIE_EXPORT int32_t KelpieUpdate(JobRequest *job, KelpieUpdateOptions *options);

/* A stretch of the flash: `count` bytes from `start`, both counted from the
 * flash's first byte (the code buffer's offset 0). */
typedef struct KelpieFlashRange {
    uint32_t start;
    uint32_t count;
} KelpieFlashRange;

/* The flash calls: what a bench engineer does beside programming. They read
 * linkKind, comHandle, checkRate, baudRate, partIndex, options[0] (erase
 * only), buffer, bufferSize, progress and stopFlag as UpdateMCU does, change
 * nothing the call is not for, and leave the four calls' exchanges as they
 * are. On a part programmed through its RAM loader each starts the loader
 * once (ping, rate, download), asks it what it can do, does its work and
 * restarts the target; a loader that does not know a command ends the call
 * with ResultLoaderTooOld before it is sent. A range outside the part's flash
 * or outside bufferSize is refused with ResultReadFailed (verify, read) or
 * ResultEraseFailed (erase) before a byte is sent. */

/* Checks the flash against the image in buffer without changing it: for each
 * range, the CRC-32 (zip's) the loader computes of the flash against that of
 * the buffer's bytes at the same offsets. Returns 101 when all agree,
 * ResultVerifyFailed with *differing set to the first range that does not
 * (-1 otherwise), ResultReadProtected, ResultReadFailed, ResultLoaderTooOld;
 * ResultNotOffered for a part programmed through its boot ROM, whose ROM has
 * no read-back. */
KELPIE_EXPORT int32_t KelpieVerifyFlash(JobRequest *job, const KelpieFlashRange *ranges, int32_t rangeCount,
                                        int32_t *differing);

/* Reads `count` bytes of the flash from `start` into buffer (bufferSize at
 * least count); the progress cell counts the percent read. Returns 101,
 * ResultReadProtected (nothing read), ResultReadFailed, ResultLoaderTooOld,
 * ResultStopped; ResultNotOffered for a part programmed through its boot ROM. */
KELPIE_EXPORT int32_t KelpieReadFlash(JobRequest *job, uint32_t start, uint32_t count);

/* Erases the whole flash (count 0) or the pages covering a range. Boot-ROM
 * parts: after the handshake and its lock question, the ROM's erase of whole
 * pages from address 0, so a range must start at 0 (else ResultNotOffered,
 * before a byte is sent). A part programmed through its RAM loader: the whole
 * flash through the loader's page erase, or on a protected chip (or with a
 * loader without page erase) by clearing the read protection, which erases
 * all of it; then the protection set again when options[0] is 1 or the lock
 * question is answered Yes. A range goes through the loader's page erase,
 * refused with ResultReadProtected on a protected chip. Returns 101 or the failing step's
 * result (ResultEraseFailed for the erase itself). */
KELPIE_EXPORT int32_t KelpieEraseFlash(JobRequest *job, uint32_t start, uint32_t count);

/* Message boxes the library shows (the lock question and a few short notes).
 * style 0x00: OK only; 0x24: Yes/No with a question icon.
 * The handler returns 1 (OK), 6 (Yes) or 7 (No). Without a handler a Yes/No
 * question answers No, an OK box answers OK, and the text goes to stderr. */
enum { MessageBoxOk = 0x00, MessageBoxYesNoQuestion = 0x24 };
enum { MessageBoxIdOk = 1, MessageBoxIdYes = 6, MessageBoxIdNo = 7 };
typedef int32_t (*KelpieMessageBoxHandler)(void *context, const char16_t *text, uint32_t style);
/* The process-wide handler: for every job whose request has none of its own. */
KELPIE_EXPORT void KelpieSetMessageBoxHandler(KelpieMessageBoxHandler handler, void *context);
/* The handler of one request's jobs only (called on the thread that runs the
 * job); NULL returns the request to the process-wide one. A job's questions
 * never reach another request's handler. The handler stays set until it is
 * set to NULL, so that a request made for every pass must clear it when done.
 * Returns 1, or 0 when job is NULL or 1024 requests hold handlers already. */
KELPIE_EXPORT int32_t KelpieSetJobMessageBoxHandler(const JobRequest *job, KelpieMessageBoxHandler handler,
                                                    void *context);

/* The steps of a running call as each begins, for a front end that tells
 * them as they happen. Called on the thread that runs the call; the handler
 * must return quickly. value: the rate for KelpieStepRate, the block's number
 * (from 1) for KelpieStepBlock, the number of words for
 * KelpieStepOptionWords, else 0. No handler: nothing is told. */
enum {
    KelpieStepHandshake = 1,   /* sync, clock and identity (boot ROM) or ping (loader parts) */
    KelpieStepRate = 2,        /* the switch to the programming rate */
    KelpieStepErase = 3,
    KelpieStepResetConfig = 4, /* the boot ROM's reset configuration */
    KelpieStepBlock = 5,       /* one block of the image */
    KelpieStepVerify = 6,      /* the image checked in flash */
    KelpieStepOptionWords = 7,
    KelpieStepLoader = 8,      /* the RAM loader written and started */
    KelpieStepLock = 9         /* the protection set */
};
typedef void (*KelpieStepHandler)(void *context, int32_t step, uint32_t value);
/* The process-wide handler: for every job whose request has none of its own. */
KELPIE_EXPORT void KelpieSetStepHandler(KelpieStepHandler handler, void *context);
/* The step handler of one request's jobs, as KelpieSetJobMessageBoxHandler. */
KELPIE_EXPORT int32_t KelpieSetJobStepHandler(const JobRequest *job, KelpieStepHandler handler, void *context);

#ifdef __cplusplus
}
#endif

#endif /* KELPIE_API_H */
