#!/usr/bin/env python3
"""Writes the data folder of orvex-sky-services: the sky over one place for a
window of UTC time, computed with ephem (geometric positions, no refraction).
The bodies are the Sun, the Moon, the bright planets and the Earth satellites
of a two-line element file; the place name is the nearest entry of a
gazetteer. The program builds every reply from these numbers.

Usage: generate_sky_data.py OUTPUT_DIR [--latitude DEG] [--longitude DEG]
       [--elevation M] [--start "YYYY-MM-DD HH:MM:SS"] [--hours H]
       [--gazetteer FILE] [--tle FILE] [--path-body NAME]

Files written (tab-separated, one header line each; times are Unix seconds,
angles degrees, azimuths clockwise from north):
  place.tsv      key and value: the place, the window, the path body, the
                 Sun's last setting before and next rising after the start,
                 the Moon's lit fraction
  ephemeris.tsv  body, unix_seconds, altitude_degrees, azimuth_degrees: every
                 STEP_SECONDS over the window for the Sun, Moon and planets,
                 every SATELLITE_STEP_SECONDS through each satellite pass
  passes.tsv     each time a body is above the horizon within the window:
                 rise, highest and set times (clipped to the window), the
                 highest altitude, rise and set azimuths, the magnitude, its
                 constellation and whether it can be seen (the Sun 6 degrees
                 or more below the horizon at the highest point, and a
                 satellite in sunlight)
  stars.tsv      the catalogue's stars above the horizon at the start
  gazetteer.tsv  the gazetteer as read
"""

import argparse
import math
import os
import sys

import ephem

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sky_ephemeris  # noqa: E402
from ephem import stars as ephem_stars  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
STEP_SECONDS = 60
SATELLITE_STEP_SECONDS = 10
# Moon and planets bright enough to list; the Sun is sampled for the twilight.
PLANETS = ("Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn")
DARK_SUN_ALTITUDE = -6.0


def read_gazetteer(path):
    places = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5:
                raise ValueError("%s:%d: five tab-separated fields expected" % (path, number))
            places.append((fields[0], fields[1], fields[2], float(fields[3]), float(fields[4])))
    if not places:
        raise ValueError("%s: no place" % path)
    return places


def nearest_place(places, latitude, longitude):
    def distance(place):
        dlat = math.radians(place[3] - latitude)
        dlon = math.radians(place[4] - longitude) * math.cos(math.radians(latitude))
        return dlat * dlat + dlon * dlon
    return min(places, key=distance)


def read_satellites(path):
    with open(path, encoding="ascii") as f:
        lines = [line.rstrip("\n") for line in f if line.strip()]
    if len(lines) % 3:
        raise ValueError("%s: element sets are three lines each (name, line 1, line 2)" % path)
    return [(lines[i].strip(), ephem.readtle(lines[i].strip(), lines[i + 1], lines[i + 2]))
            for i in range(0, len(lines), 3)]


def sample(body, place, times):
    return [(t,) + tuple(math.degrees(v) for v in sky_ephemeris.position(body, place, t)) for t in times]


def runs_above_horizon(samples):
    """The runs of consecutive samples with a positive altitude."""
    runs, run = [], []
    for s in samples:
        if s[1] > 0.0:
            run.append(s)
        elif run:
            runs.append(run)
            run = []
    if run:
        runs.append(run)
    return runs


def describe_pass(name, body, place, sun, run):
    top = max(run, key=lambda s: s[1])
    sky_ephemeris.position(body, place, top[0])
    magnitude = float(body.mag)
    constellation = ephem.constellation(body)[1]
    sunlit = not getattr(body, "eclipsed", False)
    sun_altitude = math.degrees(sky_ephemeris.position(sun, place, top[0])[0])
    visible = 1 if sun_altitude <= DARK_SUN_ALTITUDE and sunlit else 0
    return (name, run[0][0], top[0], run[-1][0], top[1], run[0][2], run[-1][2], magnitude, constellation, visible)


def satellite_times(satellite, place, start, end):
    """The sample times through each pass of the satellite that overlaps the
    window, one step before its rise to one after its set."""
    times = []
    place.date = sky_ephemeris.date_of(start)
    while True:
        rise, _, _, _, setting, _ = place.next_pass(satellite)
        if rise is None or setting is None:
            break
        first = max(start, sky_ephemeris.unix_of(rise) - SATELLITE_STEP_SECONDS)
        last = min(end, sky_ephemeris.unix_of(setting) + SATELLITE_STEP_SECONDS)
        if first > end:
            break
        times.extend(range(first, last + 1, SATELLITE_STEP_SECONDS))
        place.date = ephem.Date(setting + ephem.minute)
    return times


def write_table(path, header, rows):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\t".join(header) + "\n")
        for row in rows:
            f.write("\t".join(format_value(v) for v in row) + "\n")


def format_value(value):
    if isinstance(value, float):
        return "%.6f" % value
    return str(value)


def generate(out, latitude, longitude, elevation, start_text, hours, gazetteer, tle, path_body):
    os.makedirs(out, exist_ok=True)
    places = read_gazetteer(gazetteer)
    satellites = read_satellites(tle)
    name, region, country, _, _ = nearest_place(places, latitude, longitude)
    place = sky_ephemeris.observer(latitude, longitude, elevation)
    start = sky_ephemeris.unix_of_wall_clock(start_text)
    end = start + int(round(hours * 3600))
    times = list(range(start, end + 1, STEP_SECONDS))

    sun = ephem.Sun()
    ephemeris = [("Sun",) + s for s in sample(sun, place, times)]
    passes = []
    for body_name in PLANETS:
        body = getattr(ephem, body_name)()
        samples = sample(body, place, times)
        ephemeris.extend((body_name,) + s for s in samples)
        passes.extend(describe_pass(body_name, body, place, sun, run) for run in runs_above_horizon(samples))
    for satellite_name, satellite in satellites:
        samples = sample(satellite, place, satellite_times(satellite, place, start, end))
        ephemeris.extend((satellite_name,) + s for s in samples)
        passes.extend(describe_pass(satellite_name, satellite, place, sun, run)
                      for run in runs_above_horizon(samples))
    passes.sort(key=lambda p: (p[1], -p[4]))
    if path_body not in [p[0] for p in passes]:
        raise ValueError("%s is never above the horizon in the window" % path_body)

    place.date = sky_ephemeris.date_of(start)
    sunset = sky_ephemeris.unix_of(place.previous_setting(sun))
    place.date = sky_ephemeris.date_of(start)
    sunrise = sky_ephemeris.unix_of(place.next_rising(sun))
    moon = ephem.Moon()
    sky_ephemeris.position(moon, place, start)
    path = getattr(ephem, path_body)() if hasattr(ephem, path_body) else dict(satellites)[path_body]
    sky_ephemeris.position(path, place, start)

    write_table(os.path.join(out, "place.tsv"), ("key", "value"), [
        ("name", name), ("region", region), ("country", country),
        ("latitude", "%.4f" % latitude), ("longitude", "%.4f" % longitude), ("elevation_m", "%g" % elevation),
        ("start", start), ("end", end), ("path_body", path_body),
        ("path_constellation", ephem.constellation(path)[1]),
        ("sunset", sunset), ("sunrise", sunrise), ("moon_lit_percent", "%.1f" % float(moon.phase))])
    write_table(os.path.join(out, "ephemeris.tsv"),
                ("body", "unix_seconds", "altitude_degrees", "azimuth_degrees"), ephemeris)
    write_table(os.path.join(out, "passes.tsv"),
                ("body", "rise", "highest", "set", "highest_altitude_degrees", "rise_azimuth_degrees",
                 "set_azimuth_degrees", "magnitude", "constellation", "visible"), passes)
    # The catalogue names some stars twice (other spellings): one row each.
    star_rows, seen = [], set()
    for star_name in sorted(ephem_stars.stars):
        star = ephem.star(star_name)
        altitude, azimuth = sky_ephemeris.position(star, place, start)
        where = (round(altitude, 6), round(azimuth, 6))
        if altitude > 0.0 and where not in seen:
            seen.add(where)
            star_rows.append((star_name, math.degrees(altitude), math.degrees(azimuth), float(star.mag)))
    write_table(os.path.join(out, "stars.tsv"),
                ("name", "altitude_degrees", "azimuth_degrees", "magnitude"), star_rows)
    write_table(os.path.join(out, "gazetteer.tsv"),
                ("name", "region", "country", "latitude", "longitude"),
                [(p[0], p[1], p[2], "%.4f" % p[3], "%.4f" % p[4]) for p in places])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output")
    parser.add_argument("--latitude", type=float, default=47.3769)
    parser.add_argument("--longitude", type=float, default=8.5417)
    parser.add_argument("--elevation", type=float, default=408.0)
    parser.add_argument("--start", default="2026-03-20 18:00:00")
    parser.add_argument("--hours", type=float, default=24.0)
    parser.add_argument("--gazetteer", default=os.path.join(HERE, "gazetteer.txt"))
    parser.add_argument("--tle", default=os.path.join(HERE, "satellites.tle"))
    parser.add_argument("--path-body", default="Jupiter")
    args = parser.parse_args(argv)
    try:
        generate(args.output, args.latitude, args.longitude, args.elevation, args.start, args.hours,
                 args.gazetteer, args.tle, args.path_body)
    except (OSError, ValueError) as error:
        sys.exit("generate_sky_data.py: %s" % error)


if __name__ == "__main__":
    main(sys.argv[1:])
