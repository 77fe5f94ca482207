"""A port a job runs on: a serial device this process opens (exclusively, as
kelpie and the window do), or an adapter the library finds (VB40, VB60)."""

from __future__ import annotations

import errno
import os
import sys
import warnings

from . import _library as c

ADAPTERS = {"VB40": c.LINK_VB40, "VB60": c.LINK_VB60}


class PortError(OSError):
    """A port that cannot be opened: missing, in use, or no serial device.
    ``errno`` says why as the system does; the text names the port."""

    def __str__(self) -> str:
        return self.strerror or super().__str__()


def _open_posix(path: str) -> int:
    import fcntl
    import termios

    try:
        fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as e:
        raise PortError(e.errno, f"{path}: {e.strerror}") from None
    try:
        if not os.isatty(fd):
            raise PortError(errno.ENOTTY, f"{path}: not a serial device")
        try:
            # The lock keeps out every program that asks first; TIOCEXCL every other user.
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            fcntl.ioctl(fd, termios.TIOCEXCL)
        except OSError:
            raise PortError(errno.EBUSY, f"{path}: in use by another program") from None
    except BaseException:
        os.close(fd)
        raise
    return fd


def _open_windows(name: str) -> int:
    import ctypes
    from ctypes import wintypes

    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.CreateFileW.restype = wintypes.HANDLE
    kernel32.CreateFileW.argtypes = [wintypes.LPCWSTR, wintypes.DWORD, wintypes.DWORD, ctypes.c_void_p,
                                     wintypes.DWORD, wintypes.DWORD, wintypes.HANDLE]
    device = name if name.startswith("\\\\") else "\\\\.\\" + name.rstrip(":")
    handle = kernel32.CreateFileW(device, 0xC0000000, 0, None, 3, 0, None)  # read and write, alone, existing
    if handle is None or handle == ctypes.c_void_p(-1).value:
        raise PortError(ctypes.get_last_error(), f"{name}: cannot be opened ({ctypes.FormatError(ctypes.get_last_error())})")
    return int(handle)


def _close(handle: int) -> None:
    if sys.platform == "win32":
        import ctypes

        ctypes.windll.kernel32.CloseHandle(ctypes.c_void_p(handle))
    else:
        os.close(handle)


class Port:
    """A serial device (``/dev/ttyUSB0``, ``COM5``) or an adapter (``VB40``, ``VB60``).

    Opened on first use and closed by :meth:`close`; as a context manager it
    is closed when the block ends::

        with kelpie.Port("/dev/ttyUSB0") as port:
            kelpie.update(port, "RZ-310", image)
            print(kelpie.identify(port, "RZ-310"))
    """

    def __init__(self, name: str) -> None:
        self.name = name
        self.link = ADAPTERS.get(name.upper(), c.LINK_COM)
        self._handle: int | None = None

    def handle(self) -> int:
        """The open device's descriptor (on Windows its HANDLE); 0 for an adapter."""
        if self.link != c.LINK_COM:
            return 0
        if self._handle is None:
            self._handle = _open_windows(self.name) if sys.platform == "win32" else _open_posix(self.name)
        return self._handle

    def close(self) -> None:
        if self._handle is not None:
            _close(self._handle)
            self._handle = None

    def __del__(self) -> None:
        # A port nobody closed would keep its exclusive hold on the device for
        # the life of the process.
        if getattr(self, "_handle", None) is not None:
            try:
                warnings.warn(f"kelpie.Port({self.name!r}) was never closed; closed when collected", ResourceWarning,
                              source=self)
            except Exception:  # at interpreter exit the warning machinery may be gone already
                pass
            self.close()

    def __enter__(self) -> "Port":
        self.handle()
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return f"Port({self.name!r})"
