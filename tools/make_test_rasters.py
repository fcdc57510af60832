#!/usr/bin/env python3
"""Small synthetic ground rasters for the coverage maps' tests and example,
about 200 x 200 pixels each, around a site at 50 N 3 E: a straight coast, an
island, a lake, a raster of several classes, and the coast as two bands
(permittivity, conductivity), each in a projected CRS (UTM zone 31 N, 1 km
pixels) and in geographic coordinates (0.015 x 0.01 degrees, about 1 km).

    python3 tools/make_test_rasters.py FOLDER

writes FOLDER/coast_utm.tif, coast_geo.tif, island_utm.tif, ... Nothing is
downloaded: the shapes are drawn in kilometres east and north of the site.
"""

import sys
from pathlib import Path

import numpy as np

SITE = (50.0, 3.0)  # latitude, longitude (degrees) of the transmitter the shapes are drawn around
COAST_EAST_KM = 30.0  # the straight coast: land west of it, sea east
SEA, FRESH_WATER, WET, LAND, MEDIUM_DRY, DRY = 1, 2, 3, 4, 5, 6  # codes of the default table
# The constants of the two-band coast, as the default table has them.
GROUNDS = {SEA: (70.0, 5.0), LAND: (15.0, 0.003)}
PIXELS = 200
# A degree of longitude along the site's parallel on WGS84, km: pi/180 N cos(lat).
KM_PER_DEGREE_EAST = 71.6957


def _utm_grid():
    """Pixel-centre km east and north of the site, the transform and the CRS
    of the projected raster: 70 km west to 130 km east, 100 km north and
    south. Pixel edges stand at whole km east of the site, and a row of
    pixel centres runs through it, so that the coast lies on an edge."""
    from pyproj import Transformer
    x0, y0 = Transformer.from_crs("EPSG:4326", "EPSG:32631", always_xy=True).transform(
        SITE[1], SITE[0])
    west, north = x0 - 70_000.0, y0 + 100_500.0
    centres = (np.arange(PIXELS) + 0.5) * 1000.0
    east_km = (west + centres[None, :] - x0) / 1000.0 * np.ones((PIXELS, 1))
    north_km = (north - centres[:, None] - y0) / 1000.0 * np.ones((1, PIXELS))
    return east_km, north_km, (1000.0, 0.0, west, 0.0, -1000.0, north), "EPSG:32631"


def _geographic_grid():
    """The same in degrees: 0.015 degrees of longitude (1.08 km) by 0.01 of
    latitude (1.11 km), the site on a pixel edge 65 pixels from the west
    edge, and on a row of pixel centres in the middle."""
    dlon, dlat = 0.015, 0.01
    west, north = SITE[1] - 65 * dlon, SITE[0] + 100.5 * dlat
    lon = west + (np.arange(PIXELS) + 0.5) * dlon
    lat = north - (np.arange(PIXELS) + 0.5) * dlat
    east_km = (lon[None, :] - SITE[1]) * KM_PER_DEGREE_EAST * np.ones((PIXELS, 1))
    north_km = (lat[:, None] - SITE[0]) * 111.2 * np.ones((1, PIXELS))
    return east_km, north_km, (dlon, 0.0, west, 0.0, -dlat, north), "EPSG:4326"


GRIDS = {"utm": _utm_grid, "geo": _geographic_grid}


def coast(east, north):
    return np.where(east < COAST_EAST_KM, LAND, SEA)


def island(east, north):
    """An island of 25 km radius 10 km east of the site, in the sea."""
    return np.where(np.hypot(east - 10.0, north) < 25.0, LAND, SEA)


def lake(east, north):
    """A lake of 15 km radius 40 km east of the site, in land: the radial
    east crosses land, fresh water and land."""
    return np.where(np.hypot(east - 40.0, north) < 15.0, FRESH_WATER, LAND)


def several_classes(east, north):
    """The coast, wet ground along it, dry ground far inland, and the lake."""
    codes = np.where(east < -40.0, DRY, np.where(east < 20.0, MEDIUM_DRY, WET))
    codes = np.where(np.hypot(east + 10.0, north - 50.0) < 12.0, FRESH_WATER, codes)
    return np.where(east < COAST_EAST_KM, codes, SEA)


def uniform(east, north):
    return np.full(east.shape, LAND)


SHAPES = {"coast": coast, "island": island, "lake": lake, "classes": several_classes,
          "uniform": uniform}


def write_raster(path, bands, transform, crs, nodata=None):
    import rasterio
    from affine import Affine
    bands = np.asarray(bands)
    with rasterio.open(path, "w", driver="GTiff", width=bands.shape[2], height=bands.shape[1],
                       count=bands.shape[0], dtype=bands.dtype, crs=crs, nodata=nodata,
                       transform=Affine(*transform)) as out:
        out.write(bands)
    return Path(path)


def class_raster(path, shape="coast", grid="utm", nodata_where=None):
    """A one-band raster of class codes (uint8), the pixels where
    nodata_where(east_km, north_km) holds without data (code 0)."""
    east, north, transform, crs = GRIDS[grid]()
    codes = SHAPES[shape](east, north).astype(np.uint8)
    if nodata_where is not None:
        codes[nodata_where(east, north)] = 0
    return write_raster(path, codes[None], transform, crs, nodata=0)


def two_band_raster(path, shape="coast", grid="utm"):
    """The shape as two float32 bands, relative permittivity and conductivity (S/m)."""
    east, north, transform, crs = GRIDS[grid]()
    codes = SHAPES[shape](east, north)
    eps = np.vectorize(lambda c: GROUNDS[c][0])(codes)
    sigma = np.vectorize(lambda c: GROUNDS[c][1])(codes)
    return write_raster(path, np.stack([eps, sigma]).astype(np.float32), transform, crs)


def write_all(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    written = []
    for grid in GRIDS:
        for shape in ("coast", "island", "lake", "classes"):
            written.append(class_raster(folder / f"{shape}_{grid}.tif", shape, grid))
        written.append(two_band_raster(folder / f"coast_two_band_{grid}.tif", "coast", grid))
    return written


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for written in write_all(sys.argv[1]):
        print(written)
