"""The fields of coverage maps against the terfld command's own tables: a
uniform ground gives on every radial the homogeneous table of that ground,
and radials across a coast and a lake give the deck's PATH runs of the same
sections; the field is reciprocal, and the power shifts it as 10 log10(P/P0)."""

import math

import numpy as np
import pytest

import terfld
from coverage_support import FRESH_WATER, LAND, SEA, SITE, deck_fields, path_deck, rasters
from terfld.coverage import CoverageJob, coverage, radial_fields


def homogeneous(ground, first_km, last_km, **run):
    """The fields of compute()'s table at the whole km first..last (its
    distance printed twice, at the hand-over, is not on that grid)."""
    (table,) = terfld.compute(epsilon=ground[0], sigma=ground[1], dmin_km=first_km, dstep=1.0,
                              dmax_km=last_km, **run)
    return {d: f for d, f in zip(table.distance_km, table.field_dbuv_per_m)}


UNIFORM_CASES = [  # frequency, polarisation, receiver and transmitter heights
    (1.0, "vertical", 2.0, 10.0),
    (1.0, "horizontal", 10.0, 2.0),
    (0.2, "vertical", 1.5, 0.0),  # two wavelengths are 3 km: the map starts at 4 km
]


@pytest.mark.parametrize("grid", ["utm", "geo"])
@pytest.mark.parametrize("freq_mhz,polarisation,rx_height_m,tx_height_m", UNIFORM_CASES)
def test_a_uniform_ground_gives_its_homogeneous_table_on_every_radial(
        tmp_path, grid, freq_mhz, polarisation, rx_height_m, tx_height_m):
    raster = rasters.class_raster(tmp_path / "uniform.tif", "uniform", grid)
    job = CoverageJob(ground=str(raster), site=SITE, freq_mhz=freq_mhz,
                      polarisation=polarisation, rx_height_m=rx_height_m,
                      tx_height_m=tx_height_m, radials=8, step_km=1.0, max_km=65.0)
    fields, reasons, distances, _, _ = radial_fields(job, np.arange(8) * 45.0)
    first_km = 4.0 if freq_mhz == 0.2 else 1.0
    table = homogeneous(LAND, first_km, 65.0, freq_mhz=freq_mhz, polarisation=polarisation,
                        rx_heights_m=(rx_height_m,), tx_heights_m=(tx_height_m,))
    kept = distances >= first_km
    want = np.array([table[d] for d in distances[kept]])
    assert reasons == [None] * 8
    for row in fields:
        np.testing.assert_array_equal(row[kept], want, strict=True)  # bit for bit
        assert np.isnan(row[~kept]).all()  # closer than two wavelengths: no table has it


@pytest.mark.parametrize("grid", ["utm", "geo"])
def test_the_radial_across_a_straight_coast_is_the_decks_two_section_path(tmp_path, grid):
    # The coast stands 30 km east of the site: the radial east crosses it at
    # right angles, the radial north runs along it on land.
    raster = rasters.class_raster(tmp_path / "coast.tif", "coast", grid)
    run = dict(rx_height_m=2.0, tx_height_m=10.0)
    job = CoverageJob(ground=str(raster), site=SITE, radials=4, max_km=100.0, **run)
    fields, reasons, distances, _, _ = radial_fields(job, [90.0, 0.0])
    deck = path_deck([(30.0, *LAND), (1.0, *SEA)], dmax_km=100.0, **run)
    deck_distances, want = deck_fields(deck)
    np.testing.assert_array_equal(deck_distances, distances)
    # The same sums of the same fields: exact but for the last bit of a sum.
    np.testing.assert_allclose(fields[0], want, rtol=0, atol=1e-9)
    land = homogeneous(LAND, 1.0, 100.0, rx_heights_m=(2.0,), tx_heights_m=(10.0,))
    np.testing.assert_array_equal(fields[1], [land[d] for d in distances])
    assert reasons == [None, None]


def test_a_radial_across_a_lake_is_the_decks_three_section_path(tmp_path):
    # The lake of 15 km radius 40 km east: land to 25 km, fresh water to 55 km, land.
    raster = rasters.class_raster(tmp_path / "lake.tif", "lake", "utm")
    run = dict(rx_height_m=1.5, tx_height_m=30.0)
    job = CoverageJob(ground=str(raster), site=SITE, max_km=100.0, **run)
    fields, _, _, _, _ = radial_fields(job, [90.0])
    deck = path_deck([(25.0, *LAND), (30.0, *FRESH_WATER), (1.0, *LAND)], **run)
    np.testing.assert_allclose(fields[0], deck_fields(deck)[1], rtol=0, atol=1e-9)


def test_the_field_is_the_same_with_transmitter_and_receiver_exchanged(tmp_path):
    raster = rasters.class_raster(tmp_path / "lake.tif", "lake", "utm")
    from pyproj import Geod
    geod = Geod(ellps="WGS84")
    far_km = 80.0  # beyond the lake: land, fresh water, land
    lon, lat, back = geod.fwd(SITE[1], SITE[0], 90.0, far_km * 1000.0)
    forward = CoverageJob(ground=str(raster), site=SITE, rx_height_m=1.5, tx_height_m=50.0,
                          max_km=far_km)
    exchanged = CoverageJob(ground=str(raster), site=(lat, lon), rx_height_m=50.0,
                            tx_height_m=1.5, max_km=far_km)
    there = radial_fields(forward, [90.0])[0][0, -1]
    back_here = radial_fields(exchanged, [back % 360.0])[0][0, -1]
    assert abs(there - back_here) < 0.01  # the method is reciprocal by construction


def test_the_two_band_raster_gives_the_fields_of_its_classes(tmp_path):
    codes = rasters.class_raster(tmp_path / "codes.tif", "coast", "utm")
    bands = rasters.two_band_raster(tmp_path / "bands.tif", "coast", "utm")
    job = CoverageJob(ground=str(codes), site=SITE, radials=12, max_km=60.0)
    by_codes = coverage(job)
    by_bands = coverage(CoverageJob(**{**job.__dict__, "ground": str(bands)}))
    # The bands hold float32 constants, a few parts in 1e8 off the table's.
    np.testing.assert_allclose(by_bands.field_dbuv_per_m, by_codes.field_dbuv_per_m, atol=1e-4)


def test_the_power_adds_ten_log_of_its_ratio_to_the_programs_own(tmp_path):
    raster = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    job = CoverageJob(ground=str(raster), site=SITE, radials=6, max_km=60.0)
    own = coverage(job).field_dbuv_per_m
    ten_kw = coverage(CoverageJob(**{**job.__dict__, "power_kw": 10.0})).field_dbuv_per_m
    np.testing.assert_allclose(ten_kw - own, 10.0 * math.log10(10.0 / 1.0), atol=1e-9)


def test_many_sections_sum_in_the_order_of_the_written_method():
    # Nine sections, beyond a deck's six: the sums as the method writes them,
    # one term at a time, on fields that make every term's order show.
    from types import SimpleNamespace
    from terfld.coverage import millington, sections
    rng = np.random.default_rng(7)
    steps = np.repeat([0, 2, 1, 0, 2, 1, 2, 0, 1], [5, 3, 1, 4, 2, 6, 1, 3, 5])
    fields = SimpleNamespace(forward=rng.normal(60.0, 20.0, (3, 31)),
                             exchanged=rng.normal(60.0, 20.0, (3, 31)))
    grounds, ends = sections(steps)
    assert len(grounds) == 9 and ends.tolist() == [5, 8, 9, 13, 15, 21, 22, 25]
    F, X = fields.forward, fields.exchanged
    want = []
    for d in range(1, len(steps) + 1):
        n = 1 + sum(1 for b in ends if b < d)
        if n == 1:
            want.append(F[grounds[0], d])
            continue
        ET = 0.0
        for k in range(n - 1):
            ET = ET + F[grounds[k], ends[k]]
            ET = ET - F[grounds[k + 1], ends[k]]
        ET = ET + F[grounds[n - 1], d]
        ER = 0.0
        for k in range(n - 2, -1, -1):
            ER = ER + X[grounds[k + 1], d - ends[k]]
            ER = ER - X[grounds[k], d - ends[k]]
        ER = ER + X[grounds[0], d]
        want.append((ET + ER) / 2.0)
    np.testing.assert_array_equal(millington(steps, fields), want)


def test_at_lf_the_fields_within_two_wavelengths_of_a_coast_stand_in_for_the_near_zone(tmp_path):
    # 0.2 MHz: two wavelengths are 3 km, which compute() does not reach. The
    # deck's PATH run has the near zone's fields there; the map takes the
    # field at 4 km for 1, 2 and 3 km past the coast, whose two grounds'
    # difference is all that enters the sums: a few hundredths of a dB on
    # those steps, and exactly the deck's beyond them.
    raster = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    job = CoverageJob(ground=str(raster), site=SITE, freq_mhz=0.2, max_km=100.0)
    fields = radial_fields(job, [90.0])[0][0][3:]  # from 4 km, the map's first distance
    deck = path_deck([(30.0, *LAND), (1.0, *SEA)], freq_mhz=0.2, dmin_km=4.0)
    want = deck_fields(deck)[1]
    near = slice(27, 30)  # 31 to 33 km
    assert np.max(np.abs(fields[near] - want[near])) < 0.1
    np.testing.assert_allclose(np.delete(fields, near), np.delete(want, near), rtol=0, atol=1e-9)
