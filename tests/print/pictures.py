#!/usr/bin/env python3
# A reader of placeable metafiles and BMP files written from the published
# formats alone, to check the editor's picture files from outside.
#
#   pictures.py wmf FILE        the placeable header and the metafile records
#   pictures.py bmp FILE [PPM]  the headers; the decoded pixels go to PPM
#
# Prints "key=value" lines; a file that breaks its format ends the run with
# "error: ..." and exit code 1.
import struct
import sys


def fail(text):
    print("error: " + text)
    sys.exit(1)


def read_wmf(data):
    if len(data) < 22 + 18:
        fail("too short for a placeable metafile")
    key, handle, left, top, right, bottom, inch, reserved, checksum = struct.unpack_from(
        "<IHhhhhHIH", data, 0)
    words = struct.unpack_from("<10H", data, 0)
    xor = 0
    for w in words:
        xor ^= w
    print("key=%08x" % key)
    print("bounds=%d,%d,%d,%d" % (left, top, right, bottom))
    print("inch=%d" % inch)
    print("checksum_ok=%d" % (xor == checksum))
    body = data[22:]
    mtype, hsize, version, size, objects, maxrec, params = struct.unpack_from("<HHHIHIH", body, 0)
    if mtype not in (1, 2) or hsize != 9:
        fail("not a metafile header (type %d, header %d words)" % (mtype, hsize))
    print("version=%04x" % version)
    print("size_ok=%d" % (size * 2 == len(body)))
    pos, records, biggest, eof = 18, 0, 9, False
    mapmode, window, viewport = None, None, None
    functions = {}
    while pos + 6 <= len(body):
        rsize, func = struct.unpack_from("<IH", body, pos)
        if rsize < 3 or pos + rsize * 2 > len(body):
            fail("record %d runs past the end" % records)
        p = body[pos + 6:pos + rsize * 2]
        records += 1
        biggest = max(biggest, rsize)
        functions[func] = functions.get(func, 0) + 1
        if func == 0x0103:
            mapmode = struct.unpack_from("<h", p)[0]
        elif func == 0x020C:
            y, x = struct.unpack_from("<hh", p)
            window = (x, y)
        elif func == 0x020E:
            y, x = struct.unpack_from("<hh", p)
            viewport = (x, y)
        pos += rsize * 2
        if func == 0:
            eof = True
            break
    print("records=%d" % records)
    print("eof_last=%d" % (eof and pos == len(body)))
    print("max_ok=%d" % (biggest == maxrec))
    print("mapmode=%s" % mapmode)
    print("window=%s" % ("%d,%d" % window if window else "none"))
    print("viewport=%s" % ("%d,%d" % viewport if viewport else "none"))
    print("lines=%d" % (functions.get(0x0213, 0) + functions.get(0x0325, 0)))


def read_bmp(data, ppm):
    if len(data) < 14 + 40:
        fail("too short for a BMP file")
    bftype, bfsize, r1, r2, offbits = struct.unpack_from("<HIHHI", data, 0)
    if bftype != 0x4D42:
        fail("no BM signature")
    (hsize, width, height, planes, bits, compression, image, xppm, yppm, used,
     important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    print("filesize_ok=%d" % (bfsize == len(data)))
    print("offbits=%d" % offbits)
    print("header=%d" % hsize)
    print("size=%dx%d" % (width, abs(height)))
    print("bits=%d" % bits)
    if hsize != 40 or planes != 1 or compression != 0:
        fail("not an uncompressed 40-byte header bitmap")
    colours = used if used else (1 << bits if bits <= 8 else 0)
    table = []
    for i in range(colours):
        b, g, r, _ = struct.unpack_from("<BBBB", data, 14 + hsize + 4 * i)
        table.append((r, g, b))
    print("colours=%d" % colours)
    stride = (width * bits + 31) // 32 * 4
    rows = abs(height)
    if offbits + stride * rows > len(data):
        fail("bits run past the end")
    pixels = []
    for y in range(rows):
        row = rows - 1 - y if height > 0 else y
        at = offbits + row * stride
        for x in range(width):
            if bits == 1:
                c = table[(data[at + x // 8] >> (7 - x % 8)) & 1]
            elif bits == 4:
                c = table[(data[at + x // 2] >> (0 if x % 2 else 4)) & 15]
            elif bits == 8:
                c = table[data[at + x]]
            elif bits in (24, 32):
                n = bits // 8
                b, g, r = data[at + n * x], data[at + n * x + 1], data[at + n * x + 2]
                c = (r, g, b)
            else:
                fail("bit count %d not read" % bits)
            pixels.append(c)
    print("all_white=%d" % all(c == (255, 255, 255) for c in pixels))
    print("distinct=%d" % len(set(pixels)))
    if ppm:
        with open(ppm, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (width, rows))
            out.write(bytes(v for c in pixels for v in c))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("wmf", "bmp"):
        fail("usage: pictures.py wmf|bmp FILE [PPM]")
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    if sys.argv[1] == "wmf":
        read_wmf(data)
    else:
        read_bmp(data, sys.argv[3] if len(sys.argv) > 3 else None)


main()
