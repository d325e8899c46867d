#!/usr/bin/env python3
"""The phone's tour: the tour's steps with the phone's screen and each touch at
the phone's position of what it touches; a touch the table has no place for
stops it, naming the line."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCENARIOS = pathlib.Path(__file__).resolve().parents[1]
SCRIPT = SCENARIOS / "phone_tour.py"


def run(tour_text):
    with tempfile.TemporaryDirectory() as folder:
        tour = pathlib.Path(folder) / "tour.scenario"
        phone = pathlib.Path(folder) / "phone.scenario"
        tour.write_text(tour_text)
        result = subprocess.run([sys.executable, str(SCRIPT), str(tour), str(phone)], capture_output=True,
                                text=True, check=False)
        return result, phone.read_text() if phone.exists() else None


def steps(text):
    return [line for line in text.splitlines() if line and not line.startswith("#")]


class PhoneTourTest(unittest.TestCase):
    def test_the_screen_and_the_touches_move_and_every_other_line_stays(self):
        tour = ("# a comment\n"
                "start 2026-03-20T18:00:00Z\n"
                "screen 512x512 1 163\n"
                "frame 244 touch 0 began 256 415\n"
                "frame 246 touch 0 ended 256 415 2\n"
                "frame 1330 touch 1 began 381 136\n"
                "frame 1470 screenshot tour-11-settings.png\n")
        result, phone = run(tour)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(steps(phone), ["start 2026-03-20T18:00:00Z",
                                        "screen 750x1334 2 326",
                                        "frame 244 touch 0 began 375 1121",
                                        "frame 246 touch 0 ended 375 1121 2",
                                        "frame 1330 touch 1 began 651 403",
                                        "frame 1470 screenshot tour-11-settings.png"])
        self.assertIn("# a comment", phone)

    def test_a_touch_without_a_phone_position_stops_it_naming_the_line(self):
        result, phone = run("screen 512x512 1 163\nframe 10 touch 0 began 100 200\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn("tour.scenario:2: no phone position for a touch at (100, 200)", result.stderr)
        self.assertIsNone(phone)

    def test_every_touch_of_the_tour_has_a_phone_position(self):
        result, phone = run((SCENARIOS / "sky-tour.scenario").read_text())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(steps(phone)), len(steps((SCENARIOS / "sky-tour.scenario").read_text())))


if __name__ == "__main__":
    unittest.main()
