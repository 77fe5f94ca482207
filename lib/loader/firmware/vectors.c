/* The image's first two words, as the boot ROM expects them: the initial
 * stack pointer and the entry point. */
#include <stdint.h>

#include "chip.h"

extern uint32_t __bss_start;
extern uint32_t __bss_end;
void LoaderMain(void);

__attribute__((section(".text.reset"), noreturn, used)) void Reset_Handler(void) {
    for (uint32_t *p = &__bss_start; p < &__bss_end; ++p) *p = 0;
    LoaderMain();
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) const uint32_t vectors[2] = {
    0x200002D0u,                     /* stack below the loader */
    (uint32_t)&Reset_Handler,        /* Thumb entry (bit 0 set by the linker) */
};
