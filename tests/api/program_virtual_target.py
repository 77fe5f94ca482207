"""Dump and program a virtual RZ-310, then program a virtual RZ-510 (through
its RAM loader), by hand: kelpie-sim on one side, the library through ctypes
on the other, a serial port opened the plain way.

    python3 program_virtual_target.py build/bin/libKelpie_DLL.so build/bin/kelpie-sim
"""
import ctypes
import os
import subprocess
import sys


class JobRequest(ctypes.Structure):
    _fields_ = [("linkKind", ctypes.c_int32), ("comHandle", ctypes.c_ssize_t), ("checkRate", ctypes.c_int32),
                ("baudRate", ctypes.c_int32), ("partIndex", ctypes.c_int32), ("options", ctypes.c_int32 * 8),
                ("modeFlags", ctypes.c_uint8), ("buffer", ctypes.POINTER(ctypes.c_uint8)),
                ("bufferSize", ctypes.c_int32), ("progress", ctypes.POINTER(ctypes.c_int16)),
                ("stopFlag", ctypes.POINTER(ctypes.c_int32))]


def main(library_path, sim_path):
    lib = ctypes.CDLL(library_path)
    sim = subprocess.Popen([sim_path, "--part", "RZ-310", "--locked"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    try:
        port = sim.stdout.readline().strip()
        fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
        progress = ctypes.c_int16(-1)
        stop = ctypes.c_int32(0)
        job = JobRequest(linkKind=0, comHandle=fd, checkRate=9600, baudRate=115200, partIndex=0,
                         progress=ctypes.pointer(progress), stopFlag=ctypes.pointer(stop))

        info = (ctypes.c_uint8 * 256)()
        job.buffer, job.bufferSize = info, 256
        dump = lib.DumpInfo(ctypes.byref(job)) & 0xFFFF
        print("DumpInfo:", dump, bytes(info[:16]).hex())
        assert dump == 101 and job.bufferSize == 256

        image = bytes((i * 7) & 0xFF for i in range(5000))
        data = (ctypes.c_uint8 * len(image)).from_buffer_copy(image)
        job.buffer, job.bufferSize = data, len(image)
        update = lib.UpdateMCU(ctypes.byref(job)) & 0xFFFF
        print("UpdateMCU:", update, "progress", progress.value)
        assert update == 101
        os.close(fd)
    finally:
        sim.terminate()
        sim.communicate(timeout=10)

    sim = subprocess.Popen([sim_path, "--part", "RZ-510"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True)
    try:
        fd = os.open(sim.stdout.readline().strip(), os.O_RDWR | os.O_NOCTTY)
        image = bytes((i * 3 + 1) & 0xFF for i in range(3000))
        data = (ctypes.c_uint8 * len(image)).from_buffer_copy(image)
        progress = ctypes.c_int16(-1)
        stop = ctypes.c_int32(0)
        # The RZ-510's default options, with the lock ticked so nothing is asked.
        options = (ctypes.c_int32 * 8)(1, 1, 0, 0, 0, 1, 1, 1)
        job = JobRequest(linkKind=0, comHandle=fd, checkRate=9600, baudRate=57600, partIndex=6, options=options,
                         buffer=data, bufferSize=len(image), progress=ctypes.pointer(progress),
                         stopFlag=ctypes.pointer(stop))
        update = lib.UpdateMCU(ctypes.byref(job)) & 0xFFFF
        print("UpdateMCU RZ-510:", update, "progress", progress.value)
        assert update == 101
        os.close(fd)
    finally:
        sim.terminate()
        sim.communicate(timeout=10)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
