"""terfld.sweep() on threads: 32 frequencies on 1 and on 8 threads, each run
with the GIL released. Prints the median wall time of each and their ratio,
and checks that both give the same tables. Usage (from the sources):

    PYTHONPATH=build/python /usr/bin/python3 bench/python_sweep.py [REPEATS]
"""

import os
import statistics
import sys
import time

import terfld

# 32 frequencies from 0.1 to 30 MHz over land, twelve height pairs, 2 to 1000 km.
FREQS_MHZ = [round(0.1 * 300.0 ** (k / 31), 6) for k in range(32)]
RUN = dict(epsilon=15.0, sigma=0.005, rx_heights_m=(0.0, 10.0, 100.0, 1000.0),
           tx_heights_m=(10.0, 300.0, 1000.0), pairs=0, dmin_km=2.0, dstep=1.1, loglin=1, dmax_km=1000.0)


def wall_time(workers):
    start = time.perf_counter()
    results = terfld.sweep(FREQS_MHZ, workers=workers, **RUN)
    return time.perf_counter() - start, results


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    wall_time(8)  # warm-up: the threads' working storage and the pages
    times = {1: [], 8: []}
    for _ in range(repeats):
        for workers in times:  # in turns, so that the load of the machine falls on both
            took, results = wall_time(workers)
            times[workers].append(took)
            rows = [[t.loss_db.tobytes() for t in tables] for tables in results]
            if workers == 1:
                serial = rows
            elif rows != serial:
                sys.exit("the threads gave other tables than one thread")
    one, eight = (statistics.median(times[w]) for w in (1, 8))
    print(f"sweep of {len(FREQS_MHZ)} frequencies, medians of {repeats}: "
          f"1 thread {one * 1e3:.0f} ms, 8 threads {eight * 1e3:.0f} ms, "
          f"ratio {one / eight:.2f} (load average {os.getloadavg()[0]:.1f}, "
          f"{os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
