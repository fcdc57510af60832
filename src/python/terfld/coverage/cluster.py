"""A network of transmitters on Dask: each job's map on a worker process,
the results gathered in the order of the jobs."""

import logging
import os


def coverage_many(jobs, client=None, workers=None, progress=None):
    """The maps of jobs (CoverageJob), as a list of CoverageResult in their
    order, each exactly the result coverage(job) gives in this process.

    client: a dask.distributed.Client to run them on; None starts a
    LocalCluster of worker processes (workers of them, one per core when
    None), one thread each, and closes it at the end. Each map runs on one
    thread of its worker: the maps, not their radials, share the cores.
    progress(done, total), if given, is called as maps are done. A job that
    cannot be made raises its CoverageError here."""
    from dask.distributed import Client, LocalCluster

    from .maps import coverage
    jobs = list(jobs)
    if client is not None:
        return _gathered(client, coverage, jobs, progress)
    with LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                      processes=True, dashboard_address=None,
                      silence_logs=logging.ERROR) as cluster, Client(cluster) as own:
        return _gathered(own, coverage, jobs, progress)


def _gathered(client, coverage, jobs, progress):
    from dask.distributed import as_completed
    futures = [client.submit(coverage, job, 1, pure=False) for job in jobs]
    if progress:
        for done, _ in enumerate(as_completed(futures), start=1):
            progress(done, len(futures))
    return client.gather(futures)
