"""Makes the tiny TrueType fonts the text tests read, and a fontconfig file
over them. Usage: make_test_fonts.py <output folder>

Each font has 1000 units per em. "Orvex Test Sans" (regular, bold, bold
italic) has a space, "A", "B", "a", "b", a wide dash "-" and "i", and leaves
the digits and "Z" out on purpose; "Helvetica" (a family the system falls
back on) has the digits and "Z" only.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def polygon(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for point in points[1:]:
        pen.lineTo(point)
    pen.closePath()
    return pen.glyph()


def box(x0, y0, x1, y1):
    return polygon([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])


def empty():
    return TTGlyphPen(None).glyph()


SANS = {
    "space": (" ", 250, empty()),
    "A": ("A", 600, polygon([(20, 0), (300, 700), (580, 0)])),
    "B": ("B", 550, box(60, 0, 480, 700)),
    "a": ("a", 500, box(50, 0, 430, 480)),
    "b": ("b", 500, box(50, 0, 430, 720)),
    "hyphen": ("-", 800, box(50, 250, 750, 330)),
    "i": ("i", 250, box(80, 0, 170, 500)),
}
DIGITS = dict(("d%d" % n, (str(n), 550, box(40, 0, 40 + 40 * (n + 1), 700))) for n in range(10))
DIGITS["Z"] = ("Z", 600, box(40, 0, 560, 700))


def build(path, family, style, glyphs, bold, italic):
    order = [".notdef"] + list(glyphs)
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(dict((ord(char), name) for name, (char, _, _) in glyphs.items()))
    outlines = {".notdef": box(50, 0, 450, 700)}
    metrics = {".notdef": (500, 50)}
    for name, (_, advance, glyph) in glyphs.items():
        outlines[name] = glyph
        metrics[name] = (advance, 0)
    builder.setupGlyf(outlines)
    for name in order:
        glyph = outlines[name]
        glyph.recalcBounds(builder.font["glyf"])
        metrics[name] = (metrics[name][0], getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    full = family if style == "Regular" else "%s %s" % (family, style)
    builder.setupNameTable({"familyName": family, "styleName": style, "fullName": full,
                            "psName": full.replace(" ", "-")})
    selection = (0x20 if bold else 0) | (0x01 if italic else 0)
    if not bold and not italic:
        selection = 0x40
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
                     usWeightClass=700 if bold else 400, fsSelection=selection)
    builder.setupPost()
    builder.font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    builder.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    build(os.path.join(out, "OrvexTestSans.ttf"), "Orvex Test Sans", "Regular", SANS, False, False)
    build(os.path.join(out, "OrvexTestSans-Bold.ttf"), "Orvex Test Sans", "Bold", SANS, True, False)
    build(os.path.join(out, "OrvexTestSans-BoldItalic.ttf"), "Orvex Test Sans", "Bold Italic", SANS, True, True)
    build(os.path.join(out, "OrvexTestDigits.ttf"), "Helvetica", "Regular", DIGITS, False, False)
    with open(os.path.join(out, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                   '  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n'
                   % (out, os.path.join(out, "cache")))


if __name__ == "__main__":
    main()
