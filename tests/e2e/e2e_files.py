# Readers of the files the game writes, and the layout of the world files the
# scripts change, for the end-to-end scripts (lib.sh puts this folder on
# PYTHONPATH).
import struct
import sys

# The fixed head of the ownship mission file: (field, offset, struct format),
# the fields of own_file_head in sim/world_files.h (test_sim holds the two to
# each other). The waypoints and the goals follow it.
OWN_FILE_HEAD = [
    ("type", 0, "<i"),
    ("side", 4, "<i"),
    ("airborne", 8, "<i"),
    ("speed", 12, "<f"),
    ("height", 16, "<f"),
    ("north", 20, "<d"),
    ("east", 28, "<d"),
    ("angles", 36, "<3f"),  # heading, climb, bank (degrees)
    ("gun_rounds", 48, "<i"),
    ("chaff", 52, "<i"),
    ("flares", 56, "<i"),
    ("stations", 60, "<18i"),  # nine (kind, count) pairs
    ("fuel", 132, "<f"),
    ("waypoint_count", 136, "<i"),
]


def own_file_set(path, **fields):
    """Sets fields of the ownship mission file PATH in place: own_file_set(p, speed=450.0,
    angles=(0.0, -3.0, 0.0), stations=[(kind, count)] * 9)."""
    layout = {name: (offset, fmt) for name, offset, fmt in OWN_FILE_HEAD}
    b = bytearray(open(path, "rb").read())
    for name, value in fields.items():
        offset, fmt = layout[name]
        if name == "stations":
            value = [v for pair in value for v in pair]
        values = value if isinstance(value, (list, tuple)) else [value]
        struct.pack_into(fmt, b, offset, *values)
    open(path, "wb").write(b)


def section(data, name, size, who, what):
    """The SIZE bytes after the save's line NAME; exits with "WHO: no WHAT section" without it."""
    tag = name + b"\n"
    at = data.find(tag)
    if at < 0:
        sys.exit(f"{who}: no {what} section")
    return data[at + len(tag):at + len(tag) + size]


class Frame:
    """A frame dump (an 8-bit BMP): its palette index at (x, y), y down from the top."""

    def __init__(self, path):
        self.data = open(path, "rb").read()
        self.offset = struct.unpack_from("<I", self.data, 10)[0]
        self.width, self.height = struct.unpack_from("<ii", self.data, 18)
        self.stride = (self.width + 3) & ~3

    def at(self, x, y):
        row = y if self.height < 0 else abs(self.height) - 1 - y
        return self.data[self.offset + row * self.stride + x]
