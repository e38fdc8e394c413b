#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes small seed corpora for the fuzz harnesses into the given folder:
one subfolder per harness, each file a typical or odd input of its kind.

    fuzz/make_seeds.py OUT
"""
import os
import struct
import subprocess
import sys
import tempfile


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def profile_seeds(out):
    settings = (
        b"[Form]\r\nTop=100\r\nLeft=100\r\nInitMax=0\r\n"
        b"[Option]\r\nUpDownX=828\r\nUpDownY=50\r\nLineUpDown=3\r\nWallStype=0\r\n"
        b"WallPic=/home/ann/Pictures/sea.jpg\r\nWallPath=/home/ann/Pictures/\r\n"
        b"[Font]\r\nCharset=1\r\nHeight=-12\r\nName=Tahoma\r\nSize=9\r\nColor=0\r\n"
        b"fsBold=0\r\nfsItalic=0\r\nfsUnderline=0\r\nfsStrikeOut=0\r\n"
    )
    odd = [
        settings,
        settings.replace(b"\r\n", b"\n"),
        b"\xef\xbb\xbf; comment\r\n[form]\r\n  TOP = \"42\" \r\n\r\n[Form]\r\nLeft=$10\r\n",
        b"[S]\nK=1\nk=2\n[s]\nK=3\n   \n\t\n; x\n[T]\n=empty name\n[]\nK='q'",
        b"[a]b]\r\n[x=1\r\n]\r\nk==v\r\n\xff\xfe raw\r\n[\xc3\xa9]\r\n\xe2\x84\xaa=kelvin\r\n",
        b"\n\n\n\n[Option]\n\n\nWallPic=x\n\n\n",
    ]
    # The harness reads the file's bytes first, up to a lone backslash, then
    # the names and values to write.
    for i, text in enumerate(odd):
        data = text.replace(b"\\", b"\\\\") + b"\\;" + bytes(range(1, 64))
        write(out, "settings-%d" % i, data)


def note_seeds(out):
    notes = [
        b"Edit here...",
        b"Buy milk\r\nCall Ann at 5\r\n\r\nPay the rent",
        b"lf\nonly\n",
        b"cr\ronly\r\r\n",
        "Gr\u00fc\u00dfe \u2014 \U0001f600\r\n".encode("utf-8"),
        b"caf\xe9 na\xefve\r\n",  # Latin-1, not UTF-8
        b"\xef\xbb\xbfwith a byte-order mark",
        b"",
    ]
    for i, data in enumerate(notes):
        write(out, "note-%d" % i, data)


def picture(width, height, components):
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            for c in range(components):
                pixels.append((x * 37 + y * 11 + c * 80) & 0xFF)
    return bytes(pixels)


def jpeg_seeds(out):
    cases = [
        ("baseline", 3, 16, 16, []),
        ("odd-size", 3, 33, 17, []),
        ("grey", 1, 16, 16, ["-grayscale"]),
        ("progressive", 3, 24, 24, ["-progressive"]),
        ("grey-progressive", 1, 24, 16, ["-progressive"]),
        ("444", 3, 16, 16, ["-sample", "1x1"]),
        ("422", 3, 20, 16, ["-sample", "2x1"]),
        ("restart", 3, 32, 32, ["-restart", "1B"]),
        ("arithmetic", 3, 16, 16, ["-arithmetic"]),
        ("arithmetic-progressive", 3, 16, 16, ["-arithmetic", "-progressive"]),
        ("optimized-low-quality", 3, 40, 8, ["-optimize", "-quality", "10"]),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for name, components, width, height, options in cases:
            kind = b"P6" if components == 3 else b"P5"
            source = os.path.join(tmp, name + ".pnm")
            with open(source, "wb") as f:
                f.write(kind + b" %d %d 255\n" % (width, height))
                f.write(picture(width, height, components))
            data = subprocess.run(["cjpeg"] + options + [source], check=True,
                                  stdout=subprocess.PIPE).stdout
            write(out, name + ".jpg", data)


def bmp(width, height, bits, pixels, palette=b"", header_size=40, compression=0,
        masks=b"", top_down=False):
    info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1,
                       bits, compression, len(pixels), 2835, 2835, len(palette) // 4, 0)
    info += masks
    info += b"\0" * (header_size - len(info))
    offset = 14 + len(info) + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette
            + pixels)


def rows(width, height, bytes_per_pixel):
    stride = (width * bytes_per_pixel + 3) // 4 * 4
    data = bytearray()
    for y in range(height):
        row = bytes(((x * 29 + y * 7 + c * 90) & 0xFF) for x in range(width)
                    for c in range(bytes_per_pixel))
        data += row + b"\0" * (stride - len(row))
    return bytes(data)


def bmp_seeds(out):
    grey_palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    pal16 = b"".join(bytes((i * 16, 255 - i * 16, i * 8, 0)) for i in range(16))
    seeds = {
        "24-bit.bmp": bmp(7, 5, 24, rows(7, 5, 3)),
        "24-bit-top-down.bmp": bmp(7, 5, 24, rows(7, 5, 3), top_down=True),
        "32-bit.bmp": bmp(6, 4, 32, rows(6, 4, 4)),
        "8-bit-palette.bmp": bmp(9, 3, 8, rows(9, 3, 1), grey_palette),
        "4-bit-palette.bmp": bmp(8, 4, 4, rows(4, 4, 1), pal16),
        "1-bit.bmp": bmp(16, 2, 1, rows(2, 2, 1), b"\0\0\0\0\xff\xff\xff\0"),
        "rle8.bmp": bmp(8, 2, 8, b"\x04\x10\x04\x20\x00\x00\x08\x30\x00\x01", grey_palette,
                        compression=1),
        "rle4.bmp": bmp(8, 2, 4, b"\x08\x12\x00\x00\x00\x03\x12\x30\x00\x02\x01\x00\x00\x01",
                        pal16, compression=2),
        "16-bit-565.bmp": bmp(5, 3, 16, rows(5, 3, 2), compression=3,
                              masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
        "v5-header-24-bit.bmp": bmp(4, 4, 24, rows(4, 4, 3), header_size=124),
        "v4-header-32-bit-alpha.bmp": bmp(3, 3, 32, rows(3, 3, 4), header_size=108,
                                          compression=3,
                                          masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF,
                                                            0xFF000000)),
    }
    core = struct.pack("<IHHHH", 12, 4, 2, 1, 24)
    core_pixels = rows(4, 2, 3)
    seeds["os2-core-header.bmp"] = (b"BM" + struct.pack("<IHHI", 26 + len(core_pixels), 0, 0, 26)
                                    + core + core_pixels)
    for name, data in seeds.items():
        write(out, name, data)


def fast_png_seeds(out):
    # Two bytes of width, one of row repeats (below 224: none; from 224 on,
    # 2 ** (value - 224) times), then red, green and blue per pixel.
    seeds = {
        "gradient": struct.pack("<HB", 63, 0) + picture(64, 32, 3),
        "flat": struct.pack("<HB", 299, 0) + b"\x20\x40\x60" * 300 * 4,
        "column": struct.pack("<HB", 0, 0) + bytes(range(256)) * 3,
        "tall-stripes": struct.pack("<HB", 511, 233) + picture(512, 2, 3),
    }
    for name, data in seeds.items():
        write(out, name, data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    profile_seeds(os.path.join(out, "profile_strings_fuzz"))
    note_seeds(os.path.join(out, "note_file_fuzz"))
    jpeg_seeds(os.path.join(out, "jpeg_fuzz"))
    bmp_seeds(os.path.join(out, "bmp_fuzz"))
    fast_png_seeds(os.path.join(out, "fast_png_fuzz"))


if __name__ == "__main__":
    main()
