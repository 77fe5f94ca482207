"""Images for a job: bytes placed in the code buffer, from binary, Intel HEX or
ELF files or from bytes. Bytes nobody placed are 0xFF, as in an erased flash."""

from __future__ import annotations

import struct

from pathlib import Path
from typing import Union

Placement = Union[int, str]


class ImageError(ValueError):
    """An image file that cannot be read or is not valid Intel HEX or ELF."""


def _elf_segments(raw: bytes, path: str) -> list[tuple[int, bytes]]:
    """The loadable segments of a 32-bit little-endian Arm executable: each
    segment's file bytes at its load (physical) address. A segment that only
    reserves memory (.bss) carries nothing to program and is left out."""
    if len(raw) < 6:
        raise ImageError(f"{path}: not an ELF file")
    if raw[4] != 1:
        raise ImageError(f"{path}: not a 32-bit ELF file")
    if raw[5] != 1:
        raise ImageError(f"{path}: not little-endian")
    if len(raw) < 52:
        raise ImageError(f"{path}: cut short")
    kind, machine = struct.unpack_from("<HH", raw, 16)
    if kind != 2:
        raise ImageError(f"{path}: not an executable")
    if machine != 40:
        raise ImageError(f"{path}: not built for an Arm core")
    table, = struct.unpack_from("<I", raw, 28)
    entry_size, entries = struct.unpack_from("<HH", raw, 42)
    if entries and (entry_size < 32 or table + entries * entry_size > len(raw)):
        raise ImageError(f"{path}: cut short")
    segments = []
    for index in range(entries):
        at = table + index * entry_size
        kind, offset, _, address, size = struct.unpack_from("<IIIII", raw, at)
        if kind != 1 or size == 0:
            continue
        if offset + size > len(raw):
            raise ImageError(f"{path}: segment {index} at 0x{address:08X}: cut short")
        segments.append((index, address, raw[offset:offset + size]))
    if not segments:
        raise ImageError(f"{path}: no segment to program")
    ordered = sorted(segments, key=lambda s: s[1])
    for before, after in zip(ordered, ordered[1:]):
        if after[1] < before[1] + len(before[2]):
            raise ImageError(f"{path}: segment {after[0]} at 0x{after[1]:08X}: overlaps segment {before[0]}")
    return [(address, data) for _, address, data in segments]


def _hex_records(text: str, path: str) -> dict[int, int]:
    """The bytes of an Intel HEX file by address: data (00), end (01),
    extended segment (02) and linear (04) addresses; every checksum checked."""
    placed: dict[int, int] = {}
    base = 0
    for number, line in enumerate(text.splitlines(), start=1):
        line = line.strip()
        if not line:
            continue
        where = f"{path}, line {number}"
        if not line.startswith(":") or len(line) < 11 or len(line) % 2 == 0:
            raise ImageError(f"{where}: not an Intel HEX record")
        try:
            record = bytes.fromhex(line[1:])
        except ValueError:
            raise ImageError(f"{where}: not hexadecimal") from None
        count, kind = record[0], record[3]
        if len(record) != count + 5:
            raise ImageError(f"{where}: the length says {count} bytes")
        if sum(record) & 0xFF:
            raise ImageError(f"{where}: wrong checksum")
        data = record[4:4 + count]
        if kind == 0x00:
            address = base + (record[1] << 8 | record[2])
            for k, byte in enumerate(data):
                if address + k in placed:
                    raise ImageError(f"{where}: address 0x{address + k:X} is given twice")
                placed[address + k] = byte
        elif kind == 0x01:
            return placed
        elif kind == 0x02 and count == 2:
            base = (data[0] << 8 | data[1]) << 4
        elif kind == 0x04 and count == 2:
            base = (data[0] << 8 | data[1]) << 16
        elif kind not in (0x03, 0x05):
            raise ImageError(f"{where}: record type {kind:02X} is not known")
    raise ImageError(f"{path}: no end record")


class Image:
    """The code buffer of a job.

    >>> image = Image.from_file("app.hex")              # HEX: where its records say
    >>> image = Image.from_file("app.elf")              # ELF: where its segments say
    >>> image = Image.from_file("app.bin", at=0x1000)   # binary: at an offset
    >>> image = Image.from_bytes(b"\\x01\\x02").merge(Image.from_file("data.bin", at="data"))
    ``at="data"`` is the part's data area, resolved when the job runs.
    """

    def __init__(self) -> None:
        self._bytes: dict[int, int] = {}
        self._data_area: list[tuple[int, bytes]] = []  # offsets within the part's data area
        # ELF segments at their load addresses, counted from the part's flash when the job runs.
        self._linked: list[tuple[int, bytes]] = []
        self.files: list[str] = []

    @classmethod
    def from_bytes(cls, data: bytes, at: Placement = 0) -> "Image":
        image = cls()
        image._place(bytes(data), at)
        return image

    @classmethod
    def from_file(cls, path: Union[str, Path], at: Placement | None = None) -> "Image":
        """A binary file goes to ``at`` (default 0); an Intel HEX file (``.hex``)
        to its own addresses, or shifted to start at ``at`` when given; an ELF
        file (known by its content, whatever its name) to its segments' load
        addresses within the part's flash."""
        path = str(path)
        try:
            raw = Path(path).read_bytes()
        except OSError as e:
            raise ImageError(f"{path}: cannot be opened or read ({e.strerror})") from None
        image = cls()
        if raw[:4] == b"\x7fELF":
            if at is not None:
                raise ImageError(f"{path}: an ELF file goes where its segments say")
            image._linked = _elf_segments(raw, path)
        elif path.lower().endswith(".hex"):
            placed = _hex_records(raw.decode("ascii", errors="replace"), path)
            if placed and at is not None:
                if isinstance(at, str):
                    raise ImageError(f"{path}: a HEX file is placed by an offset or by its own addresses")
                shift = at - min(placed)
                placed = {address + shift: byte for address, byte in placed.items()}
            image._bytes = placed
        else:
            image._place(raw, 0 if at is None else at)
        image.files.append(path if at is None else f"{path}@{at if isinstance(at, str) else hex(at)}")
        return image

    def _place(self, data: bytes, at: Placement) -> None:
        if at == "data":
            self._data_area.append((0, data))
            return
        if isinstance(at, str) or at < 0:
            raise ImageError(f"placement {at!r}: an offset (0 or more) or 'data'")
        for k, byte in enumerate(data):
            self._bytes[at + k] = byte

    def merge(self, other: "Image") -> "Image":
        """This image with the other's bytes laid over it."""
        merged = Image()
        merged._bytes = {**self._bytes, **other._bytes}
        merged._data_area = self._data_area + other._data_area
        merged._linked = self._linked + other._linked
        merged.files = self.files + other.files
        return merged

    def buffer(self, data_address: int = 0, flash_base: int = 0, flash_size: int | None = None) -> bytes:
        """The code buffer: from 0 to the last byte placed, 0xFF between. ELF
        segments count from ``flash_base`` and must lie within the flash."""
        placed = dict(self._bytes)
        for address, data in self._linked:
            end = flash_base + (flash_size if flash_size is not None else 1 << 32)
            if address < flash_base or address + len(data) > end:
                raise ImageError(f"the segment at 0x{address:08X} lies outside the part's flash")
            for k, byte in enumerate(data):
                placed[address - flash_base + k] = byte
        for offset, data in self._data_area:
            for k, byte in enumerate(data):
                placed[data_address + offset + k] = byte
        if not placed:
            return b""
        out = bytearray(b"\xff" * (max(placed) + 1))
        for address, byte in placed.items():
            out[address] = byte
        return bytes(out)
