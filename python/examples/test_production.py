"""A production test station's step in pytest: program the board on the
socket with the firmware and the board's own serial number, check that the
chip is the one the product uses and is still unlocked, and print the number.

    KELPIE_PORT=/dev/ttyUSB0 KELPIE_IMAGE=app.hex python3 -m pytest -s test_production.py
"""

import os
import time

import kelpie

PORT = os.environ.get("KELPIE_PORT", "/dev/ttyUSB0")
IMAGE = os.environ.get("KELPIE_IMAGE", "app.hex")
PART = "RZ-310"
SERIAL_AT = 0x6FFC  # the last word below the data area, where the firmware reads its number


def next_serial_number() -> int:
    """The line's own numbering goes here (a database, a label printer's counter)."""
    return int(time.time())


def test_program_and_check_the_board():
    serial = next_serial_number()
    image = kelpie.Image.from_file(IMAGE).merge(kelpie.Image.from_bytes(serial.to_bytes(4, "little"), at=SERIAL_AT))
    with kelpie.Port(PORT) as port:
        result = kelpie.update(port, PART, image, on_step=lambda step: print("  " + step))
        assert result.identity.part == PART, f"a {result.identity.part} is in the socket"
        assert result.identity.locked is False
    print(f"serial number {serial} programmed into the {PART} on {PORT}")
