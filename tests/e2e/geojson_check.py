#!/usr/bin/env python3
"""Checks a GeoJSON file against RFC 7946 as far as a FeatureCollection of
Points goes, and prints "FEATURES POINTS" (features, and those with a
geometry); on a fault, prints it and exits 1.

    geojson_check.py FILE [PROPERTY...]   (properties every feature must have)

RFC 7946: the top level is an object of type FeatureCollection with a
"features" array and no "crs" member (section 4: there is no other system
than WGS 84); each feature has "type" Feature, "geometry" a Geometry object
or null, and "properties" an object or null (3.2); a Point's coordinates
are a position of two or three numbers, longitude and latitude first, in
WGS 84 degrees (3.1.1, 3.1.2, 4); numbers are JSON numbers (not NaN).
"""
import json
import math
import sys


def fail(why):
    print(why)
    sys.exit(1)


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def main():
    path, wanted = sys.argv[1], sys.argv[2:]
    with open(path, encoding="utf-8") as f:
        doc = json.load(f, parse_constant=lambda c: fail("not a JSON number: " + c))
    if not isinstance(doc, dict) or doc.get("type") != "FeatureCollection":
        fail("the top level is not a FeatureCollection")
    if "crs" in doc:
        fail("a crs member (RFC 7946 has none)")
    features = doc.get("features")
    if not isinstance(features, list):
        fail("no features array")
    points = 0
    for i, feature in enumerate(features):
        if not isinstance(feature, dict) or feature.get("type") != "Feature":
            fail("feature %d is not a Feature" % i)
        if "geometry" not in feature or "properties" not in feature:
            fail("feature %d lacks geometry or properties" % i)
        props = feature["properties"]
        if props is not None and not isinstance(props, dict):
            fail("feature %d: properties are not an object" % i)
        for name in wanted:
            if name not in (props or {}):
                fail("feature %d has no property %s" % (i, name))
        geometry = feature["geometry"]
        if geometry is None:
            continue
        if not isinstance(geometry, dict) or geometry.get("type") != "Point":
            fail("feature %d: the geometry is not a Point" % i)
        c = geometry.get("coordinates")
        if not isinstance(c, list) or len(c) not in (2, 3) or not all(number(v) for v in c):
            fail("feature %d: coordinates %r are not a position" % (i, c))
        if not -180 <= c[0] <= 180 or not -90 <= c[1] <= 90:
            fail("feature %d: %r is not WGS 84 longitude and latitude" % (i, c))
        points += 1
    print(len(features), points)


if __name__ == "__main__":
    main()
