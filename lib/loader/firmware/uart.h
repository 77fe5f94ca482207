#ifndef SRAM_BOOT_UART_H
#define SRAM_BOOT_UART_H

#include <stdint.h>

uint8_t UartReceive(void);
void UartSend(const uint8_t *bytes, uint32_t count);
/* Waits until every byte sent has left the chip. */
void UartFlush(void);

#endif
