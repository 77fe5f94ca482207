// A tiny Cortex-M program whose only purpose is to give the HEX cross-check a
// real image: a vector table and code in flash, and a table in a section of its
// own far above it, so the HEX file has a gap to fill.
#include <stdint.h>

#define GPIO_OUT (*(volatile uint32_t*)0x50000504u)

extern uint32_t _stack_top;

__attribute__((section(".calib"), used)) const uint32_t calibration[8] = {
    0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u, 0xCAFEBABEu, 0xDEADBEEFu, 0x01020304u, 0xA5A55A5Au,
};

static void Delay(uint32_t n) {
    while (n--) __asm__ volatile("nop");
}

void Reset(void) {
    uint32_t state = 0;
    for (;;) {
        state ^= calibration[state & 7u];
        GPIO_OUT = state;
        Delay(100000u);
    }
}

void Fault(void) {
    for (;;) {
    }
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
    (void (*)(void))(&_stack_top), Reset, Fault, Fault, Fault, Fault, Fault, 0, 0, 0, 0, Fault, Fault, 0, Fault, Fault,
};
