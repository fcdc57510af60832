#!/usr/bin/env python3
"""Benchmarks of the coverage maps (figures in bench/RESULTS.md):

1. one map of 360 radials x 1000 km at 1 km steps over a raster of three
   ground classes, 1 MHz, one height pair, on 8 threads and on 1;
2. eight transmitters on a Dask LocalCluster of 1 and of 4 worker processes
   (the clusters started before the clock), each result checked bit for bit
   against the serial map.

    PYTHONPATH=build/python /usr/bin/python3 bench/coverage_bench.py [FOLDER]
"""

import sys
import tempfile
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
import make_test_rasters as rasters  # noqa: E402 (from the path just set)

from terfld.coverage import CoverageJob, coverage, coverage_many  # noqa: E402

SEA, MEDIUM_DRY, DRY = 1, 5, 6


def three_class_raster(path):
    """2200 km square in UTM zone 31 N, 5 km pixels, around 50 N 3 E: dry
    ground beyond 400 km west, medium dry ground, sea beyond 150 km east."""
    from pyproj import Transformer
    x0, y0 = Transformer.from_crs("EPSG:4326", "EPSG:32631", always_xy=True).transform(3.0, 50.0)
    pixels, size = 440, 5000.0
    west, north = x0 - 1_100_000.0, y0 + 1_100_000.0
    east_km = (west + (np.arange(pixels) + 0.5) * size - x0) / 1000.0
    codes = np.where(east_km < -400.0, DRY, np.where(east_km < 150.0, MEDIUM_DRY, SEA))
    codes = np.broadcast_to(codes, (pixels, pixels)).astype(np.uint8)
    return rasters.write_raster(path, codes[None], (size, 0.0, west, 0.0, -size, north),
                                "EPSG:32631")


def timed(function, repeats=3):
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        value = function()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, value


def same(a, b):
    return (a.field_dbuv_per_m.tobytes() == b.field_dbuv_per_m.tobytes()
            and a.grid_field.tobytes() == b.grid_field.tobytes()
            and a.level_distances_km.tobytes() == b.level_distances_km.tobytes())


def main(folder):
    from dask.distributed import Client, LocalCluster
    ground = str(three_class_raster(Path(folder) / "three_classes.tif"))
    job = CoverageJob(ground=ground, site=(50.0, 3.0), freq_mhz=1.0, radials=360, step_km=1.0,
                      max_km=1000.0, rx_height_m=1.5, tx_height_m=0.0)
    for threads in (8, 1):
        seconds, _ = timed(lambda: coverage(job, threads=threads))
        print(f"one map, 360 radials x 1000 km, {threads} thread(s): {seconds:.2f} s")
    sites = [(50.0 + 0.5 * (k % 4) - 0.75, 3.0 + 1.0 * (k // 4) - 0.5) for k in range(8)]
    jobs = [CoverageJob(**{**job.__dict__, "site": s}) for s in sites]
    serial = [coverage(j, threads=1) for j in jobs]
    for workers in (1, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            client.run(lambda: __import__("terfld.coverage"))  # imports before the clock
            seconds, results = timed(lambda: coverage_many(jobs, client=client), repeats=2)
        identical = all(same(a, b) for a, b in zip(results, serial))
        print(f"8 transmitters on {workers} worker(s): {seconds:.2f} s, "
              f"bit for bit the serial maps: {identical}")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        main(sys.argv[1])
    else:
        with tempfile.TemporaryDirectory() as folder:
            main(folder)
