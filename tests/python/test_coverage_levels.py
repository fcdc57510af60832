"""The distances where a map's field first falls to each level agree, radial
by radial, with bisection on that radial's field asked for one distance at
a time: of the homogeneous ground from compute(), of the mixed path from the
deck's PATH run."""

import numpy as np
import pytest

import terfld
from coverage_support import LAND, SEA, SITE, deck_fields, path_deck, rasters
from terfld.coverage import CoverageJob, coverage, fall_distances

# 61.7 dB(uV/m): the field across the coast falls to it on land, recovers
# above it over sea and falls to it again; the first fall counts.
LEVELS = (50.0, 58.0, 60.0, 61.7, 66.0, 74.0, 88.0)
RUN = dict(rx_height_m=1.5, tx_height_m=0.0)


def bisection(field_at, below_km, above_km, level):
    """A distance within 1 m of the fall to the level between a distance
    where the field is above it and one where it is not."""
    while below_km - above_km > 0.001:
        middle = (below_km + above_km) / 2.0
        if field_at(middle) <= level:
            below_km = middle
        else:
            above_km = middle
    return (below_km + above_km) / 2.0


def land_at(distance_km):
    (table,) = terfld.compute(epsilon=LAND[0], sigma=LAND[1], dmin_km=distance_km,
                              dmax_km=distance_km, rx_heights_m=(1.5,), tx_heights_m=(0.0,))
    return table.field_dbuv_per_m[-1]


def coast_at(distance_km):
    deck = path_deck([(30.0, *LAND), (1.0, *SEA)], dmin_km=distance_km, dmax_km=distance_km,
                     **RUN)
    return deck_fields(deck)[1][-1]


def expected_fall(field_at, grid_km, grid_fields, level):
    """The first fall on the grid, then bisection within its step; None when
    the field stays above the level."""
    below = np.nonzero(grid_fields <= level)[0]
    if not len(below):
        return None
    k = below[0]
    if k == 0:
        return grid_km[0]
    return bisection(field_at, grid_km[k], grid_km[k - 1], level)


@pytest.mark.parametrize("shape,azimuth,field_at", [
    ("uniform", 30.0, land_at),
    ("coast", 270.0, land_at),  # away from the sea: land to the raster's edge
    ("coast", 90.0, coast_at),  # across the coast, where the field over sea recovers
])
def test_the_level_distances_agree_with_bisection_within_one_step(tmp_path, shape, azimuth,
                                                                 field_at):
    raster = rasters.class_raster(tmp_path / "ground.tif", shape, "utm")
    result = coverage(CoverageJob(ground=str(raster), site=SITE, radials=12, max_km=100.0,
                                  levels_dbuv_per_m=LEVELS, **RUN))
    j = int(np.nonzero(result.azimuths_deg == azimuth)[0][0])
    row = result.field_dbuv_per_m[j]
    for m, level in enumerate(LEVELS):
        want = expected_fall(field_at, result.distances_km, row, level)
        got = result.level_distances_km[j, m]
        if want is None:
            assert np.isnan(got), level
        else:
            assert abs(got - want) <= 1.0, (level, got, want)  # within one step of 1 km


def test_a_field_below_the_level_from_the_start_falls_there_and_a_gap_ends_the_search():
    distances = np.array([1.0, 2.0, 3.0, 4.0, 5.0])
    field = np.array([70.0, 65.0, np.nan, 50.0, 40.0])
    got = fall_distances(field, distances, [80.0, 67.5, 60.0])
    # 80: below at the first distance; 67.5: halfway from 1 to 2 km; 60:
    # not reached before the field stops having a value at 3 km.
    np.testing.assert_array_equal(got, [1.0, 1.5, np.nan])
