"""The parts, and the jobs on a board: identify, update, dump."""

from __future__ import annotations

import ctypes
import threading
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

    def __init__(self, code: int, dump: bool = False, port: str = "", link_lost: bool = False) -> None:
        name, update_texts, dump_texts = RESULTS.get(code, (f"Result{code}", (f"Unknown result {code}",) * 2,
                                                            (f"Unknown result {code}",) * 2))
        self.code = code
        self.name = name
        self.text, self.text_zh = dump_texts if dump else update_texts
        self.port = port
        self.link_lost = link_lost
        gone = " (the port went away)" if link_lost else ""
        super().__init__(f"{port + ': ' if port else ''}{self.text} ({self.code} {self.name}){gone}")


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
                        for slot, o in enumerate(row.option) if o.optionName and c.utf16_at(o.optionName))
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


class _Job:
    """One call of the library with its request, cells and handlers."""

    def __init__(self, port: PortLike, the_part: Part, check_rate: int, stop: Optional[Stop],
                 on_step: Optional[StepCallback], lock: bool = False) -> None:
        self.port = port if isinstance(port, Port) else Port(port)
        self.owns_port = not isinstance(port, Port)
        self.part = the_part
        self.progress = ctypes.c_int16(-1)
        self.stop_cell = ctypes.c_int32(0)
        self.stop = stop
        self.request = c.JobRequest()
        self.request.linkKind = self.port.link
        self.request.checkRate = check_rate
        self.request.baudRate = 115200
        self.request.partIndex = the_part.index
        self.request.progress = ctypes.pointer(self.progress)
        self.request.stopFlag = ctypes.pointer(self.stop_cell)
        for option in the_part.options:
            self.request.options[option.slot] = int(option.default)
        self.buffer: Optional[ctypes.Array] = None
        self.lock = lock
        self.on_step = on_step
        # Kept alive while the library may call them.
        self._box = c.MESSAGE_BOX_HANDLER(self._answer)
        self._step = c.STEP_HANDLER(self._told)

    def _answer(self, _context, _text, style: int) -> int:
        # The lock question is the only Yes/No question the library asks.
        if style & 0x04:
            return c.BOX_YES if self.lock else c.BOX_NO
        return c.BOX_OK

    def _told(self, _context, step: int, value: int) -> None:
        if self.on_step is None:
            return
        name = STEPS.get(step, f"step {step}")
        if step in (2, 5):  # the rate and the block add their number
            name = f"{name} {value}"
        try:
            self.on_step(name)
        except Exception:  # a callback's fault must not unwind through the library
            pass

    def set_buffer(self, data: bytes) -> None:
        self.buffer = (ctypes.c_uint8 * max(len(data), 1)).from_buffer_copy(data or b"\0")
        self.request.buffer = ctypes.cast(self.buffer, ctypes.POINTER(ctypes.c_uint8))
        self.request.bufferSize = len(data)

    def run(self, call: Callable[[], int], on_progress: Optional[ProgressCallback]) -> int:
        try:
            self.request.comHandle = self.port.handle()
        except OSError as e:
            raise KelpieError(102, port=self.port.name) from e
        job = ctypes.byref(self.request)
        c.lib.KelpieSetJobMessageBoxHandler(job, self._box, None)
        c.lib.KelpieSetJobStepHandler(job, self._step, None)
        if self.stop:
            self.stop._attach(self.stop_cell)
        outcome: list[int] = []
        try:
            if on_progress is None:
                outcome.append(call())
            else:
                # The call runs on a thread of its own; this one tells the progress.
                worker = threading.Thread(target=lambda: outcome.append(call()), daemon=True)
                worker.start()
                shown = None
                while worker.is_alive():
                    worker.join(0.05)
                    now = self.progress.value
                    if now != shown and 0 <= now <= 100:
                        shown = now
                        on_progress(now)
        finally:
            if self.stop:
                self.stop._detach(self.stop_cell)
            c.lib.KelpieSetJobMessageBoxHandler(job, c.MESSAGE_BOX_HANDLER(), None)
            c.lib.KelpieSetJobStepHandler(job, c.STEP_HANDLER(), None)
            if self.owns_port:
                self.port.close()
        return outcome[0] & 0xFFFF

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
            return
        lost = bool(c.lib.KelpieLinkLost(ctypes.byref(self.request)))
        error = Stopped if code == c.RESULT_STOPPED else KelpieError
        raise error(code, dump=dump, port=self.port.name, link_lost=lost)


def identify(port: PortLike, part_name: Union[str, Part], *, check_rate: int = 115200,
             stop: Optional[Stop] = None, on_step: Optional[StepCallback] = None) -> Identity:
    """Finds the target on the port and says who it is, changing nothing.

    Waits until a board answers (power it on, or reset it into its boot ROM)
    or ``stop`` is set. Raises :class:`KelpieError` (``Stopped`` when stopped).
    """
    job = _Job(port, part(part_name), check_rate, stop, on_step)
    job.check(job.run(lambda: c.lib.KelpieIdentify(ctypes.byref(job.request)), None))
    found = job.identity()
    assert found is not None
    return found


def update(port: PortLike, part_name: Union[str, Part], image: Union[Image, bytes], *, verify: bool = True,
           skip_blank: bool = True, lock: bool = False, options: Optional[dict[str, bool]] = None,
           baud: int = 115200, check_rate: int = 115200, erase_by_file_size: bool = False,
           on_progress: Optional[ProgressCallback] = None, on_step: Optional[StepCallback] = None,
           stop: Optional[Stop] = None) -> UpdateResult:
    """Programs the image into the board on the port.

    ``image`` is an :class:`Image` or the bytes of the code buffer from 0.
    ``verify`` checks the image in flash where the part can tell (parts
    programmed through their RAM loader); ``skip_blank`` leaves out blocks that
    are all 0xFF where the job erased; ``lock`` answers the library's question
    whether to lock an unlocked board; ``options`` sets option words by name
    (the part's defaults otherwise); ``baud`` 0 takes the highest rate the
    board makes. ``on_progress(percent)`` and ``on_step(name)`` tell the job
    as it runs; ``stop`` stops it from another thread.

    Returns an :class:`UpdateResult` on Pass; raises :class:`KelpieError`.
    """
    the_part = part(part_name)
    job = _Job(port, the_part, check_rate, stop, on_step, lock=lock)
    # Parts programmed through their RAM loader see their flash at 0x08000000; boot-ROM parts count it from 0.
    flash_base = 0x08000000 if the_part.update_path == 2 else 0
    data = (image.buffer(the_part.data_address, flash_base, the_part.flash_size) if isinstance(image, Image)
            else bytes(image))
    if not data:
        raise ValueError("the image is empty: nothing to program")
    if len(data) > the_part.flash_size:
        raise ValueError(f"the image ends at 0x{len(data):X}, past {the_part.name}'s flash (0x{the_part.flash_size:X})")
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
         on_step: Optional[StepCallback] = None) -> bytes:
    """Reads the board's 256-byte information block."""
    job = _Job(port, part(part_name), check_rate, stop, on_step)
    job.set_buffer(bytes(c.INFO_BLOCK_SIZE))
    job.check(job.run(lambda: c.lib.DumpInfo(ctypes.byref(job.request)), None), dump=True)
    return bytes(job.buffer)[:c.INFO_BLOCK_SIZE]


def update_many(jobs: Iterable[tuple[PortLike, Union[Image, bytes]]], part_name: Union[str, Part],
                **kwargs) -> list[Union[UpdateResult, KelpieError]]:
    """Several boards at once, a thread each: the result of each, in order
    (an UpdateResult, or the KelpieError it raised)."""
    jobs = list(jobs)
    results: list[Union[UpdateResult, KelpieError]] = [None] * len(jobs)  # type: ignore[list-item]

    def one(k: int, port: PortLike, image: Union[Image, bytes]) -> None:
        try:
            results[k] = update(port, part_name, image, **kwargs)
        except KelpieError as e:
            results[k] = e

    threads = [threading.Thread(target=one, args=(k, port, image)) for k, (port, image) in enumerate(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results
