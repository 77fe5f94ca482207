"""What a test sequencer leans on: a bound on the wait for a board, progress
that ends at 100, type hints, plain texts, and Python's logging."""

import errno
import logging
import os
import subprocess
import sys
from pathlib import Path

import pytest

import kelpie

IMAGE = bytes((k * 3 + 7) & 0xFF for k in range(5000))


@pytest.mark.parametrize("call", [
    lambda port: kelpie.update(port, "RZ-310", IMAGE, wait=1),
    lambda port: kelpie.identify(port, "RZ-310", wait=1),
    lambda port: kelpie.dump(port, "RZ-310", wait=0.5),
], ids=["update", "identify", "dump"])
def test_a_board_that_never_answers_ends_with_not_find_device(target, call):
    board = target("--silent")
    with pytest.raises(kelpie.KelpieError) as gave_up:
        call(board.port)
    assert (gave_up.value.code, gave_up.value.text) == (104, "Not find device")
    assert "no board answered within" in str(gave_up.value)
    assert not isinstance(gave_up.value, kelpie.Stopped)


@pytest.mark.parametrize("wait", [0, -1, True, "5", 86401])
def test_a_wait_that_is_no_number_of_seconds_is_refused(wait):
    with pytest.raises(ValueError, match="wait"):
        kelpie.update("/dev/kelpie-no-such-port", "RZ-310", IMAGE, wait=wait)


def test_a_wait_does_not_cut_a_board_that_answers(target):
    board = target()
    assert kelpie.update(board.port, "RZ-310", IMAGE, wait=5).identity.part == "RZ-310"


@pytest.mark.parametrize("baud", [115200, 9600])
def test_progress_ends_at_100_on_a_pass(target, baud):
    board = target("--paced") if baud == 9600 else target()
    seen = []
    kelpie.update(board.port, "RZ-310", IMAGE, baud=baud, on_progress=seen.append)
    assert seen and seen[-1] == 100 and seen == sorted(seen) and len(set(seen)) == len(seen)


def test_the_package_carries_its_type_hints():
    assert (Path(kelpie.__file__).parent / "py.typed").is_file()


def test_parts_without_options_say_so():
    assert kelpie.part("RZ-310").options == ()
    assert "NA" not in [o.name for o in kelpie.part("RZ-510").options]
    out = subprocess.run([sys.executable, "-m", "kelpie"], capture_output=True, text=True, env=os.environ).stdout
    rows = {line.split()[0]: line for line in out.splitlines()[1:]}
    assert rows["RZ-310"].endswith("no options")
    assert "options: RD_PROT (LOCK), WDG_SW" in rows["RZ-510"] and "NA" not in rows["RZ-510"]


def test_port_errors_read_plainly_with_the_systems_errno(target, tmp_path):
    board = target()
    with kelpie.Port(board.port):
        with pytest.raises(kelpie.PortError) as busy:
            kelpie.Port(board.port).handle()
    plain = tmp_path / "not-a-port"
    plain.write_bytes(b"")
    with pytest.raises(kelpie.PortError) as not_tty:
        kelpie.Port(str(plain)).handle()
    with pytest.raises(kelpie.PortError) as missing:
        kelpie.Port(str(tmp_path / "gone")).handle()
    for error, code, text in [(busy.value, errno.EBUSY, f"{board.port}: in use by another program"),
                              (not_tty.value, errno.ENOTTY, f"{plain}: not a serial device"),
                              (missing.value, errno.ENOENT, f"{tmp_path / 'gone'}: No such file or directory")]:
        assert (error.errno, str(error)) == (code, text)


def test_jobs_log_through_pythons_logging(target, caplog):
    board = target()
    silent = target("--silent")
    with caplog.at_level(logging.DEBUG, logger="kelpie"):
        kelpie.update(board.port, "RZ-310", IMAGE)
        with pytest.raises(kelpie.KelpieError):
            kelpie.identify(silent.port, "RZ-310", wait=0.5)
    said = [(r.levelno, r.getMessage()) for r in caplog.records if r.name == "kelpie"]
    assert (logging.INFO, f"{board.port}: update of RZ-310 begins") in said
    assert (logging.DEBUG, f"{board.port}: handshake") in said
    assert (logging.DEBUG, f"{board.port}: 100 %") in said
    assert (logging.INFO, f"{board.port}: update Pass") in said
    assert any(level == logging.WARNING and message.startswith(f"{silent.port}: identify Not find device (104")
               for level, message in said)


def test_the_build_tree_needs_only_pythonpath():
    """As the README shows it: the laid-out package finds the build's library."""
    env = {k: v for k, v in os.environ.items() if k != "KELPIE_LIBRARY"}
    run = subprocess.run([sys.executable, "-c", "import kelpie, kelpie._library as c; print(kelpie.version(), c.lib._name)"],
                         capture_output=True, text=True, env=env)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split()[0] == kelpie.version()
    built = Path(os.environ["KELPIE_LIBRARY"]).resolve()
    assert Path(run.stdout.split()[1]).resolve() == built
