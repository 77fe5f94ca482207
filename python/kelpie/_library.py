"""The C interface of libKelpie_DLL through ctypes: the structures and the
functions, declared once. Nothing here is for callers."""

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path

LINK_COM, LINK_VB40, LINK_VB60 = 0, 1, 2
RESULT_PASS = 101
RESULT_STOPPED = 103
RESULT_NO_DEVICE = 104
RESULT_PROGRAM_FAILED = 112
UPDATE_VERIFY, UPDATE_SKIP_BLANK = 0x01, 0x02
MODE_ERASE_BY_FILE_SIZE, MODE_EXTERNAL_RSTN_COLD_RESET = 0x01, 0x02
BOX_YES, BOX_NO, BOX_OK = 6, 7, 1
INFO_BLOCK_SIZE = 256


class JobRequest(ctypes.Structure):
    _fields_ = [
        ("linkKind", ctypes.c_int32),
        ("comHandle", ctypes.c_ssize_t),  # intptr_t: a file descriptor, on Windows a HANDLE
        ("checkRate", ctypes.c_int32),
        ("baudRate", ctypes.c_int32),
        ("partIndex", ctypes.c_int32),
        ("options", ctypes.c_int32 * 8),
        ("modeFlags", ctypes.c_uint8),
        ("buffer", ctypes.POINTER(ctypes.c_uint8)),
        ("bufferSize", ctypes.c_int32),
        ("progress", ctypes.POINTER(ctypes.c_int16)),
        ("stopFlag", ctypes.POINTER(ctypes.c_int32)),
    ]


class _PartOption(ctypes.Structure):
    _fields_ = [
        ("optionName", ctypes.c_void_p),  # char16_t *
        ("optionReserved", ctypes.c_int32),
        ("optionHelp", ctypes.c_void_p),
        ("optionDefault", ctypes.c_int32),
    ]


class PartInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_void_p),
        ("seriesMask", ctypes.c_uint32),
        ("updatePath", ctypes.c_int32),
        ("flashSize", ctypes.c_uint32),
        ("iapAddress", ctypes.c_uint32),
        ("option", _PartOption * 8),
    ]


class Identity(ctypes.Structure):
    _fields_ = [
        ("found", ctypes.c_int32),
        ("updatePath", ctypes.c_int32),
        ("deviceId", ctypes.c_uint16),
        ("bootVersion", ctypes.c_uint16),
        ("customerId", ctypes.c_int32),
        ("protectState", ctypes.c_int32),
        ("clockHz", ctypes.c_uint32),
        ("maxBaud", ctypes.c_uint32),
        ("catalogueIndex", ctypes.c_int32),
        ("expectedDeviceId", ctypes.c_int32),
    ]


class UpdateOptions(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("flags", ctypes.c_uint32),
        ("blocksSent", ctypes.c_uint32),
        ("blocksSkipped", ctypes.c_uint32),
    ]


MESSAGE_BOX_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32)
STEP_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32, ctypes.c_uint32)


def utf16_at(address: int | None) -> str:
    """The zero-ended UTF-16 text at address (char16_t is two bytes on every system)."""
    if not address:
        return ""
    units = []
    at = ctypes.cast(address, ctypes.POINTER(ctypes.c_uint16))
    i = 0
    while at[i] != 0:
        units.append(at[i])
        i += 1
    return b"".join(u.to_bytes(2, "little") for u in units).decode("utf-16-le", errors="replace")


def _candidates() -> list[str]:
    """Where the library may be: KELPIE_LIBRARY names it; else beside this
    package (a Windows folder with the DLLs beside it), or in the build tree
    this package was laid out in (build/python/kelpie, build/bin); else the
    system's."""
    named = os.environ.get("KELPIE_LIBRARY")
    if named:
        return [named]
    here = Path(__file__).resolve().parent
    if sys.platform == "win32":
        return [str(here.parent / "Kelpie_DLL.dll"), str(here / "Kelpie_DLL.dll"), "Kelpie_DLL.dll"]
    return [str(here.parent / "libKelpie_DLL.so.1"), str(here.parent.parent / "bin" / "libKelpie_DLL.so.1"),
            "libKelpie_DLL.so.1"]


def _load() -> ctypes.CDLL:
    errors = []
    for candidate in _candidates():
        if os.path.sep in candidate and not os.path.exists(candidate):
            continue
        try:
            if sys.platform == "win32" and os.path.isabs(candidate):
                # Its platform and adapter DLLs lie beside it.
                os.add_dll_directory(os.path.dirname(candidate))
            return ctypes.CDLL(candidate)
        except OSError as e:
            errors.append(f"{candidate}: {e}")
    raise ImportError("kelpie: libKelpie_DLL cannot be loaded (" + "; ".join(errors or ["not found"]) +
                      "); install the kelpie package, or name the library in KELPIE_LIBRARY")


lib = _load()


def _declare(name: str, restype, *argtypes) -> None:
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)


_job = ctypes.POINTER(JobRequest)
_declare("GetDLLInfo", ctypes.c_int32, ctypes.POINTER(ctypes.c_uint32))
_declare("GetBodyInfo", ctypes.c_int32, ctypes.POINTER(ctypes.POINTER(PartInfo)))
_declare("DumpInfo", ctypes.c_int32, _job)
_declare("KelpieIdentify", ctypes.c_int32, _job)
_declare("KelpieUpdate", ctypes.c_int32, _job, ctypes.POINTER(UpdateOptions))
_declare("KelpieGetIdentity", ctypes.c_int32, _job, ctypes.POINTER(Identity))
_declare("KelpieLinkLost", ctypes.c_int32, _job)
_declare("KelpieLinkQuietMs", ctypes.c_uint32, _job)
_declare("KelpieSetJobMessageBoxHandler", ctypes.c_int32, _job, MESSAGE_BOX_HANDLER, ctypes.c_void_p)
_declare("KelpieSetJobStepHandler", ctypes.c_int32, _job, STEP_HANDLER, ctypes.c_void_p)
