"""sweep() makes compute() at each frequency on threads: the results come in
the order of the list, each exactly the tables of a serial call, whatever
the number of threads; arguments are checked before anything runs."""

import pytest

import terfld
from command_run import bit_patterns

RUN = dict(rx_heights_m=(0.0, 100.0), tx_heights_m=(10.0, 300.0), pairs=0, dmax_km=400.0,
           polarisation="horizontal", epsilon=15.0, sigma=0.01)
# Out of order and with a repeat, so that an answer in the order of
# completion or of the sorted list would show.
FREQS_MHZ = [10.0, 0.3, 30.0, 1.0, 2.5, 0.3, 100.0, 5.0]


@pytest.mark.parametrize("workers", [None, 1, 3, 8, 20])
def test_a_sweep_is_the_serial_calls_in_the_order_given(workers):
    serial = [bit_patterns(terfld.compute(freq_mhz=f, **RUN)) for f in FREQS_MHZ]
    results = terfld.sweep(FREQS_MHZ, workers=workers, **RUN)
    assert [bit_patterns(tables) for tables in results] == serial


def test_an_empty_sweep_gives_nothing():
    assert terfld.sweep([]) == []


def test_the_first_refused_run_ends_the_sweep_with_its_refusal():
    with pytest.raises(ValueError, match=r"^\*\*\* RUN NOT MADE: FREQ"):
        terfld.sweep([1.0, 0.0, 2.0])


@pytest.mark.parametrize("call, error, match", [
    (lambda: terfld.sweep([1.0], polarisation=3), ValueError, "polarisation must be"),
    (lambda: terfld.sweep([1.0, "2"]), TypeError, r"freqs_mhz\[1\] must be a number"),
    (lambda: terfld.sweep([1.0], workers=0), ValueError, "workers must be at least 1"),
    (lambda: terfld.sweep([1.0], workers=2.0), TypeError, "workers must be an integer"),
], ids=["bad polarisation", "text for a frequency", "no workers", "float workers"])
def test_wrong_arguments_of_a_sweep_are_told_plainly(call, error, match):
    with pytest.raises(error, match=match):
        call()
