"""Images from files and bytes: only regular files of a bounded size are
read, at once; images are kept as runs of bytes, not an object per byte."""

import os
import threading
import tracemalloc

import pytest

import kelpie


def from_file_within(path, seconds=30):
    """Image.from_file on a thread: what it gave or raised, or 'hung'."""
    out = []

    def read():
        try:
            out.append(kelpie.Image.from_file(path))
        except Exception as e:  # what is asserted on
            out.append(e)

    t = threading.Thread(target=read, daemon=True)
    t.start()
    t.join(seconds)
    return out[0] if out else "hung"


@pytest.mark.parametrize("kind", ["device", "fifo", "link to a device", "folder"])
def test_only_regular_files_are_read(tmp_path, kind):
    path = tmp_path / "app.bin"
    if kind == "device":
        path = "/dev/zero"
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "link to a device":
        path.symlink_to("/dev/zero")
    else:
        path.mkdir()
    got = from_file_within(path)
    assert isinstance(got, kelpie.ImageError), got
    assert "not a regular file" in str(got)


def test_a_file_too_large_is_refused_without_reading_it(tmp_path):
    big = tmp_path / "disk.bin"
    with open(big, "wb") as f:
        f.truncate(64 * 1024 * 1024 + 1)  # sparse: nothing is written
    with pytest.raises(kelpie.ImageError, match="too large"):
        kelpie.Image.from_file(big)


def test_images_are_byte_runs():
    data = bytes(range(256)) * (20 * 4096)  # 20 MiB
    tracemalloc.start()
    try:
        image = kelpie.Image.from_bytes(data, at=0x100)
        merged = image.merge(kelpie.Image.from_bytes(b"\x01\x02", at=0x102))
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert peak < 2 * len(data)  # a copy at most; a dict entry per byte would be ~100 bytes each
    buffer = merged.buffer()
    assert len(buffer) == 0x100 + len(data) and merged.end() == len(buffer)
    assert buffer[:0x100] == b"\xff" * 0x100
    assert buffer[0x100:0x104] == b"\x00\x01\x01\x02" and buffer[0x104:] == data[4:]


def test_hex_records_make_runs_and_an_address_given_twice_is_refused(tmp_path):
    (tmp_path / "two.hex").write_text(":0400100001020304E2\n:02001400AABB85\n:02004000CCDD15\n:00000001FF\n")
    image = kelpie.Image.from_file(tmp_path / "two.hex")
    assert image.buffer()[0x10:0x16] == b"\x01\x02\x03\x04\xaa\xbb" and image.buffer()[0x40:] == b"\xcc\xdd"
    shifted = kelpie.Image.from_file(tmp_path / "two.hex", at=0)
    assert shifted.buffer()[:6] == b"\x01\x02\x03\x04\xaa\xbb" and shifted.end() == 0x32
    (tmp_path / "twice.hex").write_text(":0400100001020304E2\n:02001200AABB87\n:00000001FF\n")
    with pytest.raises(kelpie.ImageError, match="line 2: address 0x12 is given twice"):
        kelpie.Image.from_file(tmp_path / "twice.hex")
