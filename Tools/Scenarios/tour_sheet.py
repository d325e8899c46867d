#!/usr/bin/env python3
"""The tour's screenshots on one sheet: every tour-*.png of a documents folder,
in the order of their names, side by side in a grid, each with its step's
name under it, so the whole tour is seen at a glance.

    tour_sheet.py DOCUMENTS SHEET.png [--columns N] [--width PIXELS]

Writes nothing (and says so) when the folder holds no tour screenshot.
"""

import argparse
import pathlib
import os
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    # The imaging library is the system's (python3-pil of Tools/deps.txt):
    # run under the system's interpreter when another one comes first on PATH.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BACKGROUND = (24, 24, 28)
NAME_COLOUR = (235, 235, 235)
GAP = 8


def make_sheet(shots, columns, width):
    """The sheet of the (name, image) pairs: `columns` a row, each shot scaled
    to `width` pixels across, its name centred in a strip beneath it."""
    font = ImageFont.truetype(FONT, max(10, width // 16))
    strip = font.getbbox("Tg")[3] + GAP
    cells = []
    for name, image in shots:
        height = max(1, round(image.height * width / image.width))
        cells.append((name, image.convert("RGB").resize((width, height), Image.LANCZOS)))
    cell_height = max(image.height for _, image in cells) + strip
    rows = (len(cells) + columns - 1) // columns
    used_columns = min(columns, len(cells))
    sheet = Image.new("RGB", (GAP + used_columns * (width + GAP), GAP + rows * (cell_height + GAP)), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    for index, (name, image) in enumerate(cells):
        x = GAP + (index % columns) * (width + GAP)
        y = GAP + (index // columns) * (cell_height + GAP)
        sheet.paste(image, (x, y))
        text_width = draw.textlength(name, font=font)
        draw.text((x + (width - text_width) / 2, y + image.height + GAP // 2), name, fill=NAME_COLOUR, font=font)
    return sheet


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("documents", type=pathlib.Path)
    parser.add_argument("sheet", type=pathlib.Path)
    parser.add_argument("--columns", type=int, default=4)
    parser.add_argument("--width", type=int, default=256)
    args = parser.parse_args(argv)
    if args.columns < 1 or args.width < 16:
        parser.error("the columns must be at least 1 and the width at least 16 pixels")
    paths = sorted(args.documents.glob("tour-*.png"))
    if not paths:
        print(f"no tour screenshots in {args.documents}: no sheet written")
        return 0
    shots = []
    for path in paths:
        with Image.open(path) as image:
            shots.append((path.stem, image.copy()))
    make_sheet(shots, args.columns, args.width).save(args.sheet)
    print(f"the tour's {len(shots)} screenshots on one sheet: {args.sheet}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
