"""Images for a job: bytes placed in the code buffer, from binary or Intel HEX
files or from bytes. Bytes nobody placed are 0xFF, as in an erased flash."""

from __future__ import annotations

from pathlib import Path
from typing import Union

Placement = Union[int, str]


class ImageError(ValueError):
    """An image file that cannot be read or is not valid Intel HEX."""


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
    >>> image = Image.from_file("app.bin", at=0x1000)   # binary: at an offset
    >>> image = Image.from_bytes(b"\\x01\\x02").merge(Image.from_file("data.bin", at="data"))
    ``at="data"`` is the part's data area, resolved when the job runs.
    """

    def __init__(self) -> None:
        self._bytes: dict[int, int] = {}
        self._data_area: list[tuple[int, bytes]] = []  # offsets within the part's data area
        self.files: list[str] = []

    @classmethod
    def from_bytes(cls, data: bytes, at: Placement = 0) -> "Image":
        image = cls()
        image._place(bytes(data), at)
        return image

    @classmethod
    def from_file(cls, path: Union[str, Path], at: Placement | None = None) -> "Image":
        """A binary file goes to ``at`` (default 0); an Intel HEX file (``.hex``)
        to its own addresses, or shifted to start at ``at`` when given."""
        path = str(path)
        try:
            raw = Path(path).read_bytes()
        except OSError as e:
            raise ImageError(f"{path}: cannot be opened or read ({e.strerror})") from None
        image = cls()
        if path.lower().endswith(".hex"):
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
        merged.files = self.files + other.files
        return merged

    def buffer(self, data_address: int = 0) -> bytes:
        """The code buffer: from 0 to the last byte placed, 0xFF between."""
        placed = dict(self._bytes)
        for offset, data in self._data_area:
            for k, byte in enumerate(data):
                placed[data_address + offset + k] = byte
        if not placed:
            return b""
        out = bytearray(b"\xff" * (max(placed) + 1))
        for address, byte in placed.items():
            out[address] = byte
        return bytes(out)
