#!/usr/bin/env python3
"""Writes the sky services' path, label and event replies for one body seen
from one place on one date, from an ephemeris, with the positions the replies
stand for, so that the sky-view scripts can be checked against an independent
computation.

Usage: sky_ephemeris_replies.py OUTPUT_DIR

Files written:
  path.txt      path records "elevation;azimuth;flag;time|" (radians, the
                azimuth clockwise from north, times as UTC wall clock without
                a zone suffix), one a minute
  labels.txt    label records "time=top;bottom|", one every ten minutes
  events.txt    one event line of ten fields, its path the same positions
  expected.txt  "unix_seconds altitude_degrees azimuth_degrees" at times
                between the records
"""

import math
import os
import sys

import ephem

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Tools", "SkyServices"))
import sky_ephemeris  # noqa: E402

# The Sun seen from Zurich (no refraction: geometric positions) on
# 2016-11-02 from 09:00 to 11:00 UTC.
LATITUDE = "47.3769"
LONGITUDE = "8.5417"
ELEVATION_M = 408
START = (2016, 11, 2, 9, 0, 0)
RECORDS = 121
STEP_SECONDS = 60


def position(unix_seconds):
    place = sky_ephemeris.observer(LATITUDE, LONGITUDE, ELEVATION_M)
    return sky_ephemeris.position(ephem.Sun(), place, unix_seconds)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    wall_clock = sky_ephemeris.wall_clock
    start = sky_ephemeris.unix_of(START)
    times = [start + STEP_SECONDS * i for i in range(RECORDS)]
    records = []
    points = []
    for i, t in enumerate(times):
        alt, az = position(t)
        records.append("%.9f;%.9f;%s;%s|" % (alt, az, "true" if i % 10 == 0 else "false", wall_clock(t)))
        points.append("%.9f>%.9f~" % (alt, az))
    with open(os.path.join(out, "path.txt"), "w") as f:
        f.write("".join(records))
    with open(os.path.join(out, "labels.txt"), "w") as f:
        f.write("".join("%s=Sun;%d min|" % (wall_clock(t), i * 10) for i, t in enumerate(times[::10])))
    with open(os.path.join(out, "events.txt"), "w") as f:
        alt, az = position(times[0])
        f.write("%s;1;sun;80.0;%.4f;%.4f;%.4f;%s;%s;%s|" % (
            wall_clock(times[0]), math.degrees(alt), math.degrees(az), math.degrees(position(times[-1])[1]),
            "".join(points), wall_clock(times[1]), wall_clock(times[-1])))
    with open(os.path.join(out, "expected.txt"), "w") as f:
        for t in (times[0], times[0] + 30, times[37] + 17, times[60], times[-2] + 59, times[-1]):
            alt, az = position(t)
            f.write("%d %.9f %.9f\n" % (t, math.degrees(alt), math.degrees(az)))


if __name__ == "__main__":
    main()
