#!/usr/bin/env bash
# Builds the cross-check images into OUTDIR with real tools: the program as an ELF,
# its Intel HEX from objcopy (linear, type 04), the same data moved below 1 MiB and
# written by srec_cat with segment addresses (type 02, CRLF), and for each the flat
# binary srec_cat makes of it (moved to the lowest address, gaps 0xFF).
# tests/image/data holds the output of one run, so the check runs without the tools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$out"
cd "$out"

arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -O2 -nostdlib -ffreestanding \
  -T "$here/blink.ld" "$here/blink.c" -o blink.elf
arm-none-eabi-objcopy -O ihex blink.elf blink.hex
srec_cat blink.hex -Intel -offset -0x07FF0000 -o blink_segment.hex -Intel -address-length=3 -CRLF

flat() { # hex file -> binary file
  srec_cat '(' "$1" -Intel -fill 0xFF -over "$1" -Intel ')' -offset - -minimum-address "$1" -Intel -o "$2" -Binary
}
flat blink.hex blink.bin
flat blink_segment.hex blink_segment.bin
rm -f blink.elf
