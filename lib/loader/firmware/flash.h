#ifndef SRAM_BOOT_FLASH_H
#define SRAM_BOOT_FLASH_H

#include <stdint.h>

/* Each returns 1 when done, 0 when the controller reported an error. */
int FlashErase(uint32_t address, uint32_t count);  /* the pages covering the range */
int FlashMassErase(void);
int FlashProgram(uint32_t address, const uint8_t *bytes, uint32_t count);  /* count a multiple of 4 */
/* The option words: read them all, change one, write them back. */
void OptionsRead(uint32_t words[3]);
int OptionsWrite(const uint32_t words[3]);

#endif
