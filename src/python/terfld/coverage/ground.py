"""The ground of a map: a raster of ground classes, each class a relative
permittivity and a conductivity.

A raster holds either one band of class codes, read through a class table
(code, epsilon, sigma), or two bands, the relative permittivity and the
conductivity (S/m) of each pixel; every distinct pair of the two bands is
then a class of its own. Pixels without data (the band's nodata value, or
NaN) are class -1 unless the caller names a class for them.
"""

import csv
from dataclasses import dataclass

import numpy as np

NODATA = -1  # class index of a pixel without data


class CoverageError(Exception):
    """A map that cannot be made as asked: a bad option or an unreadable or
    unusable file. The command prints the message and exits with status 2."""


@dataclass(frozen=True)
class GroundClass:
    """One ground: its code in a class raster, its name, its relative
    permittivity and its conductivity (S/m)."""
    code: int
    name: str
    epsilon: float
    sigma: float


# Classes after the world atlas of ground conductivities at MF and LF: sea,
# fresh water, and land from wet to very dry ground, and ice.
DEFAULT_CLASSES = (
    GroundClass(1, "sea water", 70.0, 5.0),
    GroundClass(2, "fresh water", 80.0, 0.003),
    GroundClass(3, "wet ground", 30.0, 0.01),
    GroundClass(4, "land", 15.0, 0.003),
    GroundClass(5, "medium dry ground", 15.0, 0.001),
    GroundClass(6, "dry ground", 7.0, 0.0003),
    GroundClass(7, "very dry ground", 3.0, 0.0001),
    GroundClass(8, "ice", 3.0, 0.00001),
)


def _checked_class(code, name, epsilon, sigma, where):
    if not epsilon >= 1.0:
        raise CoverageError(f"{where}: the relative permittivity of class {code} is "
                            f"{epsilon}, below 1")
    if not sigma >= 0.0:
        raise CoverageError(f"{where}: the conductivity of class {code} is {sigma}, below 0")
    return GroundClass(code, name, epsilon, sigma)


def read_class_table(path):
    """The classes of a CSV file with the columns code, epsilon and sigma
    (S/m), and optionally name, one class a row after the header."""
    try:
        with open(path, newline="", encoding="utf-8") as table:
            rows = list(csv.DictReader(table))
    except (OSError, UnicodeDecodeError, csv.Error) as error:
        raise CoverageError(f"cannot read the class table '{path}': {error}") from None
    classes, codes = [], set()
    for line, row in enumerate(rows, start=2):
        where = f"the class table '{path}', line {line}"
        try:
            code = int(row["code"])
            epsilon, sigma = float(row["epsilon"]), float(row["sigma"])
        except (KeyError, TypeError, ValueError):
            raise CoverageError(f"{where}: needs the columns code, epsilon, sigma with "
                                "numbers") from None
        if code in codes:
            raise CoverageError(f"{where}: class {code} is given twice")
        codes.add(code)
        classes.append(_checked_class(code, row.get("name") or f"class {code}", epsilon, sigma,
                                      where))
    if not classes:
        raise CoverageError(f"the class table '{path}' holds no class")
    return tuple(classes)


@dataclass(frozen=True, eq=False)
class GroundRaster:
    """A raster of ground-class indices (into classes; NODATA where the
    raster has no data) on the grid of transform (the six coefficients of
    an affine map from column and row to x and y) in the coordinate
    reference system crs_wkt. It pickles, to cross to other processes."""
    classes: tuple
    index: np.ndarray
    transform: tuple
    crs_wkt: str
    path: str

    @property
    def shape(self):
        return self.index.shape


def _pixel_codes_to_indices(codes, valid, classes, path):
    known = {c.code: i for i, c in enumerate(classes)}
    index = np.full(codes.shape, NODATA, dtype=np.int32)
    for code in np.unique(codes[valid]):
        if code != np.round(code) or int(code) not in known:
            raise CoverageError(f"the ground raster '{path}' holds the code {code:g}, which "
                                "is not in the class table")
        index[valid & (codes == code)] = known[int(code)]
    return index


def _pairs_to_classes(epsilon, sigma, valid, path):
    pairs, inverse = np.unique(np.stack([epsilon[valid], sigma[valid]], axis=1), axis=0,
                               return_inverse=True)
    classes = tuple(_checked_class(i + 1, f"epsilon {e:g}, sigma {s:g} S/m", float(e),
                                   float(s), f"the ground raster '{path}'")
                    for i, (e, s) in enumerate(pairs))
    index = np.full(epsilon.shape, NODATA, dtype=np.int32)
    index[valid] = inverse.ravel()
    return classes, index


def _valid(band, nodata):
    valid = np.isfinite(band)
    if nodata is not None and not np.isnan(nodata):
        valid &= band != nodata
    return valid


def from_geographic(crs_wkt, what):
    """The transformation from longitude and latitude on WGS84 into the
    coordinate reference system crs_wkt of what (x first); CoverageError
    when that system is unknown or has no relation to the earth's."""
    from pyproj import CRS, Transformer
    from pyproj.exceptions import CRSError, ProjError
    try:
        return Transformer.from_crs(CRS.from_epsg(4326), CRS.from_wkt(crs_wkt), always_xy=True)
    except (CRSError, ProjError) as error:
        raise CoverageError(f"the coordinate reference system of {what} is not one whose "
                            f"latitudes and longitudes are known: {error}") from None


def crs_wkt_of(source, what):
    """The coordinate reference system of an open raster as WKT, checked."""
    if source.crs is None:
        raise CoverageError(f"{what} has no coordinate reference system")
    wkt = source.crs.to_wkt()
    from_geographic(wkt, what)
    return wkt


def read_ground(path, classes=None, nodata_class=None):
    """The ground raster at path (any raster GDAL reads).

    classes: the class table of a one-band raster of codes (a sequence of
    GroundClass, for example from read_class_table), DEFAULT_CLASSES when
    None. nodata_class: the code of the class that pixels without data
    take; None leaves them without data, and a radial then ends there.
    For a two-band raster it is a code of the class table too."""
    import rasterio
    from rasterio.errors import RasterioError
    classes = tuple(classes) if classes is not None else DEFAULT_CLASSES
    try:
        with rasterio.open(path) as source:
            crs_wkt = crs_wkt_of(source, f"the ground raster '{path}'")
            if source.count not in (1, 2):
                raise CoverageError(f"the ground raster '{path}' has {source.count} bands: "
                                    "one of class codes, or two (permittivity, conductivity)")
            bands = source.read().astype(np.float64)
            nodata = source.nodatavals
            transform = tuple(source.transform)[:6]
    except (RasterioError, OSError) as error:
        raise CoverageError(f"cannot read the ground raster '{path}': {error}") from None
    valid = np.logical_and.reduce([_valid(b, n) for b, n in zip(bands, nodata)])
    if len(bands) == 1:
        index = _pixel_codes_to_indices(bands[0], valid, classes, path)
    else:
        classes, index = _pairs_to_classes(bands[0], bands[1], valid, path)
    if nodata_class is not None:
        index, classes = _with_nodata_class(index, classes, nodata_class, path)
    return GroundRaster(classes, index, transform, crs_wkt, str(path))


def _with_nodata_class(index, classes, code, path):
    table = {c.code: c for c in DEFAULT_CLASSES}
    table.update({c.code: c for c in classes})
    if code not in table:
        raise CoverageError(f"the class {code} for nodata of '{path}' is not in the class table")
    ground = table[code]
    found = [i for i, c in enumerate(classes) if (c.epsilon, c.sigma) == (ground.epsilon,
                                                                          ground.sigma)]
    if not found:
        classes = classes + (ground,)
        found = [len(classes) - 1]
    index = np.where(index == NODATA, found[0], index).astype(np.int32)
    return index, classes


def class_boundaries(ground):
    """The edges between pixels of different classes (coasts and the like),
    as line segments in the raster's coordinates, for drawing."""
    a, b, c, d, e, f = ground.transform
    def xy(col, row):
        return (a * col + b * row + c, d * col + e * row + f)
    segments = []
    index = ground.index
    rows, cols = np.nonzero(index[:, 1:] != index[:, :-1])
    segments += [(xy(col + 1, row), xy(col + 1, row + 1)) for row, col in zip(rows, cols)]
    rows, cols = np.nonzero(index[1:, :] != index[:-1, :])
    segments += [(xy(col, row + 1), xy(col + 1, row + 1)) for row, col in zip(rows, cols)]
    return segments
