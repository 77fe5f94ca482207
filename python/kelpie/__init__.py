"""Kelpie from Python: program RZ microcontrollers through libKelpie_DLL.

::

    import kelpie
    image = kelpie.Image.from_file("app.hex")
    with kelpie.Port("/dev/ttyUSB0") as port:          # or "COM5", "VB40", "VB60"
        result = kelpie.update(port, "RZ-310", image, on_progress=print)
        print(result.identity)

A job waits for its board (power it on, or reset it into its boot ROM) until
it answers or a :class:`Stop` is set. Pass is a plain return; anything else
raises :class:`KelpieError` with the library's code and its text in English
and Chinese. Jobs on different ports run at once from different threads.
"""

from ._image import Image, ImageError
from ._jobs import (Identity, KelpieError, Option, Part, Stop, Stopped, UpdateResult, dump, identify, part, parts,
                    update, update_many, version)
from ._port import Port, PortError

__all__ = [
    "Identity", "Image", "ImageError", "KelpieError", "Option", "Part", "Port", "PortError", "Stop", "Stopped",
    "UpdateResult", "dump", "identify", "part", "parts", "update", "update_many", "version",
]
