#!/usr/bin/env python3
"""Draws the window's fallback pictures (16x16 PNG) and the program icon (PNG and SVG).

The desktop's icon theme comes first; these stand in where the theme lacks a name. They are
drawn here rather than by hand so that a colour or a shape is changed in one place.
Run from this folder: python3 draw_icons.py
"""
import math
import struct
import zlib

INK = "#2e3436"
WHITE = "#ffffff"
PAPER = "#f6f6f2"
GREY = "#babdb6"
DGREY = "#555753"
GREEN = "#4e9a06"
LGREEN = "#8ae234"
RED = "#cc0000"
LRED = "#ef2929"
BLUE = "#3465a4"
LBLUE = "#729fcf"
PALE = "#dbe6f3"
YELLOW = "#fce94f"
DYELLOW = "#c4a000"
ORANGE = "#e77645"
BROWN = "#8f5902"


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[None] * size for _ in range(size)]

    def dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, line=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                c = line if edge and line else fill
                if c:
                    self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, fill=None, line=None):
        for y in range(self.size):
            for x in range(self.size):
                d = math.hypot(x - cx, y - cy)
                if line and r - 1 < d <= r:
                    self.dot(x, y, line)
                elif fill and d <= r - (1 if line else 0):
                    self.dot(x, y, fill)

    def plus(self, cx, cy, arm, fill, line, half=2):
        def inside(x, y):
            return (abs(x - cx) <= half and abs(y - cy) <= arm) or \
                (abs(y - cy) <= half and abs(x - cx) <= arm)
        for y in range(self.size):
            for x in range(self.size):
                if inside(x, y):
                    edge = any(not inside(x + dx, y + dy)
                               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    self.dot(x, y, line if edge else fill)


def page(c, x0=2, y0=1, x1=12, y1=14):
    c.rect(x0, y0, x1, y1, PAPER, INK)
    c.line(x1 - 3, y0, x1, y0 + 3, INK)
    for y in range(y0, y0 + 3):
        for x in range(x1 - 2 + (y - y0), x1 + 1):
            c.dot(x, y, None)
    c.line(x1 - 3, y0, x1 - 3, y0 + 3, INK)
    c.line(x1 - 3, y0 + 3, x1, y0 + 3, INK)


def floppy(c):
    c.rect(1, 1, 14, 14, BLUE, INK)
    c.rect(4, 2, 11, 6, WHITE, None)
    c.rect(9, 3, 10, 5, DGREY)
    c.rect(4, 9, 11, 14, GREY, INK)
    c.rect(5, 10, 6, 13, DGREY)


def handset(c, colour, dark):
    """A telephone handset: a thick arc bulging to the lower left with an ear and a mouth pad."""
    cx, cy, r = 9.5, 6.5, 7.0
    for y in range(c.size):
        for x in range(c.size):
            d = math.hypot(x - cx, y - cy)
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            if 55 <= a <= 215 and r - 2.6 <= d <= r:
                c.dot(x, y, colour)
    for ang in (48, 222):
        px = cx + (r - 1.5) * math.cos(math.radians(ang))
        py = cy + (r - 1.5) * math.sin(math.radians(ang))
        c.disc(px, py, 2.6, colour, dark)


def icons():
    out = {}

    c = Canvas(16)
    c.plus(7, 8, 6, LGREEN, GREEN)
    out["add"] = c

    c = Canvas(16)
    c.rect(1, 1, 7, 4, PALE, BLUE)
    c.line(3, 5, 3, 11, DGREY)
    c.line(3, 11, 6, 11, DGREY)
    c.plus(11, 11, 4, LGREEN, GREEN, 1)
    out["add_child"] = c

    c = Canvas(16)
    page(c)
    c.disc(12, 12, 3.2, YELLOW, DYELLOW)
    out["new"] = c

    c = Canvas(16)
    c.rect(1, 3, 6, 4, DYELLOW)
    c.rect(1, 4, 13, 13, YELLOW, DYELLOW)
    c.rect(3, 7, 15, 13, "#edd400", DYELLOW)
    out["open"] = c

    c = Canvas(16)
    floppy(c)
    out["save"] = c

    c = Canvas(16)
    floppy(c)
    c.line(8, 15, 15, 8, ORANGE)
    c.line(9, 15, 15, 9, BROWN)
    c.dot(8, 15, INK)
    out["save_as"] = c

    c = Canvas(16)
    c.rect(4, 1, 11, 6, WHITE, INK)
    c.rect(1, 6, 14, 11, GREY, INK)
    c.rect(4, 10, 11, 14, WHITE, INK)
    c.dot(12, 8, GREEN)
    out["print"] = c

    c = Canvas(16)
    c.rect(1, 1, 9, 11, PAPER, INK)
    c.rect(6, 4, 14, 14, WHITE, INK)
    for y in (7, 9, 11):
        c.line(8, y, 12, y, GREY)
    out["copy"] = c

    c = Canvas(16)
    c.line(5, 1, 9, 9, DGREY)
    c.line(10, 1, 6, 9, DGREY)
    c.disc(4.5, 12, 2.6, None, RED)
    c.disc(10.5, 12, 2.6, None, RED)
    out["cut"] = c

    c = Canvas(16)
    c.rect(2, 2, 13, 15, "#c17d11", BROWN)
    c.rect(5, 1, 10, 3, GREY, INK)
    c.rect(4, 5, 11, 13, WHITE, INK)
    out["paste"] = c

    c = Canvas(16)
    for d in range(-1, 2):
        c.line(3 + d, 3, 12 + d, 12, RED)
        c.line(12 + d, 3, 3 + d, 12, RED)
    out["delete"] = c

    c = Canvas(16)
    c.disc(6, 6, 4.6, PALE, INK)
    for d in range(0, 2):
        c.line(9 + d, 10, 13 + d, 14, BROWN)
    out["find"] = c

    c = Canvas(16)
    for i, h in enumerate((3, 6, 9, 12)):
        c.rect(1 + i * 4, 14 - h, 3 + i * 4, 14, LBLUE, BLUE)
    out["sort"] = c

    c = Canvas(16)
    handset(c, GREEN, "#2d5f04")
    out["call_start"] = c

    c = Canvas(16)
    handset(c, RED, "#8b0000")
    out["call_stop"] = c

    c = Canvas(16)
    c.rect(1, 3, 14, 12, WHITE, INK)
    c.line(1, 3, 7, 8, DGREY)
    c.line(14, 3, 8, 8, DGREY)
    out["mail"] = c

    c = Canvas(16)
    c.disc(7.5, 7.5, 7, LBLUE, BLUE)
    c.rect(3, 4, 6, 7, GREEN)
    c.rect(8, 8, 11, 11, GREEN)
    c.rect(9, 3, 10, 4, GREEN)
    out["web"] = c

    c = Canvas(16)
    c.disc(7.5, 7.5, 7, BLUE, "#204a87")
    for (x, y) in [(6, 4), (7, 3), (8, 3), (9, 4), (9, 5), (8, 6), (7, 7), (7, 8), (7, 11)]:
        c.rect(x, y, x, y, WHITE)
    c.dot(6, 3, WHITE)
    c.dot(10, 5, WHITE)
    c.dot(8, 7, WHITE)
    c.dot(8, 11, WHITE)
    out["help"] = c

    c = Canvas(16)
    c.disc(7.5, 7.5, 7, BLUE, "#204a87")
    c.rect(7, 3, 8, 4, WHITE)
    c.rect(7, 6, 8, 12, WHITE)
    c.dot(6, 6, WHITE)
    c.rect(6, 12, 9, 12, WHITE)
    out["about"] = c

    c = Canvas(16)
    c.rect(2, 1, 9, 14, "#c17d11", BROWN)
    c.dot(8, 8, YELLOW)
    c.line(10, 8, 15, 8, RED)
    c.line(13, 6, 15, 8, RED)
    c.line(13, 10, 15, 8, RED)
    out["exit"] = c

    c = Canvas(16)
    c.disc(7.5, 7.5, 7, WHITE, INK)
    c.line(7, 3, 7, 8, INK)
    c.line(8, 3, 8, 8, INK)
    c.line(8, 8, 11, 10, RED)
    out["timer"] = c

    c = Canvas(16)
    c.disc(4.5, 8, 3.6, YELLOW, DYELLOW)
    c.rect(3, 7, 4, 8, INK)
    c.rect(8, 7, 15, 8, YELLOW, DYELLOW)
    c.rect(12, 9, 13, 11, DYELLOW)
    out["password"] = c

    c = Canvas(16)
    c.rect(1, 12, 14, 14, GREY, INK)
    for d in range(0, 2):
        c.line(4 + d, 11, 12 + d, 3, ORANGE)
    c.line(12, 2, 14, 4, DGREY)
    c.dot(3, 11, INK)
    out["rename"] = c

    return out


def program_icon(size):
    """An address book in the window's colours whose page carries a small tree."""
    c = Canvas(size)
    s = size / 48.0

    def S(v):
        return int(round(v * s))

    c.rect(S(6), S(3), S(43), S(45), "#bacbd6", "#204a87")
    c.rect(S(6), S(3), S(12), S(45), ORANGE, "#a0401a")
    c.rect(S(16), S(8), S(39), S(40), WHITE, DGREY)
    dot = max(1.6, 2.6 * s)
    nodes = [(20, 13), (26, 21), (26, 29), (32, 36)]
    c.line(S(20), S(13), S(20), S(29), INK)
    c.line(S(20), S(21), S(26), S(21), INK)
    c.line(S(20), S(29), S(26), S(29), INK)
    c.line(S(26), S(29), S(26), S(36), INK)
    c.line(S(26), S(36), S(32), S(36), INK)
    for (x, y) in nodes:
        c.disc(S(x), S(y), dot, LBLUE, BLUE)
    for (x, y) in nodes[1:3]:
        c.line(S(x + 4), S(y), S(x + 10), S(y), GREY)
    for ring in (13, 24, 35):
        c.rect(S(4), S(ring), S(8), S(ring + 1), DGREY)
    return c


def write_program_svg(path):
    """The program icon of program_icon() as shapes, for the desktop's scalable icon theme."""
    def box(x0, y0, x1, y1, fill, line=None, radius=0):
        # The pixel drawing's rectangles include both end pixels; a 1-unit stroke sits on
        # the centres of the border pixels.
        if line:
            return (f'<rect x="{x0 + 0.5}" y="{y0 + 0.5}" width="{x1 - x0}" height="{y1 - y0}" '
                    f'rx="{radius}" fill="{fill}" stroke="{line}"/>')
        return f'<rect x="{x0}" y="{y0}" width="{x1 - x0 + 1}" height="{y1 - y0 + 1}" fill="{fill}"/>'

    def segment(x0, y0, x1, y1, colour):
        return (f'<line x1="{x0 + 0.5}" y1="{y0 + 0.5}" x2="{x1 + 0.5}" y2="{y1 + 0.5}" '
                f'stroke="{colour}" stroke-linecap="round"/>')

    nodes = [(20, 13), (26, 21), (26, 29), (32, 36)]
    shapes = [
        box(6, 3, 43, 45, "#bacbd6", "#204a87", 1.5),
        box(6, 3, 12, 45, ORANGE, "#a0401a", 1.5),
        box(16, 8, 39, 40, WHITE, DGREY),
        segment(20, 13, 20, 29, INK),
        segment(20, 21, 26, 21, INK),
        segment(20, 29, 26, 29, INK),
        segment(26, 29, 26, 36, INK),
        segment(26, 36, 32, 36, INK),
    ]
    shapes += [f'<circle cx="{x + 0.5}" cy="{y + 0.5}" r="2.6" fill="{LBLUE}" stroke="{BLUE}" '
               f'stroke-width="0.8"/>' for (x, y) in nodes]
    shapes += [segment(x + 4, y, x + 10, y, GREY) for (x, y) in nodes[1:3]]
    shapes += [box(4, ring, 8, ring + 1, DGREY) for ring in (13, 24, 35)]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">',
             '<title>Kalepo</title>']
    lines += ["  " + shape for shape in shapes]
    lines.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(canvas, path):
    raw = b""
    for row in canvas.px:
        raw += b"\x00"
        for c in row:
            if c:
                raw += bytes(int(c[i:i + 2], 16) for i in (1, 3, 5)) + b"\xff"
            else:
                raw += b"\x00\x00\x00\x00"

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    # PNG rather than XPM: a PNG's size is read from its header and its pixels are decoded by
    # zlib, where an XPM is text to parse before the window can show its buttons.
    for name, canvas in icons().items():
        write_png(canvas, f"{name}.png")
    write_png(program_icon(32), "kalepo-32.png")
    write_png(program_icon(48), "kalepo.png")
    write_program_svg("kalepo.svg")
