/*
 * Polled UART access: each call busy-waits on a status flag, with no timeout, before it reads,
 * writes or returns.
 */
#include "uart.h"

#include "chip.h"

uint8_t UartReceive(void) {
    while (!(REG(RZ510_UART_SR) & RZ510_UART_SR_RXNE)) {
    }
    return (uint8_t)REG(RZ510_UART_DR);
}

void UartSend(const uint8_t *bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        while (!(REG(RZ510_UART_SR) & RZ510_UART_SR_TXE)) {
        }
        REG(RZ510_UART_DR) = bytes[i];
    }
}

void UartFlush(void) {
    while (!(REG(RZ510_UART_SR) & RZ510_UART_SR_TC)) {
    }
}
