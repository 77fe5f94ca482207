"""The parts, and the jobs on a board: identify, update, dump."""

from __future__ import annotations

import ctypes
import logging
import threading
import time
from dataclasses import dataclass, field
from typing import Callable, Iterable, Optional, Union

from . import _library as c
from ._image import Image
from ._port import Port
from ._texts import RESULTS, STEPS

PortLike = Union[Port, str]
ProgressCallback = Callable[[int], None]
StepCallback = Callable[[str], None]


@dataclass(frozen=True)
class Option:
    """One of a part's option words: its slot (0-7), name, help and default."""
    slot: int
    name: str
    help: str
    default: bool


@dataclass(frozen=True)
class Part:
    """A part of the catalogue."""
    index: int
    name: str
    series_mask: int
    update_path: int  # 1: through its boot ROM; 2: through its RAM loader
    flash_size: int
    data_address: int
    options: tuple[Option, ...] = field(default_factory=tuple)


@dataclass(frozen=True)
class Identity:
    """Who answered a job."""
    device_id: int
    boot_version: int
    customer_id: Optional[int]  # None when the boot ROM does not report one
    locked: Optional[bool]      # None when the boot ROM does not report it
    clock_hz: int
    max_baud: int
    part: Optional[str]         # the catalogue's part with this device id
    through_loader: bool        # a part programmed through its RAM loader answered its ping


@dataclass(frozen=True)
class UpdateResult:
    """What a passing update did."""
    identity: Optional[Identity]
    blocks_sent: int
    blocks_skipped: int


class KelpieError(Exception):
    """A job that did not pass: the library's result code, its name, and its
    text as the program shows it, in English and in Chinese."""

    def __init__(self, code: int, dump: bool = False, port: str = "", link_lost: bool = False, why: str = "") -> None:
        name, update_texts, dump_texts = RESULTS.get(code, (f"Result{code}", (f"Unknown result {code}",) * 2,
                                                            (f"Unknown result {code}",) * 2))
        self.code = code
        self.name = name
        self.text, self.text_zh = dump_texts if dump else update_texts
        self.port = port
        self.link_lost = link_lost
        gone = " (the port went away)" if link_lost else ""
        self.detail = f"{self.text} ({self.code} {self.name}){gone}{why}"  # what it says without the port
        super().__init__(f"{port + ': ' if port else ''}{self.detail}")


class Stopped(KelpieError):
    """The job was stopped (:meth:`Stop.set`) before it ended."""


class Stop:
    """Stops the jobs it is given to, from any thread::

        stop = kelpie.Stop()
        threading.Timer(5, stop.set).start()
        kelpie.update(port, "RZ-310", image, stop=stop)   # raises kelpie.Stopped
    """

    def __init__(self) -> None:
        self._cells: list[ctypes.c_int32] = []
        self._lock = threading.Lock()
        self._set = False

    def set(self) -> None:
        with self._lock:
            self._set = True
            for cell in self._cells:
                cell.value = 1

    def is_set(self) -> bool:
        return self._set

    def _attach(self, cell: ctypes.c_int32) -> None:
        with self._lock:
            self._cells.append(cell)
            if self._set:
                cell.value = 1

    def _detach(self, cell: ctypes.c_int32) -> None:
        with self._lock:
            self._cells.remove(cell)


# The catalogue's name for a slot the part does not have.
NO_OPTION = "NA"

log = logging.getLogger("kelpie")


def version() -> str:
    """The library's version, as "1.3.0.1"."""
    raw = ctypes.c_uint32()
    c.lib.GetDLLInfo(ctypes.byref(raw))
    v = raw.value
    return f"{v >> 24 & 0xFF}.{v >> 16 & 0xFF}.{v >> 8 & 0xFF}.{v & 0xFF}"


def parts() -> list[Part]:
    """The catalogue's parts, with their option words."""
    table = ctypes.POINTER(c.PartInfo)()
    count = c.lib.GetBodyInfo(ctypes.byref(table))
    found = []
    for index in range(count):
        row = table[index]
        options = tuple(Option(slot, c.utf16_at(o.optionName), c.utf16_at(o.optionHelp), bool(o.optionDefault))
                        for slot, o in enumerate(row.option)
                        if o.optionName and c.utf16_at(o.optionName) not in ("", NO_OPTION))
        found.append(Part(index, c.utf16_at(row.name), row.seriesMask, row.updatePath, row.flashSize,
                          row.iapAddress, options))
    return found


def part(name: Union[str, Part]) -> Part:
    """The part of that name (any case); KeyError with the names when there is none."""
    if isinstance(name, Part):
        return name
    for p in parts():
        if p.name.lower() == name.lower():
            return p
    raise KeyError(f"no part {name!r}; the parts are {', '.join(p.name for p in parts())}")


# How long a stopped library call may take to end: the boot-ROM path ends at
# its next wait, at worst after the block it is sending at the slowest rate.
STOP_BOUND_S = 60.0
# How often the Python side looks at the running call (progress, wait, faults).
POLL_S = 0.05

# Jobs whose library call did not end within STOP_BOUND_S after its stop:
# their request, buffer, cells and handlers stay alive as long as the call may
# use them, and their port stays open under it.
_outliving: list["_Job"] = []


def _callable_or_none(name: str, value: object) -> None:
    if value is not None and not callable(value):
        raise TypeError(f"{name} must be callable (or None), not {type(value).__name__}")


def _rate(name: str, value: object, lowest: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not lowest <= value <= 0x7FFFFFFF:
        raise ValueError(f"{name} {value}: a rate from {lowest} to {0x7FFFFFFF}")
    return value


class _Job:
    """One call of the library with its request, cells and handlers. The call
    runs on a thread of its own while the caller's thread watches it, so that
    Ctrl-C and a callback's exception reach it: either stops the call, waits
    for it to end and closes the port before it is raised. No call outlives
    the Python call that made it."""

    def __init__(self, kind: str, port: PortLike, the_part: Part, check_rate: int, stops: list[Stop],
                 on_step: Optional[StepCallback], lock: bool = False, wait: Optional[float] = None) -> None:
        _callable_or_none("on_step", on_step)
        if wait is not None and (isinstance(wait, bool) or not isinstance(wait, (int, float)) or not 0 < wait <= 86400):
            raise ValueError(f"wait {wait!r}: seconds, more than 0 and at most 86400 (or None: until stopped)")
        self.kind = kind
        self.wait = wait
        self.timed_out = False   # nobody answered within wait: "Not find device"
        self.fell_silent = False  # the board answered, then said nothing for wait
        if not isinstance(port, (Port, str)):
            raise TypeError(f"port must be a kelpie.Port or its name, not {type(port).__name__}")
        self.port = port if isinstance(port, Port) else Port(port)
        self.owns_port = not isinstance(port, Port)
        self.part = the_part
        self.progress = ctypes.c_int16(-1)
        self.stop_cell = ctypes.c_int32(0)
        self.stops = [s for s in stops if s is not None]
        self.request = c.JobRequest()
        self.request.linkKind = self.port.link
        self.request.checkRate = _rate("check_rate", check_rate, 1)
        self.request.baudRate = 115200
        self.request.partIndex = the_part.index
        self.request.progress = ctypes.pointer(self.progress)
        self.request.stopFlag = ctypes.pointer(self.stop_cell)
        for option in the_part.options:
            self.request.options[option.slot] = int(option.default)
        self.buffer: Optional[ctypes.Array] = None
        self.lock = lock
        self.on_step = on_step
        self.fault: Optional[BaseException] = None  # what a callback raised on the library's thread
        # Kept alive while the library may call them.
        self._box = c.MESSAGE_BOX_HANDLER(self._answer)
        self._step = c.STEP_HANDLER(self._told)

    def _answer(self, _context, _text, style: int) -> int:
        # The lock question is the only Yes/No question the library asks.
        if style & 0x04:
            return c.BOX_YES if self.lock else c.BOX_NO
        return c.BOX_OK

    def _told(self, _context, step: int, value: int) -> None:
        name = STEPS.get(step, f"step {step}")
        if step in (2, 5):  # the rate and the block add their number
            name = f"{name} {value}"
        log.debug("%s: %s", self.port.name, name)
        if self.on_step is None or self.fault is not None:
            return
        try:
            self.on_step(name)
        except BaseException as e:  # it must not unwind through the library: the caller's thread raises it
            self.fault = e
            self.stop_cell.value = 1

    def set_buffer(self, data: bytes) -> None:
        self.buffer = (ctypes.c_uint8 * max(len(data), 1)).from_buffer_copy(data or b"\0")
        self.request.buffer = ctypes.cast(self.buffer, ctypes.POINTER(ctypes.c_uint8))
        self.request.bufferSize = len(data)

    @staticmethod
    def _wait_for(ended: threading.Event) -> bool:
        """Waits, at most STOP_BOUND_S, for a stopped call to end; True when it did.
        A wait on an event, not Thread.join: a join that Ctrl-C interrupts can
        take a running thread for ended."""
        deadline = time.monotonic() + STOP_BOUND_S
        while not ended.is_set() and time.monotonic() < deadline:
            try:
                ended.wait(POLL_S)
            except KeyboardInterrupt:
                pass  # the stop is asked already; the call ends within the bound
        return ended.is_set()

    def _watch_wait(self, started: float) -> None:
        """Stops a call whose board did not answer within wait, or answered
        and then fell silent for as long, as kelpie's --wait does."""
        if self.wait is None or self.timed_out or self.fell_silent:
            return
        job = ctypes.byref(self.request)
        answered = c.lib.KelpieGetIdentity(job, ctypes.byref(c.Identity()))
        if not answered and time.monotonic() - started >= self.wait:
            self.timed_out = True
            self.stop_cell.value = 1
        elif answered and c.lib.KelpieLinkQuietMs(job) >= self.wait * 1000:
            self.fell_silent = True
            self.stop_cell.value = 1

    def run(self, call: Callable[[], int], on_progress: Optional[ProgressCallback] = None) -> int:
        _callable_or_none("on_progress", on_progress)
        try:
            self.request.comHandle = self.port.handle()
        except OSError as e:
            log.warning("%s: %s", self.port.name, e)
            raise KelpieError(102, port=self.port.name) from e
        log.info("%s: %s of %s begins", self.port.name, self.kind, self.part.name)
        job = ctypes.byref(self.request)
        c.lib.KelpieSetJobMessageBoxHandler(job, self._box, None)
        c.lib.KelpieSetJobStepHandler(job, self._step, None)
        for stop in self.stops:
            stop._attach(self.stop_cell)
        outcome: list[int] = []
        done = threading.Event()

        def work() -> None:
            try:
                outcome.append(call())
            finally:
                done.set()

        worker = threading.Thread(target=work, name=f"kelpie {self.port.name}", daemon=True)
        ended = True
        interrupted: Optional[BaseException] = None
        shown = None

        def tell_progress(now: Optional[int] = None) -> None:
            nonlocal shown
            now = self.progress.value if now is None else now
            if now != shown and 0 <= now <= 100:
                shown = now
                log.debug("%s: %d %%", self.port.name, now)
                if on_progress is not None:
                    on_progress(now)

        try:
            started = time.monotonic()
            worker.start()
            while not done.is_set() and self.fault is None:
                done.wait(POLL_S)
                tell_progress()
                self._watch_wait(started)
        except BaseException as e:  # Ctrl-C, or on_progress raised
            interrupted = e
            log.warning("%s: %s stopped by %s", self.port.name, self.kind, type(e).__name__)
        if interrupted is not None or self.fault is not None:
            self.stop_cell.value = 1
            ended = self._wait_for(done)
        try:
            if not ended:
                _outliving.append(self)
                cause = interrupted or self.fault
                if cause is not None and hasattr(cause, "add_note"):
                    cause.add_note(f"kelpie: the library call on {self.port.name} did not end within "
                                   f"{STOP_BOUND_S:.0f} s of its stop; its port stays open until it does")
            else:
                c.lib.KelpieSetJobMessageBoxHandler(job, c.MESSAGE_BOX_HANDLER(), None)
                c.lib.KelpieSetJobStepHandler(job, c.STEP_HANDLER(), None)
                if self.owns_port or interrupted is not None or self.fault is not None:
                    self.port.close()
        finally:
            for stop in self.stops:
                stop._detach(self.stop_cell)
        if interrupted is not None:
            raise interrupted
        if self.fault is not None:
            raise self.fault
        code = outcome[0] & 0xFFFF
        if code == c.RESULT_STOPPED and self.timed_out:
            code = c.RESULT_NO_DEVICE
        elif code == c.RESULT_STOPPED and self.fell_silent:
            code = c.RESULT_PROGRAM_FAILED
        # The last percentage the call wrote, which the watch may not have
        # read yet; a pass ends at 100 whatever the call wrote last.
        tell_progress()
        if code == c.RESULT_PASS:
            tell_progress(100)
        return code

    def identity(self) -> Optional[Identity]:
        found = c.Identity()
        if not c.lib.KelpieGetIdentity(ctypes.byref(self.request), ctypes.byref(found)):
            return None
        names = {p.index: p.name for p in parts()}
        return Identity(
            device_id=found.deviceId,
            boot_version=found.bootVersion,
            customer_id=None if found.customerId < 0 else found.customerId,
            locked=None if found.protectState == 0 else found.protectState == 2,
            clock_hz=found.clockHz,
            max_baud=found.maxBaud,
            part=names.get(found.catalogueIndex),
            through_loader=found.updatePath == 2,
        )

    def check(self, code: int, dump: bool = False) -> None:
        if code == c.RESULT_PASS:
            log.info("%s: %s Pass", self.port.name, self.kind)
            return
        lost = bool(c.lib.KelpieLinkLost(ctypes.byref(self.request)))
        error = Stopped if code == c.RESULT_STOPPED else KelpieError
        why = ""
        if self.timed_out:
            why = f"; no board answered within {self.wait:g} s"
        elif self.fell_silent:
            why = f"; the board said nothing for {self.wait:g} s"
        raised = error(code, dump=dump, port=self.port.name, link_lost=lost, why=why)
        log.warning("%s: %s %s", self.port.name, self.kind, raised.detail)
        raise raised


def _image_bytes(image: object, the_part: Part) -> bytes:
    if isinstance(image, Image):
        # Parts programmed through their RAM loader see their flash at 0x08000000; boot-ROM parts count it from 0.
        flash_base = 0x08000000 if the_part.update_path == 2 else 0
        end = image.end(the_part.data_address, flash_base, the_part.flash_size)
        if end > the_part.flash_size:
            raise ValueError(f"the image ends at 0x{end:X}, past {the_part.name}'s flash (0x{the_part.flash_size:X})")
        return image.buffer(the_part.data_address, flash_base, the_part.flash_size)
    if isinstance(image, (bytes, bytearray, memoryview)):
        return bytes(image)
    raise TypeError(f"image must be a kelpie.Image or bytes, not {type(image).__name__}")


def identify(port: PortLike, part_name: Union[str, Part], *, check_rate: int = 115200,
             stop: Optional[Stop] = None, on_step: Optional[StepCallback] = None,
             wait: Optional[float] = None) -> Identity:
    """Finds the target on the port and says who it is, changing nothing.

    Waits until a board answers (power it on, or reset it into its boot ROM),
    ``stop`` is set, or ``wait`` seconds have passed without an answer, which
    ends with "Not find device" (104). Raises :class:`KelpieError`
    (``Stopped`` when stopped).
    """
    job = _Job("identify", port, part(part_name), check_rate, [stop], on_step, wait=wait)
    job.check(job.run(lambda: c.lib.KelpieIdentify(ctypes.byref(job.request))))
    found = job.identity()
    assert found is not None
    return found


def update(port: PortLike, part_name: Union[str, Part], image: Union[Image, bytes], *, verify: bool = True,
           skip_blank: bool = True, lock: bool = False, options: Optional[dict[str, bool]] = None,
           baud: int = 115200, check_rate: int = 115200, erase_by_file_size: bool = False,
           on_progress: Optional[ProgressCallback] = None, on_step: Optional[StepCallback] = None,
           stop: Optional[Stop] = None, wait: Optional[float] = None) -> UpdateResult:
    """Programs the image into the board on the port.

    ``image`` is an :class:`Image` or the bytes of the code buffer from 0.
    ``verify`` checks the image in flash where the part can tell (parts
    programmed through their RAM loader); ``skip_blank`` leaves out blocks that
    are all 0xFF where the job erased; ``lock`` answers the library's question
    whether to lock an unlocked board; ``options`` sets option words by name
    (the part's defaults otherwise); ``baud`` 0 takes the highest rate the
    board makes. ``on_progress(percent)`` and ``on_step(name)`` tell the job
    as it runs (a pass ends with ``on_progress(100)``); ``stop`` stops it from
    another thread. ``wait`` (seconds, as kelpie's ``--wait``) gives up on a
    board that does not answer within it ("Not find device", 104), or that
    answered and then says nothing for as long ("Program error", 112);
    ``None`` waits until stopped.

    Ctrl-C, or an exception from a callback, stops the job, waits for the
    library to end it, closes the port and is raised then.

    Returns an :class:`UpdateResult` on Pass; raises :class:`KelpieError`.
    """
    return _update(port, part_name, image, [stop], verify=verify, skip_blank=skip_blank, lock=lock, options=options,
                   baud=baud, check_rate=check_rate, erase_by_file_size=erase_by_file_size,
                   on_progress=on_progress, on_step=on_step, wait=wait)


def _update(port: PortLike, part_name: Union[str, Part], image: Union[Image, bytes], stops: list[Optional[Stop]], *,
            verify: bool, skip_blank: bool, lock: bool, options: Optional[dict[str, bool]], baud: int,
            check_rate: int, erase_by_file_size: bool, on_progress: Optional[ProgressCallback],
            on_step: Optional[StepCallback], wait: Optional[float]) -> UpdateResult:
    the_part = part(part_name)
    _callable_or_none("on_progress", on_progress)
    baud = _rate("baud", baud, 0)
    data = _image_bytes(image, the_part)
    if not data:
        raise ValueError("the image is empty: nothing to program")
    if len(data) > the_part.flash_size:
        raise ValueError(f"the image ends at 0x{len(data):X}, past {the_part.name}'s flash (0x{the_part.flash_size:X})")
    job = _Job("update", port, the_part, check_rate, stops, on_step, lock=lock, wait=wait)
    for name, on in (options or {}).items():
        matches = [o for o in the_part.options if o.name.lower().startswith(name.lower())]
        if len(matches) != 1:
            raise KeyError(f"{the_part.name} has no option {name!r}; its options are "
                           f"{', '.join(o.name for o in the_part.options) or 'none'}")
        job.request.options[matches[0].slot] = int(bool(on))
    job.request.baudRate = baud
    job.request.modeFlags = c.MODE_ERASE_BY_FILE_SIZE if erase_by_file_size else 0
    job.set_buffer(data)
    flags = (c.UPDATE_VERIFY if verify else 0) | (c.UPDATE_SKIP_BLANK if skip_blank else 0)
    report = c.UpdateOptions(ctypes.sizeof(c.UpdateOptions), flags, 0, 0)
    job.check(job.run(lambda: c.lib.KelpieUpdate(ctypes.byref(job.request), ctypes.byref(report)), on_progress))
    return UpdateResult(job.identity(), report.blocksSent, report.blocksSkipped)


def dump(port: PortLike, part_name: Union[str, Part], *, check_rate: int = 115200, stop: Optional[Stop] = None,
         on_step: Optional[StepCallback] = None, wait: Optional[float] = None) -> bytes:
    """Reads the board's 256-byte information block; ``wait`` as for :func:`update`."""
    job = _Job("dump", port, part(part_name), check_rate, [stop], on_step, wait=wait)
    job.set_buffer(bytes(c.INFO_BLOCK_SIZE))
    job.check(job.run(lambda: c.lib.DumpInfo(ctypes.byref(job.request))), dump=True)
    return bytes(job.buffer)[:c.INFO_BLOCK_SIZE]


def update_many(jobs: Iterable[tuple[PortLike, Union[Image, bytes]]], part_name: Union[str, Part],
                **kwargs) -> list[Union[UpdateResult, KelpieError]]:
    """Several boards at once, a thread each: the result of each, in order
    (an UpdateResult, or the KelpieError it raised). Ctrl-C, or an exception
    from a callback, stops every board and is raised once all have ended."""
    jobs = list(jobs)
    the_part = part(part_name)
    for _, image in jobs:
        _image_bytes(image, the_part)  # a wrong image is refused before any board starts
    everyone = Stop()
    stops = [everyone, kwargs.pop("stop", None)]
    settings = dict(verify=True, skip_blank=True, lock=False, options=None, baud=115200, check_rate=115200,
                    erase_by_file_size=False, on_progress=None, on_step=None, wait=None)
    unknown = set(kwargs) - set(settings)
    if unknown:
        raise TypeError(f"update_many() got unexpected keyword arguments {', '.join(sorted(unknown))}")
    settings.update(kwargs)
    results: list[Union[UpdateResult, KelpieError]] = [None] * len(jobs)  # type: ignore[list-item]
    faults: list[BaseException] = []

    ended = [threading.Event() for _ in jobs]

    def one(k: int, port: PortLike, image: Union[Image, bytes]) -> None:
        try:
            results[k] = _update(port, the_part, image, stops, **settings)
        except KelpieError as e:
            results[k] = e
        except BaseException as e:  # a callback's fault: every board stops
            faults.append(e)
            everyone.set()
        finally:
            ended[k].set()

    threads = [threading.Thread(target=one, args=(k, port, image), name=f"kelpie update_many {k}")
               for k, (port, image) in enumerate(jobs)]
    interrupted: Optional[BaseException] = None
    started = 0
    try:
        for t in threads:
            t.start()
            started += 1
        for done in ended:
            while not done.is_set():
                done.wait(POLL_S)
    except BaseException as e:  # Ctrl-C reaches this thread, not the boards'
        interrupted = e
        everyone.set()
        # Each board's own wait for its library call is bounded.
        for done in ended[:started]:
            while not done.is_set():
                try:
                    done.wait(POLL_S)
                except KeyboardInterrupt:
                    pass
    if interrupted is not None:
        raise interrupted
    if faults:
        raise faults[0]
    return results
