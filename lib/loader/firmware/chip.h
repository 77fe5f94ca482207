/* Register access for the loader. */
#ifndef SRAM_BOOT_CHIP_H
#define SRAM_BOOT_CHIP_H

#include <stdint.h>

#include "rz510_memory_map.h"

#define REG(address) (*(volatile uint32_t *)(address))

#endif
