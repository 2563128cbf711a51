#!/usr/bin/env python3
"""Draws the toolbar's image strips from vector shapes: 18 icons side by side at 16, 24 and 32
pixels, written as 32-bit bitmaps with straight alpha into resources/ (bitmaps 134, 141, 142).

Only the standard library is used. Every shape is given in a 16 x 16 design box and sampled
4 x 4 times per pixel, so the edges are smooth at every size. Fully transparent pixels carry the
transparency colour 0xC0C0C0, which the toolbar also knows.

    python3 tools/icons/make_toolbar_strips.py [output folder]
"""
import math
import os
import struct
import sys

INK = (0x32, 0x32, 0x32)
GREY = (0x8A, 0x8A, 0x8A)
BLUE = (0x00, 0x67, 0xC0)
RED = (0xD1, 0x34, 0x38)
YELLOW = (0xFF, 0xC4, 0x00)
SUN = (0xF2, 0x9D, 0x00)
GREEN = (0x2E, 0x8B, 0x57)
PAPER = (0xFF, 0xFF, 0xFF)
KEY = (0xC0, 0xC0, 0xC0)
SAMPLES = 4


# --- shapes: each knows its bounding box and whether a design point lies inside -------------

def _seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


class Shape:
    def __init__(self, colour, box, inside):
        self.colour, self.box, self.inside = colour, box, inside


def rect(x0, y0, x1, y1, colour=INK):
    return Shape(colour, (x0, y0, x1, y1), lambda x, y: x0 <= x <= x1 and y0 <= y <= y1)


def stroke(points, width, colour=INK):
    """A polyline with round joins and caps."""
    half = width / 2
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    segments = list(zip(points, points[1:])) or [(points[0], points[0])]
    box = (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)

    def inside(x, y):
        return any(_seg_dist(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in segments)
    return Shape(colour, box, inside)


def arc(cx, cy, r, start, end, steps=24):
    """Points of a circular arc; angles in degrees, 0 to the right, 90 downwards."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


def polygon(points, colour=INK):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return Shape(colour, (min(xs), min(ys), max(xs), max(ys)), inside)


def disc(cx, cy, r, colour=INK):
    return Shape(colour, (cx - r, cy - r, cx + r, cy + r),
                 lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)


def capsule_ring(ax, ay, bx, by, r, width, colour=INK):
    """The outline of a stadium around the segment a-b: one link of a chain."""
    outer = r + width / 2
    box = (min(ax, bx) - outer, min(ay, by) - outer, max(ax, bx) + outer, max(ay, by) + outer)
    return Shape(colour, box,
                 lambda x, y: abs(_seg_dist(x, y, ax, ay, bx, by) - r) <= width / 2)


def outline(x0, y0, x1, y1, width, colour=INK):
    return stroke([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width, colour)


# --- the 18 icons, in strip order -----------------------------------------------------------

def text_lines(spans, ys, colour=INK, height=1.4):
    return [rect(a, y - height / 2, b, y + height / 2, colour) for (a, b), y in zip(spans, ys)]


LINE_YS = (2.5, 6.2, 9.8, 13.5)


def bold():
    w = 2.3
    return [stroke([(4.6, 2.4), (4.6, 13.6)], w),
            stroke([(4.6, 2.4), (8.2, 2.4)] + arc(8.2, 5.1, 2.7, 270, 450) + [(4.6, 7.8)], w),
            stroke([(4.6, 7.8), (8.8, 7.8)] + arc(8.8, 10.7, 2.9, 270, 450) + [(4.6, 13.6)], w)]


def italic():
    return [stroke([(9.6, 2.4), (6.4, 13.6)], 1.7),
            stroke([(7.0, 2.4), (12.4, 2.4)], 1.4),
            stroke([(3.6, 13.6), (9.0, 13.6)], 1.4)]


def underline():
    return [stroke([(4.4, 1.8), (4.4, 7.6)] + arc(8, 7.6, 3.6, 180, 0) + [(11.6, 1.8)], 1.7),
            rect(2.5, 13.2, 13.5, 14.6)]


def strikeout():
    s = arc(8, 4.9, 2.9, 330, 90) + arc(8, 10.7, 2.9, 270, 510)[1:]
    return [stroke(s, 1.6), rect(1.8, 7.15, 14.2, 8.45)]


def letter_a(x0, x1, top, bottom, width):
    mid = (x0 + x1) / 2
    bar_y = top + (bottom - top) * 0.64
    t = (bar_y - top) / (bottom - top)
    return [stroke([(x0, bottom), (mid, top), (x1, bottom)], width),
            stroke([(mid - (mid - x0) * t, bar_y), (mid + (x1 - mid) * t, bar_y)], width * 0.8)]


def text_colour():
    return letter_a(3.6, 12.4, 1.6, 10.8, 1.7) + [rect(1.8, 12.4, 14.2, 15.2, RED)]


def list_lines():
    return text_lines([(6.8, 14.2)] * 3, (3, 8, 13))


def ordered_list():
    w = 1.05
    one = stroke([(2.4, 2.0), (3.5, 1.2), (3.5, 4.8)], w, BLUE)
    two = stroke([(2.2, 6.6), (2.9, 6.1), (4.0, 6.1), (4.7, 6.8), (4.4, 7.7), (2.2, 9.9),
                  (4.9, 9.9)], w, BLUE)
    three = stroke([(2.3, 11.2), (4.7, 11.2), (3.4, 12.6)] + arc(3.4, 13.5, 1.2, 270, 495), w,
                   BLUE)
    return list_lines() + [one, two, three]


def unordered_list():
    return list_lines() + [disc(3.4, y, 1.55, BLUE) for y in (3, 8, 13)]


def indent_lines():
    return text_lines([(1.8, 14.2), (8, 14.2), (8, 14.2), (1.8, 14.2)], LINE_YS)


def increase_indent():
    return indent_lines() + [polygon([(1.8, 5.0), (6.2, 8.0), (1.8, 11.0)], BLUE)]


def decrease_indent():
    return indent_lines() + [polygon([(6.2, 5.0), (1.8, 8.0), (6.2, 11.0)], BLUE)]


def align(spans):
    return lambda: text_lines(spans, LINE_YS)


def horizontal_line():
    return (text_lines([(1.8, 14.2), (1.8, 10.5)], (2.5, 13.5), GREY) +
            [rect(1.2, 6.9, 14.8, 9.1, BLUE)])


def hyperlink():
    return [capsule_ring(3.9, 12.1, 6.3, 9.7, 2.5, 1.45),
            capsule_ring(9.7, 6.3, 12.1, 3.9, 2.5, 1.45),
            stroke([(6.0, 10.0), (10.0, 6.0)], 1.45, BLUE)]


def image():
    return [rect(1.5, 2.5, 14.5, 13.5, PAPER), outline(1.5, 2.5, 14.5, 13.5, 1.2),
            disc(10.6, 5.9, 1.55, SUN),
            polygon([(2.1, 12.9), (6.0, 7.4), (8.9, 11.0), (10.6, 9.3), (13.9, 12.9)], GREEN)]


def remove_format():
    return (letter_a(1.4, 9.4, 2.0, 11.6, 1.6) +
            [stroke([(10.0, 9.4), (14.2, 13.6)], 1.6, RED),
             stroke([(14.2, 9.4), (10.0, 13.6)], 1.6, RED)])


def paste_plain():
    return ([rect(2.5, 3.0, 13.5, 15.0, PAPER), outline(2.5, 3.0, 13.5, 15.0, 1.2),
             rect(5.2, 1.2, 10.8, 4.6, INK)] +
            text_lines([(4.8, 11.2)] * 3, (7.4, 10.0, 12.6), GREY, 1.2))


def back_colour():
    return [polygon([(6.0, 8.6), (11.4, 3.2), (13.8, 5.6), (8.4, 11.0)], INK),
            polygon([(6.0, 8.6), (8.4, 11.0), (6.6, 11.6), (4.2, 11.4), (4.4, 9.9)], GREY),
            rect(1.8, 12.4, 14.2, 15.2, YELLOW)]


ICONS = [bold, italic, underline, strikeout, text_colour, ordered_list, unordered_list,
         increase_indent, decrease_indent,
         align([(1.8, 14.2), (1.8, 10), (1.8, 14.2), (1.8, 10)]),
         align([(1.8, 14.2), (4, 12), (1.8, 14.2), (4, 12)]),
         align([(1.8, 14.2), (6, 14.2), (1.8, 14.2), (6, 14.2)]),
         horizontal_line, hyperlink, image, remove_format, paste_plain, back_colour]


# --- rendering ------------------------------------------------------------------------------

def render_icon(shapes, size):
    """Rows of (r, g, b, a) pixels, top row first."""
    scale = 16.0 / size
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x0, y0 = px * scale, py * scale
            near = [s for s in shapes if s.box[0] - scale <= x0 <= s.box[2] and
                    s.box[1] - scale <= y0 <= s.box[3]]
            r = g = b = hits = 0
            for oy in offsets:
                for ox in offsets:
                    x, y = x0 + ox * scale, y0 + oy * scale
                    for shape in reversed(near):
                        if shape.inside(x, y):
                            r += shape.colour[0]
                            g += shape.colour[1]
                            b += shape.colour[2]
                            hits += 1
                            break
            if hits == 0:
                row.append(KEY + (0,))
            else:
                alpha = round(255 * hits / (SAMPLES * SAMPLES))
                row.append((round(r / hits), round(g / hits), round(b / hits), alpha))
        rows.append(row)
    return rows


def write_strip(path, size):
    icons = [render_icon(make(), size) for make in ICONS]
    width = size * len(icons)
    pixels = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        for icon in icons:
            for r, g, b, a in icon[y]:
                pixels += bytes((b, g, r, a))
    header = struct.pack('<IiiHHIIiiII', 40, width, size, 1, 32, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(pixels), 0, 0,
                                      14 + len(header)))
        out.write(header)
        out.write(pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources')
    for size in (16, 24, 32):
        write_strip(os.path.join(folder, 'toolbar%d.bmp' % size), size)


if __name__ == '__main__':
    main()
