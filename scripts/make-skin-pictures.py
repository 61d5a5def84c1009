#!/usr/bin/env python3
"""Draws the skin pictures (PNG, RGBA) with the standard library only.

Run from anywhere: python3 scripts/make-skin-pictures.py
It rewrites the pictures below skins/; the colours are those of skins/STYLE.md.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'skins')


def rgba(hex_argb):
    """'#AARRGGBB' -> (r, g, b, a)."""
    v = int(hex_argb.lstrip('#'), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def blend(self, x, y, colour, cover):
        """Source-over blend of colour at coverage 0..1."""
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = colour
        sa = a / 255.0 * min(cover, 1.0)
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        mix = lambda s, d: (s * sa + d * da * (1 - sa)) / oa
        self.px[y][x] = (round(mix(r, dr)), round(mix(g, dg)), round(mix(b, db)), round(oa * 255))

    def shape(self, x0, y0, x1, y1, inside, colour):
        """Fills where inside(px, py) gives a coverage, 4x4 samples a pixel."""
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                            hits += 1
                self.blend(x, y, colour, hits / 16.0)

    def fill(self, x0, y0, x1, y1, colour):
        """Opaque rectangle without edge smoothing (large areas)."""
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = colour

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        def inside(px, py):
            cx = min(max(px, x0 + radius), x1 - radius)
            cy = min(max(py, y0 + radius), y1 - radius)
            return x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
        self.shape(x0, y0, x1, y1, inside, colour)

    def line(self, ax, ay, bx, by, width, colour):
        def inside(px, py):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
            return (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2 <= (width / 2.0) ** 2
        self.shape(min(ax, bx) - width, min(ay, by) - width, max(ax, bx) + width, max(ay, by) + width,
                   inside, colour)

    def polygon(self, points, colour):
        def inside(px, py):
            hit = False
            j = len(points) - 1
            for i in range(len(points)):
                (xi, yi), (xj, yj) = points[i], points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(min(xs), min(ys), max(xs), max(ys), inside, colour)

    def save(self, relative):
        path = os.path.join(ROOT, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
        with open(path, 'wb') as f:
            f.write(png)


# The palette (skins/STYLE.md).
PANEL = rgba('#FF1E2430')
PANEL_EDGE = rgba('#FF2E3646')
BLUE = rgba('#FF2F7CF6')
BLUE_HOT = rgba('#FF4A90FF')
BLUE_DOWN = rgba('#FF2466CC')
GREY = rgba('#FF4A5263')
GREY_HOT = rgba('#FF5A6375')
GREY_DOWN = rgba('#FF3C4352')
MUTED = rgba('#FFA3A7AE')
WHITE = rgba('#FFFFFFFF')
TILE = rgba('#FF2B3344')
TEAL = rgba('#FF19C0A2')


def strip(width, height, colours, draw):
    """A strip of len(colours) states side by side, each drawn by draw(canvas, left, colour)."""
    c = Canvas(width * len(colours), height)
    for i, colour in enumerate(colours):
        draw(c, i * width, colour)
    return c


def message_box(program):
    bg = Canvas(24, 24)
    bg.round_rect(0, 0, 24, 24, 4, PANEL_EDGE)
    bg.round_rect(1, 1, 23, 23, 3, PANEL)
    bg.save(program + '/msg/msg_background.png')

    for name, colour in (('button_normal', BLUE), ('button_hover', BLUE_HOT), ('button_down', BLUE_DOWN)):
        b = Canvas(48, 22)
        b.round_rect(0, 0, 48, 22, 4, colour)
        b.save(program + '/msg/%s.png' % name)

    strip(10, 10, (GREY, GREY_HOT, GREY_DOWN),
          lambda c, x, col: c.round_rect(x, 0, x + 10, 10, 4, col)).save(program + '/msg/msg_button_sup.png')

    def cross(c, x, col):
        if col is WHITE:
            c.round_rect(x, 0, x + 14, 14, 7, rgba('#33FFFFFF'))
        c.line(x + 3.5, 3.5, x + 10.5, 10.5, 1.6, col)
        c.line(x + 10.5, 3.5, x + 3.5, 10.5, 1.6, col)
    strip(14, 14, (MUTED, WHITE, rgba('#FFD0D4DC')), cross).save(program + '/msg/msg_close_btn.png')


def scroll_bar():
    strip(8, 30, (rgba('#FF3A4254'), rgba('#FF4D566B'), rgba('#FF5F6A82')),
          lambda c, x, col: c.round_rect(x + 1, 0, x + 7, 30, 3, col)).save('assistant/scrollbar/thumb.png')


def tile():
    icon = Canvas(72, 72)
    icon.round_rect(0, 0, 72, 72, 12, TILE)
    icon.round_rect(18, 26, 54, 50, 10, rgba('#FF3C465B'))
    icon.round_rect(23, 35.5, 33, 39.5, 1, MUTED)
    icon.round_rect(26, 32.5, 30, 42.5, 1, MUTED)
    icon.round_rect(42, 32, 46, 36, 2, TEAL)
    icon.round_rect(46, 38, 50, 42, 2, BLUE)
    icon.save('assistant/app_icon.png')

    shade = Canvas(72, 72)
    shade.round_rect(0, 0, 72, 72, 12, rgba('#B3000000'))
    shade.save('assistant/downloading_bg.png')


def installer():
    """The installer's window: 500 x 440 backgrounds, edit frames, buttons."""
    title = rgba('#FF161C28')

    def background(name, accent):
        c = Canvas(500, 440)
        c.fill(0, 0, 500, 440, PANEL_EDGE)
        c.fill(1, 1, 499, 439, PANEL)
        c.fill(1, 1, 499, 36, title)
        c.fill(1, 36, 499, 236, rgba('#FF232B3A'))
        if accent:
            accent(c)
        c.save('installer/%s.png' % name)

    def logo(c):
        c.round_rect(206, 70, 294, 158, 18, BLUE)
        c.round_rect(226, 100, 274, 132, 10, rgba('#FFE8F0FF'))
        c.round_rect(234, 111, 246, 115, 1, BLUE)
        c.round_rect(238, 107, 242, 119, 1, BLUE)
        c.round_rect(256, 108, 261, 113, 2.5, TEAL)
        c.round_rect(262, 115, 267, 120, 2.5, BLUE)

    def slide(colour, count):
        def draw(c):
            for i in range(count):
                x = 120 + i * 90
                c.round_rect(x, 90, x + 72, 162, 12, TILE)
                c.round_rect(x + 18, 114, x + 54, 138, 8, colour)
        return draw

    background('setup_wnd_back', logo)
    background('setup_wnd_back_start', logo)
    background('setup_wnd_back1', slide(TEAL, 3))
    background('setup_wnd_back2', slide(BLUE_HOT, 3))

    def done(c):
        logo(c)
        c.line(228, 190, 244, 206, 5, TEAL)
        c.line(244, 206, 274, 176, 5, TEAL)
    background('setup_wnd_back_end', done)

    def edit_frame(c, x, col):
        c.round_rect(x, 0, x + 10, 10, 4, col)
        c.round_rect(x + 1, 1, x + 9, 9, 3, title)
    strip(10, 10, (PANEL_EDGE, GREY_HOT, BLUE), edit_frame).save('installer/browse_button.png')
    strip(10, 10, (rgba('#FFE5484D'),), edit_frame).save('installer/error_edit_bg.png')
    strip(10, 10, (BLUE, BLUE_HOT, BLUE_DOWN, GREY),
          lambda c, x, col: c.round_rect(x, 0, x + 10, 10, 4, col)).save('installer/install_btn.png')
    strip(10, 10, (GREY, GREY_HOT, GREY_DOWN),
          lambda c, x, col: c.round_rect(x, 0, x + 10, 10, 4, col)).save('installer/plain_btn.png')

    def box(c, x, col):
        c.round_rect(x + 1, 1, x + 15, 15, 3, MUTED)
        c.round_rect(x + 2, 2, x + 14, 14, 2, PANEL if col is None else TEAL)
        if col is not None:
            c.line(x + 4, 8, x + 7, 11, 1.8, WHITE)
            c.line(x + 7, 11, x + 12, 5, 1.8, WHITE)
    c = Canvas(32, 16)
    box(c, 0, None)
    box(c, 16, TEAL)
    c.save('installer/check.png')

    back = Canvas(10, 8)
    back.round_rect(0, 0, 10, 8, 4, rgba('#FF2E3646'))
    back.save('installer/progress_back.png')
    fore = Canvas(10, 8)
    fore.round_rect(0, 0, 10, 8, 4, TEAL)
    fore.save('installer/progress_fore.png')

    def minus(c, x, col):
        if col is WHITE:
            c.round_rect(x, 0, x + 14, 14, 7, rgba('#33FFFFFF'))
        c.line(x + 3.5, 7, x + 10.5, 7, 1.6, col)
    strip(14, 14, (MUTED, WHITE, rgba('#FFD0D4DC')), minus).save('installer/min_btn.png')


if __name__ == '__main__':
    message_box('assistant')
    message_box('installer')
    installer()
    scroll_bar()
    tile()
