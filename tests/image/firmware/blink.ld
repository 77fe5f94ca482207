/* Flash at 0x08000000 as on many Cortex-M parts, so objcopy writes type 04 records. */
MEMORY {
  FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 0x8000
  RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 0x1000
}
ENTRY(Reset)
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) } > FLASH
  .calib 0x08007000 : { KEEP(*(.calib)) } > FLASH
  _stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
