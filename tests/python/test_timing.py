"""The wall time of a sweep of eight frequencies on eight threads against the
same sweep on one thread: printed, not asserted, since the load of the
machine decides it. CTest runs this file alone."""

import time
from concurrent.futures import ThreadPoolExecutor

import terfld
from command_run import bit_patterns

FREQUENCIES_MHZ = (10.0, 12.0, 14.0, 16.0, 18.0, 20.0, 22.0, 24.0)
HEIGHTS_M = (0.0, 10.0, 30.0, 100.0, 200.0, 300.0, 500.0, 1000.0)


def run(freq_mhz):
    """64 height pairs over land at one frequency: about 0.08 s."""
    return terfld.compute(freq_mhz=freq_mhz, epsilon=15.0, sigma=0.005, rx_heights_m=HEIGHTS_M,
                          tx_heights_m=HEIGHTS_M, pairs=0, dmin_km=1.0, dstep=2.0, dmax_km=300.0)


def best_of_three(sweep):
    """The shortest wall time of three sweeps, and the results of the last."""
    times = []
    for _ in range(3):
        start = time.perf_counter()
        results = sweep()
        times.append(time.perf_counter() - start)
    return min(times), results


def test_eight_frequencies_on_eight_threads_against_one(capsys):
    one, serial = best_of_three(lambda: [run(f) for f in FREQUENCIES_MHZ])
    with ThreadPoolExecutor(8) as pool:
        list(pool.map(run, FREQUENCIES_MHZ))  # the threads started
        eight, parallel = best_of_three(lambda: list(pool.map(run, FREQUENCIES_MHZ)))
    with capsys.disabled():
        print(f"\n8 frequencies: one thread {one:.3f} s, eight threads {eight:.3f} s "
              f"({one / eight:.1f} times faster)")
    assert list(map(bit_patterns, parallel)) == list(map(bit_patterns, serial))
