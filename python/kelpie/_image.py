"""Images for a job: bytes placed in the code buffer, from binary, Intel HEX or
ELF files or from bytes. Bytes nobody placed are 0xFF, as in an erased flash.

An image is a list of runs (an address and its bytes), later runs laid over
earlier ones: a 20 MB image costs 20 MB, not an object per byte."""

from __future__ import annotations

import os
import stat
import struct
from pathlib import Path
from typing import Union

Placement = Union[int, str]

# No part's flash comes near this, even written out as Intel HEX text; a
# larger file is a mistake (a disk image, a device), not firmware.
MAX_FILE_BYTES = 64 * 1024 * 1024
# Where a code buffer may end: the flash of the largest part is far below.
MAX_ADDRESS = 1 << 32

Run = tuple[int, bytes]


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


def _read_file(path: str) -> bytes:
    """The bytes of a regular file of at most MAX_FILE_BYTES. A pipe or a
    device is refused before it is opened: opening a pipe waits for a writer,
    and neither has a length to trust."""
    try:
        if not stat.S_ISREG(os.stat(path).st_mode):
            raise ImageError(f"{path}: not a regular file (a pipe, a device or a folder)")
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_BINARY", 0))
    except OSError as e:
        raise ImageError(f"{path}: cannot be opened or read ({e.strerror})") from None
    try:
        # What was opened is asked again: the name may have changed in between.
        opened = os.fstat(fd)
        if not stat.S_ISREG(opened.st_mode):
            raise ImageError(f"{path}: not a regular file (a pipe, a device or a folder)")
        if opened.st_size > MAX_FILE_BYTES:
            raise ImageError(f"{path}: {opened.st_size} bytes is too large for an image "
                             f"(at most {MAX_FILE_BYTES // (1024 * 1024)} MiB)")
        chunks, total = [], 0
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                break
            total += len(chunk)
            if total > MAX_FILE_BYTES:  # it grew while it was read
                raise ImageError(f"{path}: too large for an image (at most {MAX_FILE_BYTES // (1024 * 1024)} MiB)")
            chunks.append(chunk)
        return b"".join(chunks)
    except OSError as e:
        raise ImageError(f"{path}: cannot be opened or read ({e.strerror})") from None
    finally:
        os.close(fd)


def _hex_runs(text: str, path: str) -> list[Run]:
    """The runs of an Intel HEX file: data (00), end (01), extended segment (02)
    and linear (04) addresses; every checksum checked; an address given twice
    refused."""
    runs: list[tuple[int, bytearray]] = []
    spans: list[tuple[int, int, int]] = []  # start, end, line: to find an address given twice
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
            if not data:
                continue
            address = base + (record[1] << 8 | record[2])
            spans.append((address, address + len(data), number))
            if runs and runs[-1][0] + len(runs[-1][1]) == address:
                runs[-1][1].extend(data)
            else:
                runs.append((address, bytearray(data)))
        elif kind == 0x01:
            spans.sort()
            for (_, end, first), (start, _, second) in zip(spans, spans[1:]):
                if start < end:
                    raise ImageError(f"{path}, line {max(first, second)}: address 0x{start:X} is given twice "
                                     f"(line {min(first, second)} gives it too)")
            return [(address, bytes(data)) for address, data in runs]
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
    >>> image = Image.from_file("app.bin", at=0x1000)   # binary: at an offset
    >>> image = Image.from_file("app.elf")              # ELF: where its segments say
    >>> image = Image.from_bytes(b"\\x01\\x02").merge(Image.from_file("data.bin", at="data"))
    ``at="data"`` is the part's data area, resolved when the job runs.
    """

    def __init__(self) -> None:
        self._runs: list[Run] = []
        self._data_area: list[Run] = []  # offsets within the part's data area
        # ELF segments at their load addresses, counted from the part's flash when the job runs.
        self._linked: list[Run] = []
        self.files: list[str] = []

    @classmethod
    def from_bytes(cls, data: Union[bytes, bytearray, memoryview], at: Placement = 0) -> "Image":
        if not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"Image.from_bytes takes bytes, not {type(data).__name__}")
        image = cls()
        image._place(bytes(data), at)
        return image

    @classmethod
    def from_file(cls, path: Union[str, Path], at: Placement | None = None) -> "Image":
        """A binary file goes to ``at`` (default 0); an Intel HEX file (``.hex``)
        to its own addresses, or shifted to start at ``at`` when given; an ELF
        file (known by its content, whatever its name) to its segments' load
        addresses within the part's flash. Only regular files of at most 64 MiB
        are read."""
        path = str(path)
        raw = _read_file(path)
        image = cls()
        if raw[:4] == b"\x7fELF":
            if at is not None:
                raise ImageError(f"{path}: an ELF file goes where its segments say")
            image._linked = _elf_segments(raw, path)
        elif path.lower().endswith(".hex"):
            runs = _hex_runs(raw.decode("ascii", errors="replace"), path)
            if runs and at is not None:
                if isinstance(at, str) or at < 0:
                    raise ImageError(f"{path}: a HEX file is placed by an offset or by its own addresses")
                shift = at - min(start for start, _ in runs)
                runs = [(start + shift, data) for start, data in runs]
            image._runs = runs
        else:
            image._place(raw, 0 if at is None else at)
        image.files.append(path if at is None else f"{path}@{at if isinstance(at, str) else hex(at)}")
        return image

    def _place(self, data: bytes, at: Placement) -> None:
        if at == "data":
            self._data_area.append((0, data))
            return
        if isinstance(at, str) or isinstance(at, bool) or not isinstance(at, int) or at < 0:
            raise ImageError(f"placement {at!r}: an offset (0 or more) or 'data'")
        if data:
            self._runs.append((at, data))

    def merge(self, other: "Image") -> "Image":
        """This image with the other's bytes laid over it."""
        merged = Image()
        merged._runs = self._runs + other._runs
        merged._data_area = self._data_area + other._data_area
        merged._linked = self._linked + other._linked
        merged.files = self.files + other.files
        return merged

    def _all_runs(self, data_address: int, flash_base: int = 0, flash_size: int | None = None) -> list[Run]:
        linked = []
        end = flash_base + (flash_size if flash_size is not None else MAX_ADDRESS)
        for address, data in self._linked:
            if address < flash_base or address + len(data) > end:
                raise ImageError(f"the segment at 0x{address:08X} lies outside the part's flash")
            linked.append((address - flash_base, data))
        return self._runs + linked + [(data_address + offset, data) for offset, data in self._data_area if data]

    def end(self, data_address: int = 0, flash_base: int = 0, flash_size: int | None = None) -> int:
        """Where the code buffer ends: one past the last byte placed (0 when empty)."""
        return max((start + len(data) for start, data in self._all_runs(data_address, flash_base, flash_size)),
                   default=0)

    def buffer(self, data_address: int = 0, flash_base: int = 0, flash_size: int | None = None) -> bytes:
        """The code buffer: from 0 to the last byte placed, 0xFF between. ELF
        segments count from ``flash_base`` and must lie within the flash."""
        runs = self._all_runs(data_address, flash_base, flash_size)
        end = max((start + len(data) for start, data in runs), default=0)
        if end > MAX_ADDRESS:
            raise ImageError(f"the image ends at 0x{end:X}, past any flash")
        out = bytearray(b"\xff") * end
        for start, data in runs:
            out[start:start + len(data)] = data
        return bytes(out)
