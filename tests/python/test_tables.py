"""compute() against the command: for the same values its arrays hold exactly
the doubles of the command's --csv file, row for row, one Table per height
pair."""

import numpy as np
import pytest

import terfld
from command_run import EXAMPLES, assert_rows_are_the_csv, csv_rows, deck_of, pairs_in_csv

# The values of each example deck, as compute() takes them.
EXAMPLE_VALUES = {
    "default.deck": {},
    "geometric.deck": dict(loglin=1, dmin_km=1, dstep=1.2, dmax_km=2000),
    "horizontal_land.deck": dict(freq_mhz=10.0, epsilon=15.0, sigma=0.005,
                                 polarisation="horizontal", rx_heights_m=(30,),
                                 tx_heights_m=(30, 1000), dmin_km=10, dstep=5, dmax_km=300),
    "sea_1mhz.deck": dict(freq_mhz=1.0, epsilon=70.0, sigma=5.0, rx_heights_m=(10, 100, 500),
                          tx_heights_m=(10, 300), pairs=0),
    "vhf_elevated.deck": dict(freq_mhz=100.0, epsilon=15.0, sigma=0.005, rx_heights_m=(100,),
                              tx_heights_m=(50, 200), dmin_km=5, dstep=1, dmax_km=100),
}

# Example decks that compute() cannot make: it makes one run.
NOT_FOR_COMPUTE = {
    "mixed_path.deck": "three runs (its mixed path is among OTHER_RUNS)",
}

# Runs that set the arguments the example decks leave at their defaults.
OTHER_RUNS = {
    "numeric horizontal, another atmosphere": dict(polarisation=2, refractivity=250.0,
                                                   scale_height_km=5.0, epsilon=15.0, sigma=0.01),
    "vertical by its word": dict(polarisation="vertical", freq_mhz=3.0, dmax_km=400),
    "near zone only, pairs 2, raised dmin": dict(methods=1, rx_heights_m=(0, 20),
                                                 tx_heights_m=(0, 20), pairs=2, dmin_km=0.1),
    "residue series only": dict(methods=-1, freq_mhz=0.2, epsilon=15.0, sigma=0.01),
    "a transmitter of 5 kW": dict(power_kw=5.0, freq_mhz=0.5, epsilon=15.0, sigma=0.005,
                                  rx_heights_m=(0, 1.5), tx_heights_m=(0, 10), pairs=0),
    "heights as numpy arrays": dict(rx_heights_m=np.array([0.0, 1500.0]),
                                    tx_heights_m=np.array([10.0, 20.0, 300.0]), pairs=0),
    "mixed path, land sea land": dict(path=[(30, 15, 0.001), (50, 70, 5), (1, 15, 0.001)],
                                      rx_heights_m=(0, 100), tx_heights_m=(0, 50), pairs=0,
                                      dmin_km=2, dstep=2, dmax_km=200),
    "mixed path, horizontal, six sections": dict(
        polarisation="horizontal", freq_mhz=3.0, rx_heights_m=(10,), tx_heights_m=(10,),
        path=[(10, 15, 0.01), (20, 70, 5), (5, 4, 0.001), (15, 70, 5), (10, 15, 0.01),
              (1, 70, 5)], dmin_km=1, dstep=1.1, loglin=1, dmax_km=400),
    "path of one section: the run over its ground": dict(path=[(5, 15, 0.005)], epsilon=70.0),
}


@pytest.mark.parametrize("deck", sorted(p.name for p in EXAMPLES.glob("*.deck")
                                         if p.name not in NOT_FOR_COMPUTE))
def test_arrays_are_the_commands_csv_for_each_example_deck(deck):
    assert deck in EXAMPLE_VALUES, f"give the values of examples/{deck} in EXAMPLE_VALUES"
    rows = csv_rows((EXAMPLES / deck).read_bytes())
    tables = terfld.compute(**EXAMPLE_VALUES[deck])
    assert_rows_are_the_csv(tables, rows)
    assert [(t.rx_height_m, t.tx_height_m) for t in tables] == pairs_in_csv(rows)


@pytest.mark.parametrize("values", OTHER_RUNS.values(), ids=OTHER_RUNS.keys())
def test_arrays_are_the_commands_csv_for_every_argument(values):
    rows = csv_rows(deck_of(**values))
    tables = terfld.compute(**values)
    assert_rows_are_the_csv(tables, rows)
    assert [(t.rx_height_m, t.tx_height_m) for t in tables] == pairs_in_csv(rows)


def test_columns_are_float64_and_one_character_strings():
    (table,) = terfld.compute()
    for column in (table.distance_km, table.field_dbuv_per_m, table.loss_db):
        assert column.dtype == np.float64 and column.shape == table.method.shape
    assert table.method.dtype == np.dtype("U1")
    assert set(table.method) == {"F", "R"}
    assert isinstance(table.rx_height_m, float) and isinstance(table.tx_height_m, float)


def test_the_module_and_both_functions_say_what_they_do():
    for documented in (terfld, terfld.compute, terfld.run_deck, terfld.Table,
                       terfld.IterationLimitError):
        assert documented.__doc__ and len(documented.__doc__.split()) > 10, documented
