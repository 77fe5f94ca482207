"""A Python ctypes caller of the library: reads the catalogue and the version."""
import ctypes
import sys


class Option(ctypes.Structure):
    _fields_ = [("optionName", ctypes.c_void_p), ("optionReserved", ctypes.c_int32),
                ("optionHelp", ctypes.c_void_p), ("optionDefault", ctypes.c_int32)]


class PartInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_void_p), ("seriesMask", ctypes.c_uint32), ("updatePath", ctypes.c_int32),
                ("flashSize", ctypes.c_uint32), ("iapAddress", ctypes.c_uint32), ("option", Option * 8)]


def utf16(address):
    chars = []
    while True:
        c = ctypes.c_uint16.from_address(address + 2 * len(chars)).value
        if c == 0:
            return "".join(chars)
        chars.append(chr(c))


lib = ctypes.CDLL(sys.argv[1])
parts = ctypes.POINTER(PartInfo)()
count = lib.GetBodyInfo(ctypes.byref(parts))
version = ctypes.c_uint32()
lib.GetDLLInfo(ctypes.byref(version))
names = [utf16(parts[i].name) for i in range(count)]
print(names, hex(version.value))
assert count == 7 and names[0] == "RZ-310" and names[6] == "RZ-510", names
assert version.value == 0x01030001
assert [parts[6].option[k].optionDefault for k in range(8)] == [0, 1, 0, 0, 0, 1, 1, 1]
assert utf16(parts[6].option[0].optionName) == "RD_PROT (LOCK)"
assert ctypes.sizeof(PartInfo) == 280  # the C layout on 64-bit Linux
print("1 passed, 0 failed")
