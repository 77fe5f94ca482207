"""A job ends with the Python call that made it: Ctrl-C and a callback's
exception stop the library's call, wait for it, close the port and are raised
then; arguments that cannot be right are refused before a port is opened; a
port nobody closed is closed when collected."""

import gc
import os
import signal
import subprocess
import sys
import threading
import warnings

import pytest

import kelpie

# Fifteen blocks: at 9600 baud the job would go on for half a minute after a stop it ignored.
IMAGE = bytes((k * 13 + 1) & 0xFF for k in range(30000))


def library_threads() -> list[threading.Thread]:
    """The threads of library calls still alive after a bounded join: a call
    that had ignored its stop would still be waiting or programming."""
    running = [t for t in threading.enumerate() if t.name.startswith("kelpie ")]
    for t in running:
        t.join(10)
    return [t for t in running if t.is_alive()]


# A script that runs one update and says what it saw: its steps as they come,
# then after Ctrl-C whether the library's thread and the port are gone.
CTRL_C_SCRIPT = r"""
import sys, threading
import kelpie
port = kelpie.Port(sys.argv[1])
image = bytes((k * 13 + 1) & 0xFF for k in range(30000))
try:
    kelpie.update(port, "RZ-310", image, baud=int(sys.argv[2]), on_step=lambda s: print("step", s, flush=True))
    print("passed", flush=True)
except KeyboardInterrupt:
    running = [t for t in threading.enumerate() if t.name.startswith("kelpie ")]
    for t in running:
        t.join(10)
    alive = [t for t in running if t.is_alive()]
    print("interrupted; library threads", len(alive), "; port open", port._handle is not None, flush=True)
    sys.exit(7)
"""


@pytest.mark.parametrize("moment, sim_args, baud, signal_after", [
    ("waiting for a board that never answers", ["--silent"], 115200, "step handshake"),
    ("while the blocks go", ["--paced"], 9600, "step block 1"),
])
def test_ctrl_c_stops_the_job_before_python_ends(target, moment, sim_args, baud, signal_after):
    board = target(*sim_args)
    script = subprocess.Popen([sys.executable, "-c", CTRL_C_SCRIPT, board.port, str(baud)], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=os.environ)
    lines = []
    try:
        for line in script.stdout:
            lines.append(line.strip())
            if line.strip() == signal_after:
                script.send_signal(signal.SIGINT)
                break
        rest, errors = script.communicate(timeout=120)
    finally:
        if script.poll() is None:
            script.kill()
    lines += rest.split("\n")
    assert signal_after in lines, (moment, lines, errors)
    assert script.returncode == 7, (moment, lines, errors)
    assert "interrupted; library threads 0 ; port open False" in lines, (moment, lines)


def assert_free(name: str) -> None:
    """Nothing holds the port: it opens exclusively at once."""
    port = kelpie.Port(name)
    port.handle()
    port.close()


class Refused(Exception):
    pass


def raise_at(when):
    def told(value):
        if when(value):
            raise Refused(f"the callback refused {value!r}")
    return told


def mid_programming(value) -> bool:
    """The first progress past 0, or the first block: the job is programming."""
    return value == "block 1" or (isinstance(value, int) and 0 < value < 100)


@pytest.mark.parametrize("callback", ["on_progress", "on_step"])
@pytest.mark.parametrize("own_port", [True, False])
def test_a_callbacks_exception_stops_the_job_and_is_raised_after_it(target, callback, own_port):
    board = target("--paced")
    fault = raise_at(mid_programming)
    port = board.port if own_port else kelpie.Port(board.port)
    with pytest.raises(Refused):
        kelpie.update(port, "RZ-310", IMAGE, baud=9600, **{callback: fault})
    assert library_threads() == []
    if not own_port:
        assert port._handle is None  # closed after the call ended, not under it
    assert_free(board.port)


def test_update_many_stops_every_board_when_one_callback_fails(target):
    boards = [target("--paced") for _ in range(3)]
    with pytest.raises(Refused):
        kelpie.update_many([(b.port, IMAGE) for b in boards], "RZ-310", baud=9600,
                           on_step=raise_at(mid_programming))
    assert library_threads() == []
    for b in boards:
        assert_free(b.port)


NO_SUCH_PORT = "/dev/kelpie-no-such-port"  # a call that got as far as the port would answer 102


@pytest.mark.parametrize("call, error, words", [
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", 5), TypeError, "kelpie.Image or bytes"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", "app.hex"), TypeError, "kelpie.Image or bytes"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, baud=2**40), ValueError, "baud"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, baud=-1), ValueError, "baud"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, baud=9600.0), TypeError, "baud"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, baud=True), TypeError, "baud"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, check_rate=0), ValueError, "check_rate"),
    (lambda: kelpie.identify(NO_SUCH_PORT, "RZ-310", check_rate=2**33), ValueError, "check_rate"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", IMAGE, on_progress=5), TypeError, "on_progress"),
    (lambda: kelpie.dump(NO_SUCH_PORT, "RZ-310", on_step="print"), TypeError, "on_step"),
    (lambda: kelpie.update(NO_SUCH_PORT, "RZ-310", kelpie.Image.from_bytes(b"\1", at=0x7800)), ValueError,
     "past RZ-310's flash"),
    (lambda: kelpie.update_many([(NO_SUCH_PORT, 5)], "RZ-310"), TypeError, "kelpie.Image or bytes"),
])
def test_arguments_that_cannot_be_right_are_refused_before_the_port(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_a_port_never_closed_is_closed_when_collected(target):
    board = target()
    port = kelpie.Port(board.port)
    port.handle()
    with pytest.raises(kelpie.PortError):
        kelpie.Port(board.port).handle()  # held exclusively
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        del port
        gc.collect()
    assert any(issubclass(w.category, ResourceWarning) and board.port in str(w.message) for w in seen)
    again = kelpie.Port(board.port)
    again.handle()  # free again
    again.close()
