"""Virtual targets for the package's tests: kelpie-sim processes of this
build, each on a pseudo-terminal, started and ended by the tests."""

import os
import signal
import subprocess
import time

import pytest

SIM = os.environ["KELPIE_SIM"]


class Target:
    """A kelpie-sim process; .port is its pseudo-terminal."""

    def __init__(self, runtime: str, *args: str) -> None:
        # Its announcement goes to the test's own folder.
        self.process = subprocess.Popen([SIM, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        env={**os.environ, "XDG_RUNTIME_DIR": runtime})
        self.port = self.process.stdout.readline().strip()
        assert self.port, "kelpie-sim printed no port"

    def pull(self) -> None:
        """The cable pulled: the target's side of the line goes away at once."""
        self.process.kill()
        self.process.wait()

    def end(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.pull()


@pytest.fixture
def target(tmp_path):
    started = []

    def start(*args: str, flash: bool = False) -> Target:
        extra = list(args)
        if flash:
            extra += ["--save-flash", str(tmp_path / f"flash{len(started)}.bin")]
        t = Target(str(tmp_path), *extra)
        t.flash_file = tmp_path / f"flash{len(started)}.bin" if flash else None
        started.append(t)
        return t

    yield start
    for t in started:
        t.end()


def wait_for(done, seconds: float = 30) -> bool:
    """Bounded: polls until done() or the time is up."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(0.02)
    return done()
