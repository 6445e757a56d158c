"""Reads 8-bit RGB/RGBA PNG files (what Chromium and the game write) and compares two pictures
loosely: both are averaged down to a coarse grid, so antialiasing, a moving bee or a pixel of
offset do not count, while a blank page, a wrong scene or a misplaced camera do."""
import struct
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no PNG header")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def coarse(path, cols=24, rows_out=16):
    """The picture averaged into cols x rows_out cells of (r, g, b)."""
    w, h, ch, rows = read_png(path)
    cells = []
    for cy in range(rows_out):
        for cx in range(cols):
            x0, x1 = cx * w // cols, (cx + 1) * w // cols
            y0, y1 = cy * h // rows_out, (cy + 1) * h // rows_out
            s = [0, 0, 0]
            n = 0
            for y in range(y0, y1, 2):
                row = rows[y]
                for x in range(x0, x1, 2):
                    p = x * ch
                    s[0] += row[p]
                    s[1] += row[p + 1]
                    s[2] += row[p + 2]
                    n += 1
            cells.append(tuple(v / max(n, 1) for v in s))
    return (w, h), cells


def difference(a, b):
    """Mean absolute difference of the coarse grids of two pictures, 0 (same) to 255."""
    (sa, ca), (sb, cb) = coarse(a), coarse(b)
    total = sum(abs(x - y) for p, q in zip(ca, cb) for x, y in zip(p, q))
    return total / (3 * len(ca)), sa, sb
