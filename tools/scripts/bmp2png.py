#!/usr/bin/env python3
"""Turns 8-bit BMP frame dumps (plain or RLE8) into PNG files, with no library
beyond the standard one: bmp2png.py IN.bmp [OUT.png] [SCALE]."""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 8:
        raise SystemExit(f"{path}: {bits} bits a pixel, only 8 are read")
    header = struct.unpack_from("<I", data, 14)[0]
    pal = data[14 + header:14 + header + 1024]
    palette = [(pal[i * 4 + 2], pal[i * 4 + 1], pal[i * 4]) for i in range(256)]
    rows = [bytearray(width) for _ in range(abs(height))]
    if compression == 0:
        stride = (width + 3) & ~3
        for y in range(abs(height)):
            rows[y][:] = data[offset + y * stride:offset + y * stride + width]
    else:
        x = y = 0
        p = offset
        while p + 1 < len(data):
            n, v = data[p], data[p + 1]
            p += 2
            if n:
                for _ in range(n):
                    if x < width and y < len(rows):
                        rows[y][x] = v
                    x += 1
            elif v == 0:
                x, y = 0, y + 1
            elif v == 1:
                break
            elif v == 2:
                x += data[p]
                y += data[p + 1]
                p += 2
            else:
                for i in range(v):
                    if x < width and y < len(rows):
                        rows[y][x] = data[p + i]
                    x += 1
                p += v + (v & 1)
    if height > 0:
        rows.reverse()
    return width, abs(height), rows, palette


def write_png(path, width, height, rows, palette, scale):
    raw = bytearray()
    for row in rows:
        line = bytearray()
        for v in row:
            line += bytes(palette[v]) * scale
        for _ in range(scale):
            raw += b"\0" + line

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


if __name__ == "__main__":
    src = sys.argv[1]
    dst = sys.argv[2] if len(sys.argv) > 2 else src.rsplit(".", 1)[0] + ".png"
    scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    w, h, rows, pal = read_bmp(src)
    write_png(dst, w, h, rows, pal, scale)
