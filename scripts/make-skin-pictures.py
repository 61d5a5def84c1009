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


def message_box():
    bg = Canvas(24, 24)
    bg.round_rect(0, 0, 24, 24, 4, PANEL_EDGE)
    bg.round_rect(1, 1, 23, 23, 3, PANEL)
    bg.save('msg/msg_background.png')

    for name, colour in (('button_normal', BLUE), ('button_hover', BLUE_HOT), ('button_down', BLUE_DOWN)):
        b = Canvas(48, 22)
        b.round_rect(0, 0, 48, 22, 4, colour)
        b.save('msg/%s.png' % name)

    strip(10, 10, (GREY, GREY_HOT, GREY_DOWN),
          lambda c, x, col: c.round_rect(x, 0, x + 10, 10, 4, col)).save('msg/msg_button_sup.png')

    def cross(c, x, col):
        if col is WHITE:
            c.round_rect(x, 0, x + 14, 14, 7, rgba('#33FFFFFF'))
        c.line(x + 3.5, 3.5, x + 10.5, 10.5, 1.6, col)
        c.line(x + 10.5, 3.5, x + 3.5, 10.5, 1.6, col)
    strip(14, 14, (MUTED, WHITE, rgba('#FFD0D4DC')), cross).save('msg/msg_close_btn.png')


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


TITLE = rgba('#FF161C28')


def tile_states():
    frame = Canvas(106, 110)
    frame.round_rect(0, 0, 106, 110, 12, rgba('#2619C0A2'))
    frame.round_rect(0, 0, 106, 2, 1, TEAL)
    frame.save('assistant/gameItem_bg_hover.png')

    fg = Canvas(72, 72)
    for y in range(72):
        for x in range(72):
            if x < 1 or y < 1 or x > 70 or y > 70:
                fg.blend(x, y, PANEL_EDGE, 1.0)
    fg.save('assistant/icon_fg.png')

    pause = Canvas(24, 24)
    pause.round_rect(0, 0, 24, 24, 12, rgba('#CC000000'))
    pause.round_rect(7, 6, 10.5, 18, 1, WHITE)
    pause.round_rect(13.5, 6, 17, 18, 1, WHITE)
    pause.save('assistant/pause.png')

    cont = Canvas(24, 24)
    cont.round_rect(0, 0, 24, 24, 12, rgba('#CC000000'))
    cont.polygon([(9, 6), (18, 12), (9, 18)], WHITE)
    cont.save('assistant/continue.png')

    for name, colour in (('normal', TILE), ('hover', rgba('#FF333C50')), ('down', rgba('#FF252C3A'))):
        add = Canvas(76, 76)
        add.round_rect(0, 0, 76, 76, 12, colour)
        add.round_rect(36, 22, 40, 54, 2, MUTED)
        add.round_rect(22, 36, 54, 40, 2, MUTED)
        add.save('assistant/gameitem_add_%s.png' % name)

    # An arc that turns 40 degrees a frame.
    for folder in ('loadingicon', 'loadingbrowser'):
        for frame_no in range(1, 10):
            c = Canvas(42, 42)
            for i in range(12):
                angle = math.radians(frame_no * 40 + i * 20)
                alpha = int(255 * (i + 1) / 12)
                x, y = 21 + 15 * math.sin(angle), 21 - 15 * math.cos(angle)
                c.round_rect(x - 2.5, y - 2.5, x + 2.5, y + 2.5, 2.5, (25, 192, 162, alpha))
            c.save('assistant/%s/ad_loading0%d.png' % (folder, frame_no))


def main_window():
    bg = Canvas(24, 24)
    bg.round_rect(0, 0, 24, 24, 5, PANEL_EDGE)
    bg.round_rect(1, 1, 23, 23, 4, PANEL)
    bg.save('assistant/main_bg.png')

    def tab(c, x, col):
        c.round_rect(x, 0, x + 180, 70, 0, col)
        if col is not TITLE:
            c.round_rect(x + 40, 66, x + 140, 70, 1, TEAL)
    for name in ('locationgame', 'webgame', 'packagecenter'):
        strip(180, 70, (TITLE, rgba('#FF1C2330'), rgba('#FF1E2430')), tab).save('assistant/%s.png' % name)

    def button(draw):
        def state(c, x, col):
            if col is not MUTED:
                c.round_rect(x + 2, 2, x + 32, 32, 6, rgba('#22FFFFFF') if col is WHITE else rgba('#14FFFFFF'))
            draw(c, x, col)
        return state

    def play(c, x, col):
        c.polygon([(x + 13, 10), (x + 24, 17), (x + 13, 24)], col)

    def group(c, x, col):
        c.round_rect(x + 10, 10, x + 24, 21, 4, col)
        c.polygon([(x + 13, 20), (x + 13, 25), (x + 18, 20)], col)

    def menu(c, x, col):
        for y in (11, 16, 21):
            c.round_rect(x + 10, y, x + 24, y + 2, 1, col)

    def minimise(c, x, col):
        c.round_rect(x + 10, 17, x + 24, 19, 1, col)

    def close(c, x, col):
        c.line(x + 11, 11, x + 23, 23, 2, col)
        c.line(x + 23, 11, x + 11, 23, 2, col)

    for name, draw in (('launchplayer', play), ('qqgroup', group), ('titlemenu', menu), ('min', minimise),
                       ('close', close)):
        strip(34, 34, (MUTED, WHITE, rgba('#FFD0D4DC')), button(draw)).save('assistant/title_%s.png' % name)

    logo = Canvas(36, 36)
    logo.round_rect(0, 0, 36, 36, 8, TEAL)
    logo.polygon([(13, 9), (27, 18), (13, 27)], WHITE)
    logo.save('assistant/logo.png')

    empty = Canvas(96, 96)
    empty.round_rect(8, 20, 88, 76, 12, TILE)
    empty.round_rect(44, 30, 52, 66, 3, MUTED)
    empty.round_rect(30, 44, 66, 52, 3, MUTED)
    empty.save('assistant/nogame.png')

    search = Canvas(18, 18)
    for i in range(24):
        a = math.radians(i * 15)
        search.round_rect(7.5 + 5 * math.cos(a) - 0.8, 7.5 + 5 * math.sin(a) - 0.8,
                          7.5 + 5 * math.cos(a) + 0.8, 7.5 + 5 * math.sin(a) + 0.8, 0.8, MUTED)
    search.line(11.5, 11.5, 16, 16, 2, MUTED)
    search.save('assistant/search.png')

    edit = Canvas(24, 24)
    edit.round_rect(0, 0, 24, 24, 4, rgba('#FF2B3344'))
    edit.save('assistant/edit_bg.png')

    for name, colour in (('progress_bg', rgba('#FF2B3344')), ('progress_fg', TEAL)):
        bar = Canvas(24, 8)
        bar.round_rect(0, 0, 24, 8, 4, colour)
        bar.save('assistant/%s.png' % name)

    for name, colour in (('side_button', rgba('#FF232A38')), ('side_button_hot', rgba('#FF2B3344'))):
        b = Canvas(24, 24)
        b.round_rect(0, 0, 24, 24, 4, colour)
        b.save('assistant/%s.png' % name)


def secondary_windows():
    """The popup menu, the radio and check pictures and the about logo."""
    menu = Canvas(24, 24)
    menu.round_rect(0, 0, 24, 24, 4, PANEL_EDGE)
    menu.round_rect(1, 1, 23, 23, 3, rgba('#FF232A38'))
    menu.save('assistant/menuback_bg.png')

    def radio(selected):
        def state(c, x, col):
            c.round_rect(x + 1, 1, x + 13, 13, 6, col)
            c.round_rect(x + 2.2, 2.2, x + 11.8, 11.8, 4.8, PANEL)
            if selected:
                c.round_rect(x + 4, 4, x + 10, 10, 3, TEAL)
        return state

    def check(selected):
        def state(c, x, col):
            c.round_rect(x + 1, 1, x + 13, 13, 2, TEAL if selected else col)
            if selected:
                c.line(x + 4, 7.2, x + 6.2, 9.6, 1.6, WHITE)
                c.line(x + 6.2, 9.6, x + 10.4, 4.6, 1.6, WHITE)
            else:
                c.round_rect(x + 2.2, 2.2, x + 11.8, 11.8, 1.5, PANEL)
        return state

    states = (MUTED, WHITE, rgba('#FFD0D4DC'))
    strip(14, 14, states, radio(False)).save('assistant/radio_unselected.png')
    strip(14, 14, states, radio(True)).save('assistant/radio_selected.png')
    strip(14, 14, states, check(False)).save('assistant/checkbox_unselected.png')
    strip(14, 14, states, check(True)).save('assistant/checkbox_selected.png')

    logo = Canvas(134, 116)
    logo.round_rect(27, 8, 107, 88, 18, TEAL)
    logo.polygon([(56, 28), (84, 48), (56, 68)], WHITE)
    logo.round_rect(37, 98, 97, 102, 2, rgba('#FF2E3646'))
    logo.save('assistant/about_icon.png')


def save_icon(canvases, relative):
    """An .ico of 32-bit bitmaps (with their AND masks), one image per canvas."""
    images = []
    for c in canvases:
        header = struct.pack('<IiiHHIIiiII', 40, c.w, c.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = b''.join(struct.pack('4B', b, g, r, a) for row in reversed(c.px) for (r, g, b, a) in row)
        mask_row = ((c.w + 31) // 32) * 4
        images.append(header + pixels + b'\x00' * (mask_row * c.h))
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, image in zip(canvases, images):
        data += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    path = os.path.join(ROOT, '..', relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data + b''.join(images))


def program_icon():
    """The assistant's icon (resource 107: windows and the tray), 16 and 32 pixels."""
    sizes = []
    for n in (16, 32):
        c = Canvas(n, n)
        k = n / 36.0
        c.round_rect(0, 0, n, n, 8 * k, TEAL)
        c.polygon([(13 * k, 9 * k), (27 * k, 18 * k), (13 * k, 27 * k)], WHITE)
        sizes.append(c)
    save_icon(sizes, 'assistant/app/res/zpmarket.ico')


def right_column():
    """Rows of the recommended list and of the multi-instance list."""
    fg = Canvas(40, 40)
    for y in range(40):
        for x in range(40):
            if x < 1 or y < 1 or x > 38 or y > 38:
                fg.blend(x, y, PANEL_EDGE, 1.0)
    fg.save('assistant/grateful_icon_fg.png')

    hot = Canvas(232, 60)
    hot.round_rect(0, 0, 232, 60, 4, rgba('#FF232A38'))
    hot.save('assistant/gratefulgameitem_hotbg.png')

    strip(48, 22, (BLUE, BLUE_HOT, BLUE_DOWN),
          lambda c, x, col: c.round_rect(x, 0, x + 48, 22, 4, col)).save('assistant/row_button.png')

    def pencil(c, x, col):
        c.line(x + 4, 12, x + 11, 5, 2, col)
        c.line(x + 3, 13, x + 5, 13, 2, col)

    def cross(c, x, col):
        c.line(x + 4, 4, x + 12, 12, 2, col)
        c.line(x + 12, 4, x + 4, 12, 2, col)
    strip(16, 16, (MUTED, WHITE, TEAL), pencil).save('assistant/mul_edit.png')
    strip(16, 16, (MUTED, WHITE, rgba('#FFE5484D')), cross).save('assistant/mul_del.png')


if __name__ == '__main__':
    message_box()
    installer()
    scroll_bar()
    tile()
    tile_states()
    main_window()
    secondary_windows()
    program_icon()
    right_column()
