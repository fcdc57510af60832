"""terfld.Link against compute(): its rows are the tables' rows at the same
distances, bit for bit, for homogeneous grounds, rays and a mixed path; it
pickles, it names a wrong keyword, and its service distance is where
one-distance tables cross the level."""

import concurrent.futures
import pickle

import numpy as np
import pytest

import terfld

CASES = {
    "1 MHz land V": dict(freq_mhz=1.0, epsilon=15.0, sigma=0.005, rx_height_m=1.5, tx_height_m=10.0),
    "1 MHz land H": dict(freq_mhz=1.0, epsilon=15.0, sigma=0.005, polarisation="horizontal",
                         rx_height_m=0.0, tx_height_m=1.5),
    "100 MHz rays": dict(freq_mhz=100.0, epsilon=15.0, sigma=0.005, rx_height_m=60.0,
                         tx_height_m=80.0),
    "land, sea, land": dict(freq_mhz=1.0, rx_height_m=0.0, tx_height_m=0.0,
                            path=[(30, 15, 0.001), (50, 70, 5), (1, 15, 0.001)]),
}


def table_of(keywords, **distances):
    """compute()'s one table for the link's values, at the distances given."""
    values = dict(keywords)
    values["rx_heights_m"] = values.pop("rx_height_m")
    values["tx_heights_m"] = values.pop("tx_height_m")
    return terfld.compute(**values, **distances)[0]


def last_rows_by_distance(table):
    """The table's rows by distance: where a distance stands twice (the
    hand-over), the later row, the residue series'."""
    return {float(d): (m, e, l) for m, d, e, l in zip(table.method, table.distance_km,
                                                         table.field_dbuv_per_m, table.loss_db)}


@pytest.mark.parametrize("keywords", CASES.values(), ids=CASES.keys())
def test_rows_are_the_tables_rows(keywords):
    table = last_rows_by_distance(table_of(keywords, dmin_km=1.0, dstep=1.0, dmax_km=300.0))
    distances = np.array(sorted(table))[::-1]  # any order
    rows = terfld.Link(**keywords).field(distances)
    assert rows.distance_km.tolist() == distances.tolist()
    for m, d, e, l in zip(rows.method, rows.distance_km, rows.field_dbuv_per_m, rows.loss_db):
        assert (m, e, l) == table[float(d)], d


def test_a_link_pickles_and_is_used_from_threads():
    link = terfld.Link(**CASES["1 MHz land V"])
    distances = np.linspace(1.0, 1000.0, 777)
    want = link.field(distances).field_dbuv_per_m
    again = pickle.loads(pickle.dumps(link))
    np.testing.assert_array_equal(again.field(distances).field_dbuv_per_m, want, strict=True)
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        for got in pool.map(lambda _: link.field(distances).field_dbuv_per_m, range(16)):
            np.testing.assert_array_equal(got, want, strict=True)


def test_wrong_keywords_and_values_are_named():
    with pytest.raises(TypeError, match="'rx_heights_m'"):
        terfld.Link(rx_heights_m=[1.0])
    with pytest.raises(ValueError, match="polarisation"):
        terfld.Link(polarisation=3)
    with pytest.raises(ValueError, match=r"\*\*\* RUN NOT MADE: FREQ"):
        terfld.Link(freq_mhz=0.0)


def test_no_method_gives_nan():
    rows = terfld.Link(**CASES["100 MHz rays"]).field(0.2)  # short of the rays: slope 140/200 above 0.5
    assert rows.method.tolist() == ["-"]
    assert np.isnan(rows.field_dbuv_per_m[0]) and np.isnan(rows.loss_db[0])


def test_distances_no_table_holds():
    # Regression: a distance not above 0 km ended the call in an exception of
    # no Python type ("Caught an unknown exception!"), and a search from 0 km
    # went on for ever.
    link = terfld.Link(**CASES["1 MHz land V"])
    rows = link.field([-1.0, 0.0, 10.0])
    assert rows.method.tolist() == ["-", "-", "F"]
    assert np.isnan(rows.field_dbuv_per_m[:2]).all()
    with pytest.raises(ValueError, match="SEARCH NOT MADE"):
        link.service_distance(60.0, from_km=0.0)
    with pytest.raises(ValueError, match=r"\*\*\* RUN NOT MADE: DISTANCE -1"):
        terfld.compute(distances_km=[10.0, -1.0])


def test_service_distance_is_where_one_distance_tables_cross():
    keywords = dict(freq_mhz=1.0, epsilon=15.0, sigma=0.005, rx_height_m=1.5, tx_height_m=0.0)
    found = terfld.service_distance(60.0, **keywords)
    above, below = 1.0, 1000.0
    field = lambda d: table_of(keywords, dmin_km=d, dmax_km=d).field_dbuv_per_m[-1]  # noqa: E731
    while below - above > 1e-4:
        middle = (above + below) / 2
        above, below = (middle, below) if field(middle) > 60.0 else (above, middle)
    assert abs(found - below) < 0.001
    link = terfld.Link(**keywords)
    assert link.service_distance(-100.0, to_km=500.0) is None
    assert link.service_distance(200.0) == pytest.approx(link._core.shortest_distance_km())
    crossings = terfld.Link(**CASES["land, sea, land"]).crossings(54.0, from_km=2.0, to_km=200.0)
    assert len(crossings) == 3


def test_compute_at_given_distances_gives_the_links_rows():
    distances = [250.0, 3.0, 42.5, 1000.0]
    tables = terfld.compute(freq_mhz=1.0, epsilon=15.0, sigma=0.005, rx_heights_m=[0.0, 10.0],
                            tx_heights_m=[0.0, 10.0], pairs=0, distances_km=distances)
    assert [(t.rx_height_m, t.tx_height_m) for t in tables] == [(0, 0), (0, 10), (10, 0), (10, 10)]
    for t in tables:
        link = terfld.Link(freq_mhz=1.0, epsilon=15.0, sigma=0.005, rx_height_m=t.rx_height_m,
                           tx_height_m=t.tx_height_m)
        np.testing.assert_array_equal(t.field_dbuv_per_m, link.field(distances).field_dbuv_per_m,
                                      strict=True)
        assert t.distance_km.tolist() == distances
