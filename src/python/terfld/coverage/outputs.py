"""The files of a map: PREFIX.tif (the field, float32, nodata NaN),
PREFIX.csv (azimuth_deg,level_dbuv_per_m,distance_km), PREFIX.geojson (a
contour line per level) and PREFIX.png (the map drawn).

Each file is written to a temporary beside it and renamed when all four are
complete, so that a failure leaves none behind, partial or whole."""

import json
import math
import os
import tempfile

import numpy as np

from .fields import REFERENCE_POWER_KW
from .ground import CoverageError, from_geographic

SUFFIXES = (".tif", ".csv", ".geojson", ".png")


def _write_geotiff(path, result):
    import rasterio
    from affine import Affine
    rows, cols = result.grid_field.shape
    with rasterio.open(path, "w", driver="GTiff", width=cols, height=rows, count=1,
                       dtype="float32", nodata=float("nan"), crs=result.grid_crs_wkt,
                       transform=Affine(*result.grid_transform)) as out:
        out.write(result.grid_field.astype(np.float32), 1)
        out.set_band_description(1, "field strength, dB(uV/m)")
        job = result.job
        out.update_tags(freq_mhz=job.freq_mhz, power_kw=job.power_kw or REFERENCE_POWER_KW,
                        polarisation=job.polarisation, site_lat_lon=f"{job.site[0]},{job.site[1]}",
                        tx_height_m=job.tx_height_m, rx_height_m=job.rx_height_m)


def _distance_text(km):
    return "" if math.isnan(km) else repr(float(km))


def _write_csv(path, result):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("azimuth_deg,level_dbuv_per_m,distance_km\n")
        for azimuth, distances in zip(result.azimuths_deg, result.level_distances_km):
            for level, km in zip(result.levels_dbuv_per_m, distances):
                out.write(f"{float(azimuth)!r},{float(level)!r},{_distance_text(km)}\n")


def _joined(km, step_km):
    """Whether the fall on each radial joins the fall on the next: both
    exist and lie close (a fall on land beside one far out over the sea, where
    the field recovered, is no line)."""
    following = np.roll(km, -1)
    with np.errstate(invalid="ignore"):
        jump = np.abs(following - km)
        return (jump <= 2.0 * step_km) | (jump <= 0.25 * np.minimum(km, following))


def contour_lines(result):
    """Per level, the lines (lists of (longitude, latitude)) joining the
    radials' distances of first fall to the level; a radial without one, or
    a jump between neighbours, breaks the line, and a line around every
    radial closes on itself."""
    from pyproj import Geod
    geod = Geod(ellps="WGS84")
    lat0, lon0 = result.job.site
    lines = []
    n = len(result.azimuths_deg)
    for m, _ in enumerate(result.levels_dbuv_per_m):
        km = result.level_distances_km[:, m]
        joined = _joined(km, result.job.step_km)
        have = joined | np.roll(joined, 1)  # a radial on a line, with a neighbour
        lons, lats, _ = geod.fwd(np.full(n, lon0), np.full(n, lat0), result.azimuths_deg,
                                 np.where(have, km, 0.0) * 1000.0)
        points = [(float(x), float(y)) for x, y in zip(lons, lats)]
        if joined.all():
            lines.append([points + points[:1]])
            continue
        runs, run = [], []
        start = int(np.argmin(joined)) + 1  # begin after a break, so that no run wraps
        for j in [(start + i) % n for i in range(n)]:
            if have[j]:
                run.append(points[j])
            if not joined[j] and run:
                runs.append(run)
                run = []
        lines.append([r for r in runs if len(r) >= 2])
    return lines


def _write_geojson(path, result):
    job = result.job
    features = []
    for level, lines in zip(result.levels_dbuv_per_m, contour_lines(result)):
        features.append({
            "type": "Feature",
            "geometry": {"type": "MultiLineString", "coordinates": lines},
            "properties": {"level_dbuv_per_m": float(level), "freq_mhz": job.freq_mhz,
                           "power_kw": job.power_kw, "polarisation": job.polarisation,
                           "site_lat": job.site[0], "site_lon": job.site[1]},
        })
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"type": "FeatureCollection", "features": features}, out)


def title_of(job):
    power = f"{REFERENCE_POWER_KW:g} kW" if job.power_kw is None else f"{job.power_kw:g} kW"
    return (f"{job.freq_mhz:g} MHz, {power}, {job.polarisation} polarisation, "
            f"transmitter at {job.tx_height_m:g} m, receiver at {job.rx_height_m:g} m")


def _extent(result):
    a, b, c, d, e, f = result.grid_transform
    rows, cols = result.grid_field.shape
    xs, ys = (c, a * cols + c), (e * rows + f, f)
    return min(xs), max(xs), min(ys), max(ys)


def _draw_field(figure, axes, result):
    # The colours span the field met over most of the map, not the peak at
    # the transmitter.
    finite = result.grid_field[np.isfinite(result.grid_field)]
    low, high = np.percentile(finite, (1, 99)) if finite.size else (0.0, 1.0)
    image = axes.imshow(result.grid_field, extent=_extent(result),
                        origin="upper" if result.grid_transform[4] < 0 else "lower",
                        cmap="viridis", interpolation="nearest", vmin=low, vmax=high)
    figure.colorbar(image, ax=axes, label="field strength, dB(µV/m)")


def _draw_boundaries(axes, result):
    from matplotlib.collections import LineCollection
    from pyproj import CRS, Transformer
    if not len(result.boundaries):
        return
    to_grid = Transformer.from_crs(CRS.from_wkt(result.ground_crs_wkt),
                                   CRS.from_wkt(result.grid_crs_wkt), always_xy=True)
    flat = result.boundaries.reshape(-1, 2)
    x, y = to_grid.transform(flat[:, 0], flat[:, 1])
    axes.add_collection(LineCollection(np.stack([x, y], axis=1).reshape(-1, 2, 2),
                                       colors="white", linewidths=0.8, label="ground classes"))


def _draw_levels_and_site(axes, result):
    geographic = from_geographic(result.grid_crs_wkt, "the map's grid")
    colours = ["red", "darkorange", "magenta", "black", "cyan"]
    for m, (level, lines) in enumerate(zip(result.levels_dbuv_per_m, contour_lines(result))):
        for k, line in enumerate(lines):
            x, y = geographic.transform(*zip(*line))
            axes.plot(x, y, color=colours[m % len(colours)], linewidth=1.4,
                      label=f"{level:g} dB(µV/m)" if k == 0 else None)
    x, y = geographic.transform(result.job.site[1], result.job.site[0])
    axes.plot([x], [y], marker="*", markersize=14, color="red", markeredgecolor="black",
              linestyle="none", label="transmitter")


def _label_axes(axes, result):
    from pyproj import CRS
    crs = CRS.from_wkt(result.grid_crs_wkt)
    axes.ticklabel_format(useOffset=False, style="plain")
    if crs.is_geographic:
        # A degree of longitude as long as it is at the transmitter's latitude.
        axes.set_aspect(1.0 / max(math.cos(math.radians(result.job.site[0])), 0.05))
        axes.set_xlabel("longitude, degrees")
        axes.set_ylabel("latitude, degrees")
    else:
        unit = crs.axis_info[0].unit_name if crs.axis_info else ""
        axes.set_xlabel(f"{crs.name}: easting, {unit}")
        axes.set_ylabel(f"northing, {unit}")


def _write_png(path, result):
    # A Figure of its own draws through Agg without pyplot, whose backend
    # stays the caller's.
    from matplotlib.figure import Figure
    figure = Figure(figsize=(8, 7), dpi=100)
    axes = figure.add_subplot()
    _draw_field(figure, axes, result)
    _draw_boundaries(axes, result)
    _draw_levels_and_site(axes, result)
    x0, x1, y0, y1 = _extent(result)
    axes.set_xlim(x0, x1)
    axes.set_ylim(y0, y1)
    axes.set_title(title_of(result.job), fontsize=10)
    _label_axes(axes, result)
    axes.legend(loc="lower left", fontsize=8, framealpha=0.8)
    figure.savefig(path, format="png")


def _umask():
    mask = os.umask(0o022)
    os.umask(mask)
    return mask


WRITERS = {".tif": _write_geotiff, ".csv": _write_csv, ".geojson": _write_geojson,
           ".png": _write_png}


def write_outputs(result, prefix):
    """Writes PREFIX.tif, .csv, .geojson and .png of the map, all or none."""
    prefix = os.fspath(prefix)
    folder = os.path.dirname(prefix) or "."
    temporaries = {}
    try:
        for suffix in SUFFIXES:
            handle, temporary = tempfile.mkstemp(dir=folder, prefix=os.path.basename(prefix) +
                                                 suffix + ".", suffix=".part")
            os.close(handle)
            os.chmod(temporary, 0o666 & ~_umask())
            temporaries[suffix] = temporary
            WRITERS[suffix](temporary, result)
        for suffix, temporary in temporaries.items():
            os.replace(temporary, prefix + suffix)
        temporaries.clear()
    except OSError as error:
        raise CoverageError(f"cannot write the map '{prefix}{suffix}': {error}") from None
    finally:
        for temporary in temporaries.values():
            try:
                os.unlink(temporary)
            except OSError:
                pass
