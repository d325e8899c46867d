#!/usr/bin/env python3
"""Checks generate_sky_data.py: its ephemeris rows against positions computed
here with ephem alone (its own observer, nothing of the generator's), its
passes against its rows, and its arguments and errors."""

import math
import os
import subprocess
import sys
import tempfile
import unittest

import ephem

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "generate_sky_data.py")
TOLERANCE_DEGREES = 0.01


def run(out, *arguments):
    return subprocess.run([sys.executable, GENERATOR, out] + list(arguments), capture_output=True, text=True)


def table(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def satellite_bodies():
    with open(os.path.join(HERE, "..", "satellites.tle"), encoding="ascii") as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]
    return {lines[i].strip(): (lines[i].strip(), lines[i + 1], lines[i + 2]) for i in range(0, len(lines), 3)}


def independent_position(body_name, latitude, longitude, elevation, unix_seconds):
    place = ephem.Observer()
    place.lat, place.lon = str(latitude), str(longitude)
    place.elevation = elevation
    place.pressure = 0
    place.date = ephem.Date(ephem.Date("1970/1/1") + unix_seconds / 86400.0)
    satellites = satellite_bodies()
    body = ephem.readtle(*satellites[body_name]) if body_name in satellites else getattr(ephem, body_name)()
    body.compute(place)
    return math.degrees(float(body.alt)), math.degrees(float(body.az))


def angle_difference(a, b):
    return abs((a - b + 180.0) % 360.0 - 180.0)


class DefaultSky(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        result = run(cls.folder.name)
        assert result.returncode == 0, result.stderr
        cls.place = {row["key"]: row["value"] for row in table(cls.folder.name, "place.tsv")}
        cls.rows = table(cls.folder.name, "ephemeris.tsv")
        cls.passes = table(cls.folder.name, "passes.tsv")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_place_and_window_are_the_defaults(self):
        self.assertEqual(self.place["name"], "Zurich")
        self.assertEqual((self.place["latitude"], self.place["longitude"], self.place["elevation_m"]),
                         ("47.3769", "8.5417", "408"))
        self.assertEqual(int(self.place["start"]), 1774029600)  # 2026-03-20 18:00:00 UTC
        self.assertEqual(int(self.place["end"]) - int(self.place["start"]), 24 * 3600)

    def test_positions_match_the_ephemeris_within_a_hundredth_of_a_degree(self):
        checked = set()
        for row in self.rows[::37]:
            altitude, azimuth = independent_position(row["body"], 47.3769, 8.5417, 408, int(row["unix_seconds"]))
            self.assertLess(abs(float(row["altitude_degrees"]) - altitude), TOLERANCE_DEGREES, row)
            self.assertLess(angle_difference(float(row["azimuth_degrees"]), azimuth), TOLERANCE_DEGREES, row)
            checked.add(row["body"])
        self.assertTrue({"Sun", "Moon", "Venus", "Jupiter", "STATION"} <= checked, checked)

    def test_passes_are_the_runs_above_the_horizon(self):
        by_body = {}
        for row in self.rows:
            by_body.setdefault(row["body"], {})[int(row["unix_seconds"])] = float(row["altitude_degrees"])
        for p in self.passes:
            samples = by_body[p["body"]]
            rise, highest, setting = int(p["rise"]), int(p["highest"]), int(p["set"])
            self.assertTrue(rise <= highest <= setting, p)
            self.assertGreater(samples[rise], 0.0, p)
            self.assertGreater(samples[setting], 0.0, p)
            self.assertAlmostEqual(samples[highest], float(p["highest_altitude_degrees"]), places=5)
            self.assertEqual(max(v for t, v in samples.items() if rise <= t <= setting), samples[highest])
            before = [t for t in samples if t < rise]
            if before:
                self.assertLessEqual(samples[max(before)], 0.0, p)

    def test_the_path_body_and_the_first_pass_are_up_in_the_evening(self):
        first = self.passes[0]
        self.assertEqual(first["body"], self.place["path_body"])
        self.assertEqual(int(first["rise"]), int(self.place["start"]))
        self.assertEqual(first["visible"], "1")


class Arguments(unittest.TestCase):
    def test_another_place_and_window(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, "--latitude", "47.05", "--longitude", "8.31", "--elevation", "436",
                         "--start", "2026-03-21 00:00:00", "--hours", "2", "--path-body", "Jupiter")
            self.assertEqual(result.returncode, 0, result.stderr)
            place = {row["key"]: row["value"] for row in table(folder, "place.tsv")}
            self.assertEqual(place["name"], "Lucerne")
            self.assertEqual(int(place["end"]) - int(place["start"]), 7200)
            jupiter = [r for r in table(folder, "ephemeris.tsv") if r["body"] == "Jupiter"]
            self.assertEqual(len(jupiter), 121)
            altitude, _ = independent_position("Jupiter", 47.05, 8.31, 436, int(jupiter[60]["unix_seconds"]))
            self.assertLess(abs(float(jupiter[60]["altitude_degrees"]) - altitude), TOLERANCE_DEGREES)

    def test_bad_inputs_are_refused_with_a_message(self):
        with tempfile.TemporaryDirectory() as folder:
            broken = os.path.join(folder, "broken.txt")
            with open(broken, "w") as f:
                f.write("Nowhere\tonly three\tfields\n")
            cases = [
                (["--gazetteer", broken], "broken.txt:1: five tab-separated fields expected"),
                (["--hours", "2", "--path-body", "Mars"], "Mars is never above the horizon in the window"),
            ]
            for arguments, message in cases:
                result = run(os.path.join(folder, "out"), *arguments)
                self.assertNotEqual(result.returncode, 0, arguments)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
