#!/usr/bin/env python3
"""Draws the legend's pictures into resources/<LLL>/bitmaps/<id>.png.

Each picture shows one chart element as the charts draw it, on the legend's
background. They carry no text, so every language gets the same files. Run
it again after changing a picture; it needs nothing beyond the standard
library.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = ["ENU", "ENG"]
WIDTH, HEIGHT = 24, 16

BACK = (243, 233, 221)  # the legend's background
READINGS = (25, 25, 129)
AVERAGE = (0, 0, 128)
RANGE_BAR = (128, 0, 0)
HIGH_LOW = (255, 0, 0)
HYPO = (255, 0, 0)
MIDNIGHT = (128, 128, 128)
TARGET = (255, 255, 132)
TARGET_EDGE = (160, 160, 164)


def png(pixel):
    """A PNG (8-bit RGB) of the picture that pixel(x, y) gives."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(WIDTH)) for y in range(HEIGHT))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def on_line(x, y):
    """The zig-zag through the picture that the reading pictures share."""
    points = [(1, 11), (8, 5), (15, 10), (22, 4)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 <= x <= x1:
            return abs(y - (y0 + (y1 - y0) * (x - x0) / (x1 - x0))) < 0.8
    return False


def on_marker(x, y):
    """Small squares on the zig-zag's corners."""
    return any(abs(x - cx) <= 1 and abs(y - cy) <= 1 for cx, cy in [(1, 11), (8, 5), (15, 10), (22, 4)])


def picture(kind):
    def pixel(x, y):
        if kind == "line":
            return READINGS if on_line(x, y) else BACK
        if kind == "line_markers":
            return READINGS if on_line(x, y) or on_marker(x, y) else BACK
        if kind == "markers":
            return READINGS if on_marker(x, y) else BACK
        if kind == "average":  # a thick flat line with a diamond in the middle
            return AVERAGE if abs(y - 8) <= 1 or abs(x - 12) + abs(y - 8) <= 3 else BACK
        if kind == "range_bar":  # a vertical bar with caps
            return RANGE_BAR if (abs(x - 12) <= 1 and 2 <= y <= 13) or (abs(x - 12) <= 4 and y in (2, 13)) else BACK
        if kind == "high":  # a triangle pointing up
            return HIGH_LOW if 3 <= y <= 12 and abs(x - 12) <= (y - 3) * 0.7 else BACK
        if kind == "low":  # a triangle pointing down
            return HIGH_LOW if 3 <= y <= 12 and abs(x - 12) <= (12 - y) * 0.7 else BACK
        if kind == "hypo":  # a dashed horizontal line
            return HYPO if abs(y - 8) <= 1 and x % 6 < 4 else BACK
        if kind == "midnight":  # a vertical line
            return MIDNIGHT if x == 12 else BACK
        if kind == "target":  # a band with its edges
            if y in (3, 12):
                return TARGET_EDGE
            return TARGET if 3 < y < 12 else BACK
        raise ValueError(kind)

    return png(pixel)


PICTURES = {
    223: "average",
    224: "line",
    225: "line_markers",
    226: "markers",
    227: "high",
    228: "hypo",
    229: "low",
    230: "midnight",
    231: "range_bar",
    232: "target",
}


def main():
    for lang in LANGUAGES:
        folder = os.path.join(HERE, lang, "bitmaps")
        os.makedirs(folder, exist_ok=True)
        for ident, kind in PICTURES.items():
            with open(os.path.join(folder, f"{ident}.png"), "wb") as f:
                f.write(picture(kind))


if __name__ == "__main__":
    main()
