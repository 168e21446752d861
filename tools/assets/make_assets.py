#!/usr/bin/env python3
"""Draws the program's pictures: the logo, the window icon and the help glyph.

Every picture is drawn from shapes at the size it is used, not scaled from a
bitmap, so each one is sharp at its own size: the logo for 96, 120, 144 and
192 DPI, the glyph likewise, and every image of the icon. Edges are smoothed
by the distance of each pixel's centre to the shape's outline.

Only the standard library is needed; PNG is written with zlib.
Run:  python3 tools/assets/make_assets.py [assets folder]

The build runs it a second way, to make the pictures ready to draw from the
PNGs in assets/ (their sources):
      python3 tools/assets/make_assets.py --bitmaps OUTPUT_FOLDER [assets folder]
writes each PNG picture as a 32-bit bitmap with premultiplied alpha (NAME.bmp,
rows top-down), which the program draws as it is: it loads no decoder.
"""
import math
import os
import struct
import sys
import zlib


# --- shapes as signed distances (negative inside), in design units ----------

def d_round_rect(x, y, left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def d_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def d_segment(x, y, ax, ay, bx, by, half_width):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - vx * t, py - vy * t) - half_width


def d_arc(x, y, cx, cy, r, half_width, start, end):
    """A ring stroke from angle start to end (degrees, y downwards, clockwise)."""
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    s, e = start % 360, (end - start) % 360
    if (angle - s) % 360 <= e:
        return abs(math.hypot(x - cx, y - cy) - r) - half_width
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in (start, end)]
    return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half_width


def d_triangle(x, y, a, b, c):
    # Distance to a convex triangle, outline by segments.
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    signs = [side(a, b), side(b, c), side(c, a)]
    inside = all(s >= 0 for s in signs) or all(s <= 0 for s in signs)
    edge = min(d_segment(x, y, *p, *q, 0.0) for p, q in ((a, b), (b, c), (c, a)))
    return -edge if inside else edge


# --- painting -------------------------------------------------------------

class Canvas:
    def __init__(self, size, units):
        self.size = size
        self.scale = units / size          # design units per pixel
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # straight RGBA, 0..1

    def fill(self, distance, colour, opacity=1.0):
        """Paints colour (r, g, b in 0..255, or a function of x, y) where distance(x, y) < 0."""
        for py in range(self.size):
            for px in range(self.size):
                x, y = (px + 0.5) * self.scale, (py + 0.5) * self.scale
                d = distance(x, y) / self.scale    # in pixels
                cover = max(0.0, min(1.0, 0.5 - d)) * opacity
                if cover <= 0:
                    continue
                r, g, b = colour(x, y) if callable(colour) else colour
                dst = self.pixels[py * self.size + px]
                out_a = cover + dst[3] * (1 - cover)
                for i, c in enumerate((r / 255, g / 255, b / 255)):
                    dst[i] = (c * cover + dst[i] * dst[3] * (1 - cover)) / out_a
                dst[3] = out_a

    def rgba_rows(self):
        rows = []
        for py in range(self.size):
            row = bytearray()
            for px in range(self.size):
                r, g, b, a = self.pixels[py * self.size + px]
                row += bytes(round(v * 255) for v in (r, g, b, a))
            rows.append(bytes(row))
        return rows


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def draw_logo(size, detailed=True):
    """A dock on a tile: a shelf carrying three app icons, under a circular
    arrow that stands for saving and putting back the dock's setup. Designed
    on 128 units; a margin keeps it whole inside a 121-pixel frame."""
    c = Canvas(size, 128.0)
    top, bottom = (26, 60, 110), (14, 132, 160)
    c.fill(lambda x, y: d_round_rect(x, y, 8, 8, 120, 120, 22),
           lambda x, y: mix(top, bottom, (y - 8) / 112))
    # A soft highlight on the upper half of the tile.
    c.fill(lambda x, y: max(d_round_rect(x, y, 12, 12, 116, 116, 18), y - 62), (255, 255, 255), 0.10)
    # The dock shelf: a wide, flat trapezoid.
    shelf = lambda x, y: max(d_round_rect(x, y, 18, 90, 110, 104, 4),
                             -(y - 90) * 0.0 + (abs(x - 64) - (46 - (104 - y) * 0.5)))
    c.fill(shelf, (225, 240, 250), 0.85)
    # Three icons on the shelf.
    for left, colour in ((26, (255, 160, 40)), (53, (120, 200, 80)), (80, (190, 110, 230))):
        c.fill(lambda x, y, l=left: d_round_rect(x, y, l, 70, l + 22, 92, 5), colour)
        c.fill(lambda x, y, l=left: max(d_round_rect(x, y, l, 70, l + 22, 92, 5), y - 78),
               (255, 255, 255), 0.25)
    if detailed:
        # The circular arrow above the icons.
        c.fill(lambda x, y: d_arc(x, y, 64, 42, 19, 4.2, 200, 480), (255, 255, 255))
        tip_angle = math.radians(120)
        tx, ty = 64 + 19 * math.cos(tip_angle), 42 + 19 * math.sin(tip_angle)
        c.fill(lambda x, y: d_triangle(x, y, (tx - 13, ty - 2), (tx + 7, ty - 9), (tx + 2, ty + 12)) - 0.5,
               (255, 255, 255))
    return c


def draw_icon(size):
    # The smallest images leave out the arrow, which would only blur.
    return draw_logo(size, detailed=size >= 32)


def draw_help_glyph(size):
    """The help button's question mark, designed on 18 units."""
    c = Canvas(size, 18.0)
    blue = (16, 72, 168)
    c.fill(lambda x, y: min(d_arc(x, y, 9, 6.3, 3.6, 1.25, 180, 405),
                            d_segment(x, y, 9 + 3.6 * math.cos(math.radians(45)),
                                      6.3 + 3.6 * math.sin(math.radians(45)), 9, 10.4, 1.25),
                            d_segment(x, y, 9, 10.4, 9, 11.6, 1.25)), blue)
    c.fill(lambda x, y: d_circle(x, y, 9, 14.9, 1.45), blue)
    return c


# --- files ------------------------------------------------------------------

def png_bytes(canvas):
    raw = b"".join(b"\x00" + row for row in canvas.rgba_rows())
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib_icon_bytes(canvas):
    """An icon image as a 32-bit DIB with its AND mask, as every Windows reads it."""
    n = canvas.size
    rows = canvas.rgba_rows()
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((n + 31) // 32) * 4
    for row in reversed(rows):                # bottom-up
        bits = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    """images: (size, data) pairs; the 256 image is stored as PNG."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return out + entries + blobs


# The pictures the program shows, at each of their sizes; the build makes
# them ready to draw.
PICTURES = [f"logo-{size}" for size in (128, 160, 192, 256)] + [f"help-{size}" for size in (18, 23, 27, 36)]


def png_rgba(data):
    """The pixels of an 8-bit RGBA PNG without interlacing (as png_bytes
    writes it) as (width, height, rows of straight RGBA bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("only 8-bit RGBA PNG without interlacing is read")
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def premultiplied_bitmap_bytes(width, height, rows):
    """A BMP file of 32-bit premultiplied BGRA pixels, rows top-down (a
    negative height), uncompressed: what AlphaBlend draws."""
    pixels = bytearray()
    for row in rows:
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes(((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255, a))
    info = struct.pack("<IiiHHIIiiII", 40, width, -height, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + bytes(pixels)


def write_bitmaps(out, sources):
    os.makedirs(out, exist_ok=True)
    for name in PICTURES:
        with open(os.path.join(sources, name + ".png"), "rb") as f:
            bitmap = premultiplied_bitmap_bytes(*png_rgba(f.read()))
        # Beside it first, then one rename: a cut build leaves no half file.
        target = os.path.join(out, name + ".bmp")
        with open(target + ".tmp", "wb") as f:
            f.write(bitmap)
        os.replace(target + ".tmp", target)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    if len(sys.argv) > 2 and sys.argv[1] == "--bitmaps":
        write_bitmaps(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else os.path.join(root, "assets"))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets")
    os.makedirs(out, exist_ok=True)
    # The logo at 96, 120, 144 and 192 DPI.
    for size in (128, 160, 192, 256):
        with open(os.path.join(out, f"logo-{size}.png"), "wb") as f:
            f.write(png_bytes(draw_logo(size)))
    # The help glyph at the same scales: 18 pixels at 96 DPI.
    for size in (18, 23, 27, 36):
        with open(os.path.join(out, f"help-{size}.png"), "wb") as f:
            f.write(png_bytes(draw_help_glyph(size)))
    images = []
    for size in (16, 32, 48, 64, 128, 256):
        canvas = draw_icon(size)
        images.append((size, png_bytes(canvas) if size >= 256 else dib_icon_bytes(canvas)))
    with open(os.path.join(out, "TessarineProfileManager.ico"), "wb") as f:
        f.write(ico_bytes(images))


if __name__ == "__main__":
    main()
