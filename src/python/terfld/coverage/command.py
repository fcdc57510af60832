"""terfld-coverage: the field strength of transmitters over a raster of
ground constants, as a GeoTIFF, a CSV of the distances where the field
falls to each level, their contour lines as GeoJSON, and a PNG map.

Exit status: 0 when every radial has its field wherever it lies on the
raster; 1, with one summary line on standard error, when some radials have
points without a value; 2 on a bad option or a file that cannot be read or
written, with one line on standard error and no output file."""

import argparse
import sys
import time

from .ground import CoverageError
from .maps import CoverageJob, coverage
from .outputs import write_outputs

PROGRAM = "terfld-coverage"


def _numbers(text, count=None, what="numbers"):
    try:
        values = tuple(float(v) for v in text.split(",") if v.strip())
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a list of {what}") from None
    if count is not None and len(values) != count:
        raise argparse.ArgumentTypeError(f"'{text}' is not {what}")
    return values


def _site(text):
    return _numbers(text, 2, "LAT,LON in degrees")


def _positive_int(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"'{text}' is not a whole number") from None
    if value < 0:
        raise argparse.ArgumentTypeError(f"'{text}' is below 0")
    return value


def parser():
    p = argparse.ArgumentParser(prog=PROGRAM, description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n\n", 1)[1])
    p.add_argument("--ground", required=True, metavar="RASTER",
                   help="ground raster: one band of class codes, or two bands "
                        "(relative permittivity, conductivity in S/m)")
    p.add_argument("--classes", metavar="TABLE.csv",
                   help="class table (code,epsilon,sigma[,name]) of a raster of codes; "
                        "the default table when left out")
    p.add_argument("--nodata-class", type=int, metavar="CODE",
                   help="the class of the pixels without data (otherwise a radial ends there)")
    p.add_argument("--site", type=_site, action="append", required=True, metavar="LAT,LON",
                   help="transmitter, degrees (WGS84); repeat for a network")
    p.add_argument("--freq", type=lambda t: _numbers(t, what="frequencies in MHz"),
                   default=(1.0,), metavar="MHZ", help="frequency, MHz; a list for several "
                   "(default 1)")
    p.add_argument("--polarisation", choices=("v", "h"), default="v",
                   help="vertical or horizontal (default v)")
    p.add_argument("--power-kw", type=float, metavar="P",
                   help="radiated power, kW (default: the program's own 1 kW)")
    p.add_argument("--tx-height", type=float, default=0.0, metavar="M",
                   help="transmitter height, m (default 0)")
    p.add_argument("--rx-height", type=float, default=1.5, metavar="M",
                   help="receiver height, m (default 1.5)")
    p.add_argument("--refractivity", type=float, default=315.0, metavar="N",
                   help="surface refractivity, N-units (default 315)")
    p.add_argument("--scale-height-km", type=float, default=7.35, metavar="KM",
                   help="scale height of the refractivity, km (default 7.35)")
    p.add_argument("--radials", type=_positive_int, default=360, metavar="N",
                   help="number of radials (default 360)")
    p.add_argument("--step-km", type=float, default=1.0, metavar="S",
                   help="step along the radials, km (default 1)")
    p.add_argument("--max-km", type=float, metavar="D",
                   help="length of the radials, km (default: to the raster's farthest corner)")
    p.add_argument("--levels", type=lambda t: _numbers(t, what="levels in dB(uV/m)"),
                   default=(60.0, 74.0, 88.0), metavar="60,74,88",
                   help="levels whose distances are wanted, dB(uV/m)")
    p.add_argument("--grid", metavar="RASTER",
                   help="raster whose grid the GeoTIFF takes (default: the ground's)")
    p.add_argument("--workers", type=_positive_int, default=0, metavar="N",
                   help="maps on a Dask LocalCluster of N worker processes (default 0: in "
                        "this process)")
    p.add_argument("--threads", type=_positive_int, default=None, metavar="N",
                   help="threads of a map in this process (default: one per core)")
    p.add_argument("--out", required=True, metavar="PREFIX",
                   help="writes PREFIX.tif, .png, .csv and .geojson (PREFIX_1.tif ... for "
                        "several sites or frequencies, sites first)")
    p.add_argument("--progress", action=argparse.BooleanOptionalAction, default=None,
                   help="a progress bar on standard error for maps over a second (default: "
                        "when it is a terminal)")
    return p


class ProgressBar:
    """A bar on standard error, shown once a second has passed."""

    def __init__(self, enabled, stream=sys.stderr, unit="radials"):
        self.enabled, self.stream, self.unit = enabled, stream, unit
        self.started, self.shown = time.monotonic(), False

    def __call__(self, done, total):
        if not self.enabled or time.monotonic() - self.started < 1.0:
            return
        filled = done * 30 // max(total, 1)
        self.stream.write(f"\r{PROGRAM}: [{'#' * filled}{'.' * (30 - filled)}] "
                          f"{done}/{total} {self.unit}")
        self.stream.flush()
        self.shown = True

    def close(self):
        if self.shown:
            self.stream.write("\n")
            self.stream.flush()


def jobs_of(options):
    return [CoverageJob(ground=options.ground, site=site, freq_mhz=freq,
                        polarisation=options.polarisation, power_kw=options.power_kw,
                        tx_height_m=options.tx_height, rx_height_m=options.rx_height,
                        refractivity=options.refractivity,
                        scale_height_km=options.scale_height_km, radials=options.radials,
                        step_km=options.step_km, max_km=options.max_km,
                        levels_dbuv_per_m=options.levels, classes=options.classes,
                        nodata_class=options.nodata_class, grid=options.grid)
            for site in options.site for freq in options.freq]


def _maps(jobs, options, progress):
    if options.workers:
        from .cluster import coverage_many
        return coverage_many(jobs, workers=options.workers, progress=progress)
    return [coverage(job, threads=options.threads, progress=progress) for job in jobs]


def _summary(results):
    """The one line of a run with radials without a value, or None."""
    radials = sum(len(r.azimuths_deg) for r in results)
    lacking = [(r, gap) for r in results for gap in r.no_value]
    if not lacking:
        return None
    result, (azimuth, km, reason) = lacking[0]
    return (f"{PROGRAM}: {len(lacking)} of {radials} radials have points without a value "
            f"(the first at azimuth {azimuth:g} deg, {km:g} km from "
            f"{result.job.site[0]:g},{result.job.site[1]:g}: {reason})")


def main(argv=None):
    options = parser().parse_args(argv)
    jobs = jobs_of(options)
    progress = ProgressBar(sys.stderr.isatty() if options.progress is None else options.progress,
                           unit="maps" if options.workers else "radials")
    try:
        results = _maps(jobs, options, progress)
        progress.close()
        for k, result in enumerate(results, start=1):
            write_outputs(result, options.out if len(results) == 1 else f"{options.out}_{k}")
    except CoverageError as error:
        progress.close()
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 2
    summary = _summary(results)
    if summary:
        print(summary, file=sys.stderr)
        return 1
    return 0
