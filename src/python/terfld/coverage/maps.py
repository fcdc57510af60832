"""One map: radials from the transmitter over the ground raster, the field
along each by Millington's method, the distances where it falls to each
level, and the field regridded onto a raster."""

import itertools
import math
import os
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field, replace

import numpy as np

from .fields import ClassFields, first_step_beyond_two_wavelengths, millington
from .ground import (NODATA, CoverageError, GroundRaster, class_boundaries, crs_wkt_of,
                     from_geographic, read_class_table, read_ground)

OUTSIDE = -2  # class index of a point beyond the raster's edge
POLARISATIONS = {"v": "vertical", "vertical": "vertical", "h": "horizontal",
                 "horizontal": "horizontal"}


@dataclass(frozen=True)
class CoverageJob:
    """What one map is made of: the ground raster (a path, or a GroundRaster
    already read), the transmitter's site (latitude, longitude in degrees,
    WGS84), the run's frequency, polarisation, power (kW; None: the
    program's own 1 kW), terminal heights and atmosphere, the radials
    (count, step and maximum distance in km; None: to the raster's farthest
    corner), the levels (dB(uV/m)) whose distances are wanted, the class
    table (a CSV path or a sequence of GroundClass; None: the default), the
    code of the class that pixels without data take (None: none, a radial
    ends there) and the raster whose grid the map takes (None: the
    ground's). It pickles, to cross to other processes."""
    ground: object
    site: tuple
    freq_mhz: float = 1.0
    polarisation: str = "vertical"
    power_kw: float = None
    tx_height_m: float = 0.0
    rx_height_m: float = 1.5
    refractivity: float = 315.0
    scale_height_km: float = 7.35
    radials: int = 360
    step_km: float = 1.0
    max_km: float = None
    levels_dbuv_per_m: tuple = (60.0, 74.0, 88.0)
    classes: object = None
    nodata_class: int = None
    grid: str = None


@dataclass
class CoverageResult:
    """A map as numbers. Radial j points at azimuths_deg[j] (clockwise from
    north); field_dbuv_per_m[j, k - 1] is its field k steps out
    (distances_km[k - 1]), NaN closer than two wavelengths, beyond the
    raster, or where the field has no value. level_distances_km[j, m] is
    where radial j's field first falls to levels_dbuv_per_m[m], NaN when it
    does not within the radial. no_value lists (azimuth_deg, distance_km,
    reason) for every radial with points without a value. grid_field is the
    map regridded (float32, NaN beyond the range) onto grid_transform in
    grid_crs_wkt; boundaries are the ground raster's class edges in its own
    coordinates."""
    job: CoverageJob
    azimuths_deg: np.ndarray
    distances_km: np.ndarray
    field_dbuv_per_m: np.ndarray
    levels_dbuv_per_m: np.ndarray
    level_distances_km: np.ndarray
    no_value: list
    grid_field: np.ndarray
    grid_transform: tuple
    grid_crs_wkt: str
    ground_crs_wkt: str
    boundaries: np.ndarray
    classes: tuple = field(default=())


def checked_job(job):
    """The job with its values checked and put in their canonical form;
    CoverageError names the first that is wrong."""
    lat, lon = job.site
    if not (-90.0 <= lat <= 90.0 and -180.0 <= lon <= 360.0):
        raise CoverageError(f"the site {lat},{lon} is not a latitude and longitude in degrees")
    if not (job.freq_mhz > 0 and math.isfinite(job.freq_mhz)):
        raise CoverageError(f"the frequency must be above 0 MHz, not {job.freq_mhz}")
    if job.polarisation not in POLARISATIONS:
        raise CoverageError(f"the polarisation is v or h, not '{job.polarisation}'")
    if not job.radials >= 1:
        raise CoverageError(f"the number of radials must be at least 1, not {job.radials}")
    if not (job.step_km > 0 and math.isfinite(job.step_km)):
        raise CoverageError(f"the radial step must be above 0 km, not {job.step_km}")
    if job.max_km is not None and not job.max_km >= job.step_km:
        raise CoverageError(f"the maximum distance {job.max_km} km is shorter than one step")
    if job.power_kw is not None and not (job.power_kw > 0 and math.isfinite(job.power_kw)):
        raise CoverageError(f"the power must be above 0 kW, not {job.power_kw}")
    levels = tuple(float(v) for v in job.levels_dbuv_per_m)
    if not levels:
        raise CoverageError("the list of levels is empty")
    return replace(job, polarisation=POLARISATIONS[job.polarisation], levels_dbuv_per_m=levels)


def ground_of(job):
    if isinstance(job.ground, GroundRaster):
        return job.ground
    classes = job.classes
    if isinstance(classes, (str, os.PathLike)):
        classes = read_class_table(classes)
    return read_ground(job.ground, classes=classes, nodata_class=job.nodata_class)


class _Geometry:
    """The geodesics of WGS84 from the site and the raster's coordinates."""

    def __init__(self, ground, site):
        from pyproj import Geod
        self.geod = Geod(ellps="WGS84")
        self.to_raster = from_geographic(ground.crs_wkt, f"the ground raster '{ground.path}'")
        self.ground = ground
        self.lat, self.lon = site
        a, b, c, d, e, f = ground.transform
        det = a * e - b * d
        self.inverse = (e / det, -b / det, d / det, a / det, c, f)

    def classes_at(self, lons, lats):
        """The class index at each point, OUTSIDE beyond the raster."""
        x, y = self.to_raster.transform(lons, lats)
        ia, ib, id_, ie, c, f = self.inverse
        col = np.floor(ia * (x - c) + ib * (y - f))
        row = np.floor(id_ * (x - c) + ie * (y - f))
        rows, cols = self.ground.shape
        inside = np.isfinite(col) & np.isfinite(row) & (col >= 0) & (col < cols) & (row >= 0) \
            & (row < rows)
        out = np.full(np.shape(lons), OUTSIDE, dtype=np.int32)
        out[inside] = self.ground.index[row[inside].astype(np.int64), col[inside].astype(np.int64)]
        return out

    def along(self, azimuth_deg, distances_km):
        n = len(distances_km)
        lon, lat, _ = self.geod.fwd(np.full(n, self.lon), np.full(n, self.lat),
                                    np.full(n, azimuth_deg), np.asarray(distances_km) * 1000.0)
        return lon, lat

    def step_classes(self, azimuth_deg, step_km, count):
        """The class of each step of a radial, at the step's midpoint."""
        midpoints = step_km * (np.arange(1, count + 1) - 0.5)
        return self.classes_at(*self.along(azimuth_deg, midpoints))

    def farthest_corner_km(self):
        a, b, c, d, e, f = self.ground.transform
        rows, cols = self.ground.shape
        corners = [(a * i + b * j + c, d * i + e * j + f) for i in (0, cols) for j in (0, rows)]
        xs, ys = zip(*corners)
        lons, lats = self.to_raster.transform(xs, ys, direction="INVERSE")
        _, _, dist = self.geod.inv([self.lon] * 4, [self.lat] * 4, lons, lats)
        return max(dist) / 1000.0


def _count_of_steps(job, geometry):
    max_km = job.max_km if job.max_km is not None else geometry.farthest_corner_km()
    return max(1, int(math.floor(max_km / job.step_km + 1e-9)))


def _check_site(geometry):
    (site_class,) = geometry.classes_at(np.array([geometry.lon]), np.array([geometry.lat]))
    if site_class == OUTSIDE:
        raise CoverageError(f"the transmitter at {geometry.lat},{geometry.lon} stands outside "
                            f"the ground raster '{geometry.ground.path}'")
    if site_class == NODATA:
        raise CoverageError(f"the transmitter at {geometry.lat},{geometry.lon} stands on a "
                            f"pixel without data of the ground raster '{geometry.ground.path}'")


def _radial(job, geometry, fields, azimuth_deg, count, first):
    """The field of one radial at 1..count steps, and the reason of its first
    point without a value, if any."""
    classes = geometry.step_classes(azimuth_deg, job.step_km, count)
    ends = np.nonzero(classes < 0)[0]
    length = int(ends[0]) if len(ends) else count
    out = np.full(count, np.nan)
    out[:length] = millington(classes[:length], fields)
    out[:first - 1] = np.nan  # closer than two wavelengths: no table gives it
    reason = None
    if length < count and classes[length] == NODATA:
        reason = (float((length + 1) * job.step_km), "the ground raster has no data there")
    else:
        missing = np.nonzero(np.isnan(out[first - 1:length]))[0]
        if len(missing):
            reason = (float((first + missing[0]) * job.step_km), "no method gives the field")
    return out, reason


def fall_distances(field_row, distances_km, levels):
    """Where the field first falls to each level, going out from the
    transmitter: linear between the two steps around the fall, the first
    distance when the field is below the level there already, NaN when it
    does not fall to it before the radial's field ends."""
    valid = np.nonzero(~np.isnan(field_row))[0]
    out = np.full(len(levels), np.nan)
    if not len(valid):
        return out
    start = valid[0]
    gaps = np.nonzero(np.isnan(field_row[start:]))[0]
    stop = start + (gaps[0] if len(gaps) else len(field_row) - start)
    values, dists = field_row[start:stop], distances_km[start:stop]
    for m, level in enumerate(levels):
        below = np.nonzero(values <= level)[0]
        if not len(below):
            continue
        i = below[0]
        if i == 0:
            out[m] = dists[0]
        else:
            e0, e1 = values[i - 1], values[i]
            out[m] = dists[i - 1] + (e0 - level) / (e0 - e1) * (dists[i] - dists[i - 1])
    return out


def radial_fields(job, azimuths_deg, threads=None, progress=None):
    """The fields of the radials at azimuths_deg (degrees clockwise from
    north), one row per radial at 1, 2, ... steps, with the reasons of their
    points without a value, the distances (km), the ground and the job as
    checked. Radials run on threads."""
    job = checked_job(job)
    ground = ground_of(job)
    geometry = _Geometry(ground, job.site)
    _check_site(geometry)
    count = _count_of_steps(job, geometry)
    first = first_step_beyond_two_wavelengths(job.freq_mhz, job.step_km)
    try:
        fields = ClassFields(ground.classes, job, count, threads)
    except ValueError as refusal:  # the run check of the library
        raise CoverageError(str(refusal)) from None
    done = itertools.count(1)

    def one(azimuth):
        result = _radial(job, geometry, fields, azimuth, count, first)
        if progress:
            progress(next(done), len(azimuths_deg))
        return result

    with ThreadPoolExecutor(max_workers=threads) as pool:
        rows = list(pool.map(one, azimuths_deg))
    field_rows = np.array([r for r, _ in rows]).reshape(len(azimuths_deg), count)
    reasons = [r for _, r in rows]
    distances = job.step_km * np.arange(1, count + 1)
    return field_rows, reasons, distances, ground, job


def _grid_of(job, ground):
    if job.grid is None:
        return ground.shape, ground.transform, ground.crs_wkt
    import rasterio
    from rasterio.errors import RasterioError
    try:
        with rasterio.open(job.grid) as source:
            crs_wkt = crs_wkt_of(source, f"the grid raster '{job.grid}'")
            return (source.height, source.width), tuple(source.transform)[:6], crs_wkt
    except (RasterioError, OSError) as error:
        raise CoverageError(f"cannot read the grid raster '{job.grid}': {error}") from None


def regridded(field_rows, job, shape, transform, crs_wkt, threads=None):
    """The radials' fields at the centres of a raster's pixels: linear in
    azimuth between the two radials around a pixel and in distance between
    the two steps around it, over those of the four points that have a
    value (a radial that left the raster a step earlier leaves its
    neighbour's); NaN where none has, beyond the radials' length and closer
    than the map's first distance (the first step beyond two wavelengths)."""
    from pyproj import Geod
    geod = Geod(ellps="WGS84")
    to_grid = from_geographic(crs_wkt, "the map's grid")
    n, count = field_rows.shape
    padded = np.full((n, count + 2), np.nan)
    padded[:, 1:count + 1] = field_rows
    first = first_step_beyond_two_wavelengths(job.freq_mhz, job.step_km)
    lat0, lon0 = job.site
    a, b, c, d, e, f = transform
    rows, cols = shape
    col_centres = np.arange(cols) + 0.5

    def block(row_range):
        r = np.arange(*row_range)[:, None] + 0.5
        x = a * col_centres[None, :] + b * r + c
        y = d * col_centres[None, :] + e * r + f
        lons, lats = to_grid.transform(x.ravel(), y.ravel(), direction="INVERSE")
        az, _, dist = geod.inv(np.full(lons.size, lon0), np.full(lons.size, lat0), lons, lats)
        along = np.mod(az, 360.0) / (360.0 / n)
        j0 = np.floor(along).astype(np.int64) % n
        w = along - np.floor(along)
        steps = dist / 1000.0 / job.step_km
        k0 = np.clip(np.floor(steps), 0, count + 1).astype(np.int64)
        k1 = np.minimum(k0 + 1, count + 1)
        u = steps - np.floor(steps)
        j1 = (j0 + 1) % n

        corners = [(padded[j, k], wj * wk) for j, wj in ((j0, 1.0 - w), (j1, w))
                   for k, wk in ((k0, 1.0 - u), (k1, u))]
        total = sum(np.where(np.isnan(v), 0.0, weight) for v, weight in corners)
        value = sum(np.where(np.isnan(v), 0.0, v * weight) for v, weight in corners)
        in_range = (steps >= first) & (steps <= count)
        with np.errstate(invalid="ignore", divide="ignore"):
            value = np.where(in_range & (total > 0.0), value / total, np.nan)
        return value.reshape(-1, cols).astype(np.float32)

    edges = list(range(0, rows, 64)) + [rows]
    with ThreadPoolExecutor(max_workers=threads) as pool:
        blocks = list(pool.map(block, zip(edges[:-1], edges[1:])))
    return np.concatenate(blocks, axis=0) if blocks else np.empty((0, cols), np.float32)


def coverage(job, threads=None, progress=None):
    """The map of one transmitter (a CoverageJob), as a CoverageResult; its
    radials and the regridding run on threads (threads=None: one per core).
    progress(done, total), if given, is called as radials are done.
    Raises CoverageError when the map cannot be made as asked."""
    job = checked_job(job)
    azimuths = np.arange(job.radials) * (360.0 / job.radials)
    field_rows, reasons, distances, ground, job = radial_fields(job, azimuths, threads, progress)
    levels = np.array(job.levels_dbuv_per_m)
    level_distances = np.array([fall_distances(row, distances, levels) for row in field_rows])
    no_value = [(float(az), d, why) for az, r in zip(azimuths, reasons) if r for d, why in [r]]
    shape, transform, crs_wkt = _grid_of(job, ground)
    grid = regridded(field_rows, job, shape, transform, crs_wkt, threads)
    return CoverageResult(job=replace(job, ground=ground.path), azimuths_deg=azimuths,
                          distances_km=distances, field_dbuv_per_m=field_rows,
                          levels_dbuv_per_m=levels, level_distances_km=level_distances,
                          no_value=no_value, grid_field=grid, grid_transform=transform,
                          grid_crs_wkt=crs_wkt, ground_crs_wkt=ground.crs_wkt,
                          boundaries=np.array(class_boundaries(ground)).reshape(-1, 2, 2),
                          classes=ground.classes)
