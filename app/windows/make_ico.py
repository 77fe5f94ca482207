#!/usr/bin/env python3
"""Writes a Windows icon file holding the given PNG pictures as they are
(an .ico may carry PNG entries): make_ico.py out.ico a.png b.png ..."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main(out, pictures):
    entries = []
    for path in pictures:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise SystemExit(f"{path}: larger than an icon can be")
        entries.append((width, height, data))
    offset = 6 + 16 * len(entries)
    head = struct.pack("<HHH", 0, 1, len(entries))
    for width, height, data in entries:
        # 256 is written as 0; 32 bits per pixel.
        head += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(head)
        for _, _, data in entries:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
