/*
 * Drives the chip's flash controller for the loader by register writes: each operation unlocks the
 * controller, sets a mode bit in CR, adds STRT to start it, and waits in Finish until BSY drops.
 * FlashErase and FlashProgram check the range before touching any register.
 */
#include "flash.h"

#include "chip.h"

static void Unlock(void) {
    if (REG(RZ510_FLASHC_CR) & RZ510_FLASHC_CR_LOCK) {
        REG(RZ510_FLASHC_KEYR) = RZ510_FLASHC_KEY1;
        REG(RZ510_FLASHC_KEYR) = RZ510_FLASHC_KEY2;
    }
}

/* Runs one controller operation and tells whether it went through. */
static int Finish(void) {
    while (REG(RZ510_FLASHC_SR) & RZ510_FLASHC_SR_BSY) {
    }
    const uint32_t status = REG(RZ510_FLASHC_SR);
    /* Status is read before PGERR and EOP are written back, so this operation's result is kept. */
    REG(RZ510_FLASHC_SR) = RZ510_FLASHC_SR_PGERR | RZ510_FLASHC_SR_EOP;
    return (status & RZ510_FLASHC_SR_PGERR) == 0;
}

static int InFlash(uint32_t address, uint32_t count) {
    /* Subtracting the base before comparing keeps address + count from wrapping: a count larger
       than the whole flash fails the first test. */
    return address >= RZ510_FLASH_BASE && count <= RZ510_FLASH_SIZE &&
           address - RZ510_FLASH_BASE <= RZ510_FLASH_SIZE - count;
}

int FlashErase(uint32_t address, uint32_t count) {
    if (!InFlash(address, count)) return 0;
    Unlock();
    const uint32_t end = address + count;
    /* Starts at the page holding address and runs while a page begins before end, so partial pages
       at both ends are erased whole. */
    for (uint32_t page = address & ~(RZ510_FLASH_PAGE - 1u); page < end; page += RZ510_FLASH_PAGE) {
        REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_PER;
        REG(RZ510_FLASHC_AR) = page;
        REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_PER | RZ510_FLASHC_CR_STRT;
        if (!Finish()) return 0;
    }
    REG(RZ510_FLASHC_CR) = 0;
    return 1;
}

int FlashMassErase(void) {
    Unlock();
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_MER;
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_MER | RZ510_FLASHC_CR_STRT;
    const int ok = Finish();
    REG(RZ510_FLASHC_CR) = 0;
    return ok;
}

int FlashProgram(uint32_t address, const uint8_t *bytes, uint32_t count) {
    if (!InFlash(address, count) || (address & 3u) || (count & 3u)) return 0;
    Unlock();
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_PG;
    int ok = 1;
    for (uint32_t i = 0; i < count && ok; i += 4) {
        /* Little-endian: bytes 01 02 03 04 become 0x04030201. */
        const uint32_t word = (uint32_t)bytes[i] | (uint32_t)bytes[i + 1] << 8 | (uint32_t)bytes[i + 2] << 16 |
                              (uint32_t)bytes[i + 3] << 24;
        if (word == 0xFFFFFFFFu) continue; /* erased flash already reads so */
        REG(address + i) = word;
        ok = Finish();
    }
    REG(RZ510_FLASHC_CR) = 0;
    return ok;
}

void OptionsRead(uint32_t words[3]) {
    for (uint32_t i = 0; i < RZ510_OPTION_WORDS; ++i) words[i] = REG(RZ510_OPTION_BASE + 4u * i);
}

int OptionsWrite(const uint32_t words[3]) {
    Unlock();
    /* The option area is erased whole before any word is programmed, so every word must be passed
       back. */
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_OPTER;
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_OPTER | RZ510_FLASHC_CR_STRT;
    int ok = Finish();
    REG(RZ510_FLASHC_CR) = RZ510_FLASHC_CR_OPTPG;
    for (uint32_t i = 0; i < RZ510_OPTION_WORDS && ok; ++i) {
        REG(RZ510_OPTION_BASE + 4u * i) = words[i];
        ok = Finish();
    }
    REG(RZ510_FLASHC_CR) = 0;
    return ok;
}
