/* The RZ-510 as the software running on it sees it: memory map and
 * peripherals. The RAM loader is written against this header, and the
 * virtual chip implements it, so both sides of the chip agree. */
#ifndef KELPIE_RZ510_MEMORY_MAP_H
#define KELPIE_RZ510_MEMORY_MAP_H

/* Memory. The boot ROM loads the RAM loader at RZ510_LOADER_BASE; the
 * loader's stack lies below it. */
#define RZ510_RAM_BASE 0x20000000u
#define RZ510_RAM_SIZE 0x00002000u
#define RZ510_LOADER_BASE 0x20000400u
#define RZ510_FLASH_BASE 0x08000000u
#define RZ510_FLASH_SIZE 0x00008000u
#define RZ510_FLASH_PAGE 0x00000200u
#define RZ510_OPTION_BASE 0x1FFFF800u
#define RZ510_OPTION_WORDS 3u

/* UART: the line to the host, already at the rate the boot ROM set. */
#define RZ510_UART_BASE 0x40013800u
#define RZ510_UART_SR (RZ510_UART_BASE + 0x00u)  /* status, read only */
#define RZ510_UART_DR (RZ510_UART_BASE + 0x04u)  /* read: next received byte; write: send a byte */
#define RZ510_UART_SR_RXNE 0x01u                 /* a received byte waits in DR */
#define RZ510_UART_SR_TXE 0x02u                  /* DR takes another byte to send */
#define RZ510_UART_SR_TC 0x04u                   /* everything written has left the chip */

/* Flash controller. Every operation completes before the next register
 * access; BSY is there for software that waits anyway. */
#define RZ510_FLASHC_BASE 0x40022000u
#define RZ510_FLASHC_KEYR (RZ510_FLASHC_BASE + 0x00u) /* write KEY1 then KEY2 to unlock CR */
#define RZ510_FLASHC_SR (RZ510_FLASHC_BASE + 0x04u)   /* write 1 to clear PGERR/EOP */
#define RZ510_FLASHC_CR (RZ510_FLASHC_BASE + 0x08u)
#define RZ510_FLASHC_AR (RZ510_FLASHC_BASE + 0x0Cu)   /* page address for a page erase */
#define RZ510_FLASHC_OBR (RZ510_FLASHC_BASE + 0x10u)  /* read only */

#define RZ510_FLASHC_KEY1 0x45670123u
#define RZ510_FLASHC_KEY2 0xCDEF89ABu

#define RZ510_FLASHC_SR_BSY 0x01u
#define RZ510_FLASHC_SR_PGERR 0x04u /* a word was not erased, or the address is outside the area */
#define RZ510_FLASHC_SR_EOP 0x20u   /* the last operation completed */

#define RZ510_FLASHC_CR_PG 0x01u    /* 32-bit stores into flash program words */
#define RZ510_FLASHC_CR_PER 0x02u   /* page erase of the page at AR, on STRT */
#define RZ510_FLASHC_CR_MER 0x04u   /* mass erase of the whole flash, on STRT */
#define RZ510_FLASHC_CR_OPTPG 0x10u /* 32-bit stores into the option area program option words */
#define RZ510_FLASHC_CR_OPTER 0x20u /* erase of the option area, on STRT */
#define RZ510_FLASHC_CR_STRT 0x40u
#define RZ510_FLASHC_CR_LOCK 0x80u  /* set: CR ignores writes until unlocked */

/* Read protection is on while the low half of option word 0 is not 0x5AA5. */
#define RZ510_FLASHC_OBR_RDPRT 0x02u
#define RZ510_RDP_UNLOCKED 0x5AA5u
#define RZ510_RDP_LOCKED 0x807Fu

/* System reset: write RZ510_AIRCR_RESET to AIRCR; the chip restarts in its boot ROM. */
#define RZ510_AIRCR 0xE000ED0Cu
#define RZ510_AIRCR_RESET 0x05FA0004u

#endif
