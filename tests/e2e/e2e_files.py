# Readers of the files the game writes, for the end-to-end scripts' checks
# (lib.sh puts this folder on PYTHONPATH).
import struct
import sys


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
