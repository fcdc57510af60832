"""Runs on several Python threads at once: compute() and run_deck() release
the GIL, and eight threads of a ThreadPoolExecutor give exactly the results
of the same calls made one after another."""

import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import terfld
from command_run import bit_patterns, deck_of

# Every method and branch: the flat-earth series, rays, the residue series,
# both polarisations, sea and land, two atmospheres, geometric distances.
RUNS = [
    dict(freq_mhz=freq, polarisation=polarisation, epsilon=70.0 if polarisation == 1 else 15.0,
         sigma=5.0 if polarisation == 1 else 0.01, rx_heights_m=(0.0, 100.0),
         tx_heights_m=(50.0, 300.0), pairs=0, dmin_km=2.0, dstep=5.0 if freq >= 30 else 20.0,
         dmax_km=300.0)
    for freq in (0.5, 1.0, 30.0, 100.0) for polarisation in (1, 2)
] + [dict(loglin=1, dstep=1.5, refractivity=250.0, scale_height_km=5.0, freq_mhz=3.0, dmin_km=2.0)]

DECKS = ["GO\n", "FREQ 100 EPSLON 15 SIGMA 0.005 HRR 100 HTT 50 200 DMIN 1 DSTEP 1 DMAX 100\nGO\n",
         "FREQQ 2\nIPOLRN 2\nGO\n"]

THREADS = 8


def on_threads(call, arguments):
    """Every argument to the call on each of eight threads, each thread
    starting at another place in the list so that different runs overlap."""
    def one_thread(start):
        results = [None] * len(arguments)
        for k in range(len(arguments)):
            i = (start + k) % len(arguments)
            results[i] = call(arguments[i])
        return results
    with ThreadPoolExecutor(THREADS) as pool:
        return list(pool.map(one_thread, range(THREADS)))


def test_eight_threads_give_the_serial_tables():
    serial = [bit_patterns(terfld.compute(**run)) for run in RUNS]
    for results in on_threads(lambda run: bit_patterns(terfld.compute(**run)), RUNS):
        assert results == serial


def test_eight_threads_give_the_serial_listings():
    serial = [terfld.run_deck(deck) for deck in DECKS]
    for results in on_threads(terfld.run_deck, DECKS):
        assert results == serial


# A run of about 0.1 s, in which a main thread that sleeps for nothing
# between its steps makes a step every 0.1 ms or so.
LONG_RUN = dict(freq_mhz=20.0, epsilon=15.0, sigma=0.005, rx_heights_m=(0, 10, 100, 300, 1000),
                tx_heights_m=(0, 10, 100, 300, 1000), pairs=0, dmin_km=1.0, dstep=1.0,
                dmax_km=300.0)
LONG_DECK = deck_of(**LONG_RUN)


def main_thread_steps_during(call):
    """How many steps of Python code the main thread makes while another
    thread is inside the call."""
    inside = []

    def timed():
        start = time.perf_counter()
        call()
        inside.append((start, time.perf_counter()))

    steps = []
    switch_interval = sys.getswitchinterval()
    sys.setswitchinterval(10.0)  # no forced hand-over of the GIL during the call
    try:
        worker = threading.Thread(target=timed)
        worker.start()
        while worker.is_alive():
            steps.append(time.perf_counter())
            time.sleep(0)  # hands the GIL to the worker whenever it waits for it
        worker.join()
    finally:
        sys.setswitchinterval(switch_interval)
    ((start, end),) = inside
    return sum(start < t < end for t in steps)


def test_compute_and_run_deck_let_other_threads_run():
    # A call that held the GIL would let the main thread make no step at all.
    assert main_thread_steps_during(lambda: terfld.compute(**LONG_RUN)) > 10
    assert main_thread_steps_during(lambda: terfld.run_deck(LONG_DECK)) > 10
