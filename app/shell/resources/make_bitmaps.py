#!/usr/bin/env python3
"""Draws the main program's pictures into resources/<LLL>/bitmaps/<id>.png.

The pictures carry no text, so every language gets the same files. Run it
again after changing a picture; it needs nothing beyond the standard library.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = ["ENU", "ENG"]

# Each screen's colour and glyph, and its pictures: (id, size in pixels).
# Title-bar icons are 16 pixels, shortcut-bar and My Shortcuts items 32.
SCREENS = [
    # welcome, diary, web links
    ((0x2E, 0x7D, 0x32), "drop", [(333, 16), (335, 32), (358, 32)]),
    ((0x6A, 0x1B, 0x9A), "lines", [(317, 16), (316, 32), (361, 32)]),
    ((0x00, 0x83, 0x8F), "ring", [(331, 16), (330, 32), (360, 32)]),
    # one-page summary, logbook, trend, average day, average week, target range, low values
    ((0x15, 0x65, 0xC0), "grid", [(325, 16), (324, 32)]),
    ((0x5D, 0x40, 0x37), "lines", [(323, 16), (322, 32)]),
    ((0xC6, 0x28, 0x28), "rise", [(329, 16), (328, 32)]),
    ((0xEF, 0x6C, 0x00), "bars", [(313, 16), (312, 32)]),
    ((0xF9, 0xA8, 0x25), "bars", [(315, 16), (314, 32)]),
    ((0x2E, 0x7D, 0x32), "band", [(327, 16), (326, 32)]),
    ((0xAD, 0x14, 0x57), "fall", [(320, 16), (319, 32)]),
    # meter download (shortcut bar and My Shortcuts)
    ((0x37, 0x47, 0x4F), "meter", [(318, 32), (359, 32)]),
]
SPLASH_ID = 266
SPLASH_SIZE = (400, 240)
SHEET_BACK_ID = 254
SHEET_BACK_SIZE = (480, 36)


def png(width, height, pixel):
    """A PNG (8-bit RGB) of the picture that pixel(x, y) gives."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def glyph(kind, u, v):
    """Whether the point (u, v) of the unit square belongs to the glyph."""
    if kind == "drop":  # a drop: a circle with a point on top
        return (u - 0.5) ** 2 + (v - 0.62) ** 2 < 0.07 or (0.15 < v < 0.62 and abs(u - 0.5) < (v - 0.15) * 0.55)
    if kind == "lines":
        return 0.2 < u < 0.8 and any(abs(v - r) < 0.05 for r in (0.3, 0.5, 0.7))
    if kind == "ring":
        return 0.06 < (u - 0.5) ** 2 + (v - 0.5) ** 2 < 0.12
    if kind == "grid":
        return 0.15 < u < 0.85 and 0.15 < v < 0.85 and (abs(u - 0.5) < 0.04 or abs(v - 0.5) < 0.04 or
                                                        min(u - 0.15, 0.85 - u, v - 0.15, 0.85 - v) < 0.06)
    if kind == "rise":
        return 0.15 < u < 0.85 and abs(v - (0.8 - 0.6 * (u - 0.15) / 0.7)) < 0.07
    if kind == "fall":
        return 0.15 < u < 0.85 and abs(v - (0.2 + 0.6 * (u - 0.15) / 0.7)) < 0.07
    if kind == "bars":
        return any(abs(u - c) < 0.08 and v > 0.85 - h for c, h in ((0.3, 0.35), (0.5, 0.6), (0.7, 0.45))) and v < 0.85
    if kind == "band":
        return 0.15 < u < 0.85 and (0.38 < v < 0.62 or abs(v - 0.25) < 0.03 or abs(v - 0.75) < 0.03)
    if kind == "meter":
        return (0.25 < u < 0.75 and 0.12 < v < 0.88 and not (0.33 < u < 0.67 and 0.2 < v < 0.45)) or \
               (0.33 < u < 0.67 and 0.2 < v < 0.45 and abs(v - 0.32) < 0.03)
    raise ValueError(kind)


def screen_picture(colour, kind, size):
    light = tuple(c + (255 - c) * 3 // 4 for c in colour)

    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        if x == 0 or y == 0 or x == size - 1 or y == size - 1:
            return colour
        return colour if glyph(kind, u, v) else light
    return png(size, size, pixel)


def splash_picture():
    width, height = SPLASH_SIZE

    def pixel(x, y):
        t = y / height
        base = (int(0x0D + 0x30 * t), int(0x47 + 0x40 * t), int(0xA1 + 0x30 * t))
        if (x - 80) ** 2 + (y - 130) ** 2 < 40 ** 2 or (60 < y < 130 and abs(x - 80) < (y - 60) * 0.55):
            return (0xFF, 0xFF, 0xFF)
        if 150 < x < 360 and any(abs(y - r) < 4 for r in (100, 130, 160)) and x < 360 - (y - 100) * 1.5:
            return (0xBB, 0xDE, 0xFB)
        return base
    return png(width, height, pixel)


def sheet_back_picture():
    """The band along the top of the property sheets, fading to the right."""
    width, height = SHEET_BACK_SIZE

    def pixel(x, y):
        t = x / width
        return (int(0x0D + 0xB0 * t), int(0x47 + 0x90 * t), int(0xA1 + 0x50 * t))
    return png(width, height, pixel)


# The record-status mark of the meter data grid (bitmap 321): a red
# triangle with a white bar on the transparent key colour (scheme colour 52).
STATUS_ID = 321
STATUS_SIZE = (12, 12)
TRANSPARENT_KEY = (0xFF, 0x00, 0xFF)


def status_picture():
    width, height = STATUS_SIZE

    def pixel(x, y):
        half = (y + 1) * width / (2 * height)
        if abs(x + 0.5 - width / 2) > half or y < 1:
            return TRANSPARENT_KEY
        if abs(x + 0.5 - width / 2) < 1 and (3 <= y <= 7 or y == 9):
            return (0xFF, 0xFF, 0xFF)
        return (0xC6, 0x28, 0x28)
    return png(width, height, pixel)


# The meter connection's animation (clip 299): a reading travels from the
# meter on the left to the computer on the right, one frame per position.
CLIP_ID = 299
CLIP_FRAMES = 8


def clip_frame(index):
    width, height = 160, 40
    dot = 24 + index * (width - 56) // (CLIP_FRAMES - 1)

    def pixel(x, y):
        if 4 <= x < 20 and 8 <= y < 32:  # the meter
            return (0x37, 0x47, 0x4F)
        if width - 28 <= x < width - 4 and 6 <= y < 26:  # the screen
            return (0x15, 0x65, 0xC0)
        if width - 20 <= x < width - 12 and 26 <= y < 32:  # its stand
            return (0x37, 0x47, 0x4F)
        if y == 20 and 20 <= x < width - 28:  # the cable
            return (0x90, 0xA4, 0xAE)
        if (x - dot) ** 2 + (y - 20) ** 2 <= 16:  # the reading on its way
            return (0xC6, 0x28, 0x28)
        return (0xFF, 0xFF, 0xFF)
    return png(width, height, pixel)


def write_clip():
    for lang in LANGUAGES:
        folder = os.path.join(HERE, lang, "clips", str(CLIP_ID))
        os.makedirs(folder, exist_ok=True)
        for index in range(CLIP_FRAMES):
            with open(os.path.join(folder, f"{index}.png"), "wb") as f:
                f.write(clip_frame(index))


def main():
    write_clip()
    pictures = {SPLASH_ID: splash_picture(), SHEET_BACK_ID: sheet_back_picture(), STATUS_ID: status_picture()}
    for colour, kind, entries in SCREENS:
        for ident, size in entries:
            pictures[ident] = screen_picture(colour, kind, size)
    for lang in LANGUAGES:
        folder = os.path.join(HERE, lang, "bitmaps")
        os.makedirs(folder, exist_ok=True)
        for ident, data in pictures.items():
            with open(os.path.join(folder, f"{ident}.png"), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
