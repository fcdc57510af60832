"""Results cross process boundaries: tables, their rows and the module's
exceptions survive a pickle round trip unchanged, so a ProcessPoolExecutor
sweep, forked or spawned, gives exactly the tables of serial calls."""

import functools
import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor

import pytest

import terfld
from command_run import bit_patterns

RUN = dict(rx_heights_m=(0.0, 100.0), tx_heights_m=(10.0, 300.0), pairs=0, dmax_km=400.0)
FREQS_MHZ = [0.3, 1.0, 2.5, 10.0, 30.0]

# The turning point of a ray at 10 MHz in a 1 km scale-height atmosphere does
# not converge at the second height pair.
LIMITED = dict(refractivity=100.0, scale_height_km=1.0, freq_mhz=10.0, rx_heights_m=(0.0, 5000.0),
               tx_heights_m=(10.0,), pairs=0, dmin_km=1.0, dstep=20.0, dmax_km=500.0)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_tables_and_rows_survive_a_pickle_round_trip(protocol):
    tables = terfld.compute(**RUN)
    back = pickle.loads(pickle.dumps(tables, protocol))
    assert [type(t) for t in back] == [terfld.Table] * len(tables)
    assert bit_patterns(back) == bit_patterns(tables)
    rows = list(tables[0])
    assert pickle.loads(pickle.dumps(rows, protocol)) == rows


def test_a_table_is_made_only_of_columns_of_one_length():
    (table,) = terfld.compute()
    with pytest.raises(ValueError, match="one dimension and one length"):
        terfld.Table(1.0, 2.0, table.method, table.distance_km[:-1], table.field_dbuv_per_m,
                     table.loss_db)


def test_the_modules_exceptions_survive_a_pickle_round_trip():
    with pytest.raises(terfld.IterationLimitError) as limit:
        terfld.compute(**LIMITED)
    back = pickle.loads(pickle.dumps(limit.value))
    assert type(back) is terfld.IterationLimitError and str(back) == str(limit.value)
    assert bit_patterns(back.tables) == bit_patterns(limit.value.tables)
    with pytest.raises(ValueError) as refusal:
        terfld.compute(freq_mhz=0.0)
    assert str(pickle.loads(pickle.dumps(refusal.value))) == str(refusal.value)


# A forked child has none of its parent's threads: neither those of sweep()
# nor the one that makes the main thread's calls, which the parent has made
# (serial calls, run_deck) before it forks.
@pytest.mark.parametrize("start", ["fork", "spawn"])
def test_a_process_pool_sweep_is_the_serial_sweep(start):
    serial = [bit_patterns(terfld.compute(freq_mhz=f, **RUN)) for f in FREQS_MHZ]
    decks = [f"FREQ {f}\nGO\n" for f in FREQS_MHZ]
    serial_listings = [terfld.run_deck(deck) for deck in decks]
    one_frequency = functools.partial(terfld.sweep, workers=2, **RUN)
    context = multiprocessing.get_context(start)
    with ProcessPoolExecutor(max_workers=3, mp_context=context) as pool:
        results = list(pool.map(one_frequency, [[f] for f in FREQS_MHZ]))
        listings = list(pool.map(terfld.run_deck, decks))
    assert [bit_patterns(tables) for (tables,) in results] == serial
    assert listings == serial_listings
