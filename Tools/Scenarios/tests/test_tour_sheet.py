#!/usr/bin/env python3
"""The tour sheet: every tour screenshot in the grid, in name order, each
scaled into its cell with its name written beneath; no sheet without shots."""

import pathlib
import subprocess
import tempfile
import unittest
import os
import sys

try:
    from PIL import Image
except ImportError:
    # The imaging library is the system's (python3-pil of Tools/deps.txt):
    # run under the system's interpreter when another one comes first on PATH.
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "tour_sheet.py"


def run(documents, sheet, *options):
    return subprocess.run([sys.executable, str(SCRIPT), str(documents), str(sheet), *options],
                          capture_output=True, text=True, check=False)


class TourSheetTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.documents = pathlib.Path(self.folder.name)
        self.sheet = self.documents / "sheet.png"

    def tearDown(self):
        self.folder.cleanup()

    def test_shots_in_name_order_with_their_names_beneath(self):
        colours = {"tour-00-loading": (200, 0, 0), "tour-01-revealed": (0, 200, 0), "tour-02-east": (0, 0, 200)}
        for name, colour in reversed(list(colours.items())):
            Image.new("RGB", (64, 64), colour).save(self.documents / f"{name}.png")
        Image.new("RGB", (64, 64), (255, 255, 255)).save(self.documents / "snapshot.png")
        result = run(self.documents, self.sheet, "--columns", "2", "--width", "32")
        self.assertEqual(result.returncode, 0, result.stderr)
        sheet = Image.open(self.sheet).convert("RGB")
        gap, width = 8, 32
        cell_height = (sheet.height - gap) // 2 - gap
        self.assertEqual(sheet.width, gap + 2 * (width + gap))
        for index, colour in enumerate(colours.values()):
            x = gap + (index % 2) * (width + gap)
            y = gap + (index // 2) * (cell_height + gap)
            self.assertEqual(sheet.getpixel((x + width // 2, y + width // 2)), colour, f"shot {index}")
            # The name strip under the shot holds light glyph pixels.
            strip = sheet.crop((x, y + width, x + width, y + cell_height))
            self.assertGreater(max(max(pixel) for pixel in strip.getdata()), 150, f"name of shot {index}")
        # The snapshot, no tour step, has no cell: the fourth stays empty.
        self.assertEqual(sheet.getpixel((gap + width + gap + 4, gap + cell_height + gap + 4)), (24, 24, 28))

    def test_no_shots_no_sheet(self):
        result = run(self.documents, self.sheet)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(self.sheet.exists())

    def test_bad_columns_refused(self):
        result = run(self.documents, self.sheet, "--columns", "0")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("columns", result.stderr)


if __name__ == "__main__":
    unittest.main()
