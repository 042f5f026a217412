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
# The readings series: white, outlined in black (the line drawn wider in the
# border colour underneath, the markers framed by it).
READINGS = (255, 255, 255)
READINGS_BORDER = (0, 0, 0)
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


CORNERS = [(2, 11), (8, 5), (15, 10), (21, 4)]


def on_line(x, y):
    """The zig-zag through the picture that the reading pictures share."""
    for (x0, y0), (x1, y1) in zip(CORNERS, CORNERS[1:]):
        if x0 <= x <= x1:
            return abs(y - (y0 + (y1 - y0) * (x - x0) / (x1 - x0))) < 0.8
    return False


def near_line(x, y):
    """The zig-zag's outline: one pixel around the line on every side."""
    return any(on_line(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def on_marker(x, y):
    """The markers on the zig-zag's corners, five pixels square as the charts draw them."""
    return any(abs(x - cx) <= 2 and abs(y - cy) <= 2 for cx, cy in CORNERS)


def marker_edge(x, y):
    return any(max(abs(x - cx), abs(y - cy)) == 2 for cx, cy in CORNERS)


def readings(x, y, line, markers):
    """A readings series as the charts draw it: markers over the outlined line."""
    if markers and on_marker(x, y):
        return READINGS_BORDER if marker_edge(x, y) else READINGS
    if line and on_line(x, y):
        return READINGS
    if line and near_line(x, y):
        return READINGS_BORDER
    return BACK


def picture(kind):
    def pixel(x, y):
        if kind == "line":
            return readings(x, y, True, False)
        if kind == "line_markers":
            return readings(x, y, True, True)
        if kind == "markers":
            return readings(x, y, False, True)
        if kind == "average":  # a thick flat line with a diamond in the middle
            return AVERAGE if abs(y - 8) <= 1 or abs(x - 12) + abs(y - 8) <= 3 else BACK
        if kind == "range_bar":  # a filled bar from the lowest to the highest reading, as the charts draw it
            return RANGE_BAR if 9 <= x <= 15 and 2 <= y <= 13 else BACK
        if kind == "high":  # a triangle pointing up
            return HIGH_LOW if 3 <= y <= 12 and abs(x - 12) <= (y - 3) * 0.7 else BACK
        if kind == "low":  # a triangle pointing down
            return HIGH_LOW if 3 <= y <= 12 and abs(x - 12) <= (12 - y) * 0.7 else BACK
        if kind == "hypo":  # a solid horizontal line three pixels wide, as the charts draw the hypo limit
            return HYPO if abs(y - 8) <= 1 else BACK
        if kind == "midnight":  # a dotted vertical line (three on, three off), as the charts draw midnights
            return MIDNIGHT if x == 12 and y % 6 < 3 else BACK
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
