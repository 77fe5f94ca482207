"""import kelpie against virtual targets: the three link kinds, a stop, a
wrong part, a pulled port, four boards from four threads, and what the
package says of itself."""

import os
import shutil
import subprocess
import sys
import threading

import pytest

import kelpie
from conftest import wait_for

IMAGE = bytes((k * 7 + 3) & 0xFF for k in range(3000))


def flash_holds(target, image: bytes) -> bool:
    """The target's flash, as it saved it when the host finished, starts with the image."""
    return wait_for(lambda: target.flash_file.exists() and target.flash_file.read_bytes()[:len(image)] == image)


def test_parts_and_their_options():
    names = [p.name for p in kelpie.parts()]
    assert "RZ-310" in names and "RZ-510" in names
    assert kelpie.part("rz-310").flash_size == 0x7800
    assert kelpie.version().count(".") == 3
    with pytest.raises(KeyError, match="RZ-310"):
        kelpie.part("RZ-999")


@pytest.mark.parametrize("link", ["serial", "VB40", "VB60"])
def test_update_identify_and_dump_on_each_link(target, link, monkeypatch):
    board = target(flash=True)
    port = board.port
    if link != "serial":
        monkeypatch.setenv({"VB40": "HOPWIRE_PORT", "VB60": "SPANLINK_PORT"}[link], board.port)
        port = link
    steps, progress = [], []
    with kelpie.Port(port) as p:
        result = kelpie.update(p, "RZ-310", kelpie.Image.from_bytes(IMAGE), on_step=steps.append,
                               on_progress=progress.append)
        assert result.identity.device_id == 0xC010 and result.identity.part == "RZ-310"
        assert result.blocks_sent == 2 and result.blocks_skipped == 0
        assert steps[0] == "handshake" and "erase" in steps and "block 1" in steps
        assert progress and progress == sorted(progress)
        assert flash_holds(board, IMAGE)
        who = kelpie.identify(p, "RZ-310")
        assert who.customer_id == 5 and who.locked is False and who.clock_hz > 20_000_000
        block = kelpie.dump(p, "RZ-310")
        assert len(block) == 256


def test_images_from_hex_and_binary_files(tmp_path, target):
    (tmp_path / "app.hex").write_text(":0400100001020304E2\n:00000001FF\n")
    (tmp_path / "tail.bin").write_bytes(b"\xaa\xbb")
    image = kelpie.Image.from_file(tmp_path / "app.hex").merge(kelpie.Image.from_file(tmp_path / "tail.bin", at=0x20))
    assert image.buffer()[0x10:0x14] == b"\x01\x02\x03\x04"
    assert image.buffer()[0x20:] == b"\xaa\xbb" and image.buffer()[:0x10] == b"\xff" * 0x10
    (tmp_path / "bad.hex").write_text(":0400100001020304E3\n:00000001FF\n")
    with pytest.raises(kelpie.ImageError, match="line 1: wrong checksum"):
        kelpie.Image.from_file(tmp_path / "bad.hex")
    board = target(flash=True)
    kelpie.update(board.port, "RZ-310", image)
    assert flash_holds(board, image.buffer())


ELF_LINKED = """PHDRS { one PT_LOAD; two PT_LOAD; }
SECTIONS {
  .a 0x08000000 : { KEEP(*(.a)) } :one
  .b 0x08000200 : { KEEP(*(.b)) } :two
  /DISCARD/ : { *(*) }
}
"""
ELF_ARRAYS = """__attribute__((section(".a"), used)) const unsigned char a[4] = {1, 2, 3, 4};
__attribute__((section(".b"), used)) const unsigned char b[2] = {0xB0, 0xB1};
"""


@pytest.mark.skipif(not shutil.which("arm-none-eabi-gcc"), reason="arm-none-eabi-gcc not installed")
def test_an_elf_file_from_the_toolchain_goes_where_its_segments_say(tmp_path, target):
    (tmp_path / "app.ld").write_text(ELF_LINKED)
    (tmp_path / "app.c").write_text(ELF_ARRAYS)
    subprocess.run(["arm-none-eabi-gcc", "-mcpu=cortex-m0", "-mthumb", "-nostdlib", "-nostartfiles",
                    "-T", str(tmp_path / "app.ld"), "-o", str(tmp_path / "app.out"), str(tmp_path / "app.c")],
                   check=True, capture_output=True)
    image = kelpie.Image.from_file(tmp_path / "app.out")
    expected = b"\x01\x02\x03\x04" + b"\xff" * 0x1FC + b"\xb0\xb1"
    assert image.buffer(flash_base=0x08000000) == expected
    with pytest.raises(kelpie.ImageError, match="outside the part's flash"):
        image.buffer(flash_base=0, flash_size=0x7800)  # a boot-ROM part counts its flash from 0
    board = target("--part", "RZ-510", flash=True)
    kelpie.update(board.port, "RZ-510", image, lock=False)
    assert flash_holds(board, expected)


def test_a_stop_from_another_thread(target):
    board = target("--silent")  # hears but never answers: the job waits for its board
    stop = kelpie.Stop()
    threading.Timer(0.3, stop.set).start()
    with pytest.raises(kelpie.Stopped) as stopped:
        kelpie.update(board.port, "RZ-310", IMAGE, stop=stop)
    assert stopped.value.code == 103 and stopped.value.name == "ResultStopped"


def test_results_carry_their_code_and_both_texts(target):
    board = target("--device-id", "0x1234")  # another chip than the part asked for
    with pytest.raises(kelpie.KelpieError) as wrong:
        kelpie.update(board.port, "RZ-310", IMAGE)
    assert (wrong.value.code, wrong.value.name) == (106, "ResultDeviceId")
    assert wrong.value.text and wrong.value.text_zh and wrong.value.text != wrong.value.text_zh
    assert board.port in str(wrong.value)
    with pytest.raises(kelpie.KelpieError) as missing:
        kelpie.update("/dev/kelpie-no-such-port", "RZ-310", IMAGE)
    assert missing.value.code == 102 and missing.value.text == "Opten COM error"


def test_a_pulled_port_ends_the_job(target):
    board = target("--paced")  # slow enough to pull the cable while the blocks go
    seen = threading.Event()
    threading.Thread(target=lambda: seen.wait(30) and board.pull(), daemon=True).start()
    with pytest.raises(kelpie.KelpieError) as pulled:
        kelpie.update(board.port, "RZ-310", IMAGE, baud=9600, on_step=lambda s: s == "erase" and seen.set())
    assert pulled.value.link_lost
    assert "went away" in str(pulled.value)


def test_four_boards_from_four_threads(target):
    boards = [target(flash=True) for _ in range(4)]
    images = [bytes([k]) * 2000 + IMAGE for k in range(4)]
    results = kelpie.update_many([(b.port, image) for b, image in zip(boards, images)], "RZ-310")
    assert all(isinstance(r, kelpie.UpdateResult) for r in results), results
    for board, image in zip(boards, images):
        assert flash_holds(board, image)


def test_the_package_reads_well_and_runs_as_a_module():
    assert "Programs the image" in kelpie.update.__doc__
    out = subprocess.run([sys.executable, "-m", "kelpie"], capture_output=True, text=True, env=os.environ)
    assert out.returncode == 0 and "RZ-310" in out.stdout
    usage = subprocess.run([sys.executable, "-m", "kelpie", "update"], capture_output=True, text=True,
                           env=os.environ)
    assert usage.returncode == 2 and "use kelpie" in usage.stderr


def test_the_readmes_production_test_runs_against_a_virtual_target(target, tmp_path):
    board = target(flash=True)
    (tmp_path / "app.hex").write_text(":0400000001020304F2\n:00000001FF\n")
    example = os.path.join(os.path.dirname(__file__), "..", "..", "python", "examples", "test_production.py")
    run = subprocess.run([sys.executable, "-m", "pytest", "-s", "-q", "-p", "no:cacheprovider", example],
                         capture_output=True, text=True, cwd=tmp_path,
                         env={**os.environ, "KELPIE_PORT": board.port, "KELPIE_IMAGE": str(tmp_path / "app.hex")})
    assert run.returncode == 0, run.stdout + run.stderr
    assert "serial number " in run.stdout and "  block 1" in run.stdout
    serial = int(run.stdout.split("serial number ")[1].split()[0])
    assert wait_for(lambda: board.flash_file.exists() and
                    board.flash_file.read_bytes()[0x6FFC:0x7000] == serial.to_bytes(4, "little"))
