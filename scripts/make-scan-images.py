#!/usr/bin/env python3
"""Draws the scan view's built-in images (corner marks, scan line, back and flashlight buttons)
into plugins/scanners/qml/images. Only the standard library: each image is a set of shapes, sampled 4 x 4
per pixel for smooth edges, written as an RGBA PNG one pixel per point, as the simulated screen shows it."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plugins", "scanners", "qml", "images")
SCALE = 1
GREEN = (33, 208, 91, 255)
WHITE = (255, 255, 255, 255)
LIT = (255, 214, 10, 255)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in pixels[y * width:(y + 1) * width] for v in px)
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(name, points_w, points_h, layers):
    """layers: list of (colour, inside(x, y) in points)."""
    w, h = points_w * SCALE, points_h * SCALE
    pixels = []
    for py in range(h):
        for px in range(w):
            r = g = b = a = 0.0
            for colour, inside in layers:
                hits = sum(inside((px + (i + 0.5) / 4) / SCALE, (py + (j + 0.5) / 4) / SCALE)
                           for i in range(4) for j in range(4)) / 16.0
                alpha = hits * colour[3] / 255.0
                r = colour[0] * alpha + r * (1 - alpha)
                g = colour[1] * alpha + g * (1 - alpha)
                b = colour[2] * alpha + b * (1 - alpha)
                a = alpha + a * (1 - alpha)
            if a > 0:
                r, g, b = r / a, g / a, b / a
            pixels.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
    write_png(os.path.join(OUT, name + ".png"), w, h, pixels)


def segment(x1, y1, x2, y2, width):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= width / 2
    return inside


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= width / 2


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def corner(name, flip_x, flip_y):
    size = 18.0

    def inside(x, y):
        x = size - x if flip_x else x
        y = size - y if flip_y else y
        return (x <= 4 and y <= size) or (y <= 4 and x <= size)
    render(name, 18, 18, [(GREEN, inside)])


def scan_line():
    width, height = 220, 6

    def glow(x, y):
        return abs(y - height / 2) <= 2.5 * math.sin(math.pi * x / width) ** 0.5

    render("QRCodeScanLine", width, height, [((33, 208, 91, 110), glow),
                                             (GREEN, lambda x, y: abs(y - height / 2) <= 0.8 and 8 < x < width - 8)])


def down():
    arrow = union(segment(12, 16, 20, 24, 2.5), segment(20, 24, 28, 16, 2.5))
    render("Down", 40, 40, [(WHITE, ring(20, 20, 17, 2)), (WHITE, arrow)])


def flashlight(name, lit):
    def head(x, y):  # a trapezoid, wide at the top
        if not 9 <= y <= 17:
            return False
        half = 8 - (y - 9) * 0.5
        return abs(x - 20) <= half

    def handle(x, y):
        return abs(x - 20) <= 4 and 17 <= y <= 32

    outline = union(segment(12, 9, 28, 9, 2), segment(12, 9, 16, 17, 2), segment(28, 9, 24, 17, 2),
                    segment(16, 17, 16, 32, 2), segment(24, 17, 24, 32, 2), segment(16, 32, 24, 32, 2),
                    segment(19, 21, 21, 21, 2))
    layers = [(WHITE, ring(20, 20, 19, 1.5))]
    if lit:
        rays = union(segment(20, 1.5, 20, 5.5, 1.5), segment(11, 3.5, 13, 7, 1.5), segment(29, 3.5, 27, 7, 1.5))
        layers += [(LIT, union(head, handle)), (LIT, rays)]
    layers.append((WHITE, outline))
    render(name, 40, 40, layers)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    corner("ScanQR1", False, False)
    corner("ScanQR2", True, False)
    corner("ScanQR3", False, True)
    corner("ScanQR4", True, True)
    scan_line()
    down()
    flashlight("Flashlight_N", False)
    flashlight("Flashlight_H", True)
