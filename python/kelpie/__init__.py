"""Kelpie from Python: program RZ microcontrollers through libKelpie_DLL.

::

    import kelpie
    image = kelpie.Image.from_file("app.hex")
    with kelpie.Port("/dev/ttyUSB0") as port:          # or "COM5", "VB40", "VB60"
        result = kelpie.update(port, "RZ-310", image, on_progress=print)
        print(result.identity)

A job waits for its board (power it on, or reset it into its boot ROM) until
it answers, a :class:`Stop` is set, or ``wait=`` seconds have passed. Pass is
a plain return; anything else raises :class:`KelpieError` with the library's
code and its text in English and Chinese. Jobs on different ports run at once from different threads.
"""

import logging

from ._image import Image, ImageError
from ._jobs import (Identity, KelpieError, Option, Part, Stop, Stopped, UpdateResult, dump, identify, part, parts,
                    update, update_many, version)
from ._port import Port, PortError

# Jobs log to the "kelpie" logger (each job's start and end at INFO, a failure
# at WARNING, steps and progress at DEBUG); the application decides where to.
logging.getLogger("kelpie").addHandler(logging.NullHandler())

__all__ = [
    "Identity", "Image", "ImageError", "KelpieError", "Option", "Part", "Port", "PortError", "Stop", "Stopped",
    "UpdateResult", "dump", "identify", "part", "parts", "update", "update_many", "version",
]
