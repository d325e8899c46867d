"""The astronomy the sky services' data and the path test fixtures share:
a place on Earth, positions of bodies seen from it (geometric, no refraction:
the pressure is 0), and the conversions between Unix seconds, ephem dates and
the UTC wall-clock texts the replies carry.

Altitudes are above the horizon and azimuths clockwise from north (east is
90 degrees), both in radians as ephem gives them.
"""

import math

import ephem

UNIX_EPOCH = ephem.Date((1970, 1, 1, 0, 0, 0))


def observer(latitude, longitude, elevation_m, unix_seconds=None):
    """A place at latitude and longitude (degree texts or numbers) and its
    elevation in metres, at a Unix time when one is given."""
    place = ephem.Observer()
    place.lat = str(latitude)
    place.lon = str(longitude)
    place.elevation = elevation_m
    place.pressure = 0
    if unix_seconds is not None:
        place.date = date_of(unix_seconds)
    return place


def date_of(unix_seconds):
    return ephem.Date(UNIX_EPOCH + unix_seconds / 86400.0)


def unix_of(date):
    """Whole Unix seconds of an ephem date, rounded to the nearest second."""
    return int(round((ephem.Date(date) - UNIX_EPOCH) * 86400.0))


def wall_clock(unix_seconds):
    """"YYYY-MM-DD HH:MM:SS" in UTC, without a zone suffix."""
    year, month, day, hour, minute, second = date_of(unix_seconds).tuple()
    whole = int(round(second))
    if whole == 60:
        return wall_clock(unix_seconds + 0.5)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (year, month, day, hour, minute, whole)


def unix_of_wall_clock(text):
    """The Unix seconds of a "YYYY-MM-DD HH:MM:SS" UTC text."""
    day, time = text.strip().split(" ")
    year, month, mday = (int(v) for v in day.split("-"))
    hour, minute, second = (int(v) for v in time.split(":"))
    return unix_of((year, month, mday, hour, minute, second))


def position(body, place, unix_seconds):
    """(altitude, azimuth) in radians of the body seen from the place at the
    Unix time; the place's date is moved to that time."""
    place.date = date_of(unix_seconds)
    body.compute(place)
    return float(body.alt), float(body.az)


def degrees(radians):
    return math.degrees(radians)
