"""A network of transmitters on Dask: the maps of a LocalCluster's worker
processes are those of a serial run bit for bit, and so are the files the
command gathers from them; what crosses processes pickles."""

import pickle

import pytest

from coverage_support import SITE, files_in, rasters, run_coverage
from terfld.coverage import CoverageJob, coverage, coverage_many, read_ground

SITES = [SITE, (50.1, 3.2)]


def same_result(a, b):
    for name in ("azimuths_deg", "distances_km", "field_dbuv_per_m", "level_distances_km",
                 "grid_field", "boundaries"):
        assert getattr(a, name).tobytes() == getattr(b, name).tobytes(), name
    assert (a.no_value, a.grid_transform, a.classes, a.job) == \
        (b.no_value, b.grid_transform, b.classes, b.job)


@pytest.fixture(scope="module")
def jobs(tmp_path_factory):
    ground = rasters.class_raster(tmp_path_factory.mktemp("ground") / "island.tif", "island",
                                  "utm")
    return [CoverageJob(ground=str(ground), site=site, freq_mhz=freq, radials=36, max_km=80.0,
                        power_kw=5.0) for site in SITES for freq in (0.5, 1.5)]


def test_the_jobs_results_and_ground_pickle(jobs):
    result = coverage(jobs[0])
    same_result(pickle.loads(pickle.dumps(result)), result)
    assert pickle.loads(pickle.dumps(jobs[0])) == jobs[0]
    ground = read_ground(jobs[0].ground)
    back = pickle.loads(pickle.dumps(ground))
    assert back.index.tobytes() == ground.index.tobytes() and back.classes == ground.classes


def test_a_local_cluster_gives_the_serial_maps_bit_for_bit(jobs):
    from dask.distributed import Client, LocalCluster
    serial = [coverage(job) for job in jobs]
    for parallel, alone in zip(coverage_many(jobs, workers=2), serial):
        same_result(parallel, alone)
    with LocalCluster(n_workers=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        for given, alone in zip(coverage_many(jobs, client=client), serial):
            same_result(given, alone)


def test_the_command_on_workers_writes_the_files_of_serial_runs(tmp_path, jobs):
    options = ["--ground", jobs[0].ground, "--radials", 36, "--max-km", 60]
    for lat, lon in SITES:
        options += ["--site", f"{lat},{lon}"]
    serial = run_coverage(*options, "--out", tmp_path / "serial")
    cluster = run_coverage(*options, "--workers", 2, "--out", tmp_path / "cluster")
    assert serial.returncode == 0 and cluster.returncode == 0, serial.stderr + cluster.stderr
    for k in (1, 2):
        for suffix in (".tif", ".csv", ".geojson"):
            a = (tmp_path / f"serial_{k}{suffix}").read_bytes()
            assert a == (tmp_path / f"cluster_{k}{suffix}").read_bytes(), (k, suffix)
    assert len(files_in(tmp_path)) == 16
