/* The RAM loader runs where the boot ROM puts it; its stack lies below it. */
ENTRY(Reset_Handler)

MEMORY
{
    RAM (rwx) : ORIGIN = 0x20000400, LENGTH = 0x1C00
}

SECTIONS
{
    .vectors 0x20000400 :
    {
        KEEP(*(.vectors))
        . = 0x20;                 /* code starts at image offset 0x20 */
    } > RAM

    .text :
    {
        KEEP(*(.text.reset))      /* the entry comes first, at 0x20000420 */
        *(.text*)
        *(.rodata*)
        . = ALIGN(4);
    } > RAM

    .data :
    {
        *(.data*)
        . = ALIGN(4);
    } > RAM

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > RAM

    /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
