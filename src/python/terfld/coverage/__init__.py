"""Coverage maps: the field strength of a transmitter over a raster of
ground constants, by Millington's method along geodesic radials.

    from terfld.coverage import CoverageJob, coverage, write_outputs
    job = CoverageJob(ground="coast.tif", site=(50.0, 3.0), freq_mhz=1.0,
                      power_kw=10.0, levels_dbuv_per_m=(60.0, 74.0, 88.0))
    write_outputs(coverage(job), "coast")   # coast.tif, .csv, .geojson, .png

Each ground class of the raster has its homogeneous field computed once per
map at the multiples of the radial step; each radial's sections then cost a
few additions per point. coverage_many(jobs, client=None) makes the maps of
a network of transmitters on Dask. The command terfld-coverage (or
python3 -m terfld.coverage) does the same from the shell.
"""

from .cluster import coverage_many
from .fields import REFERENCE_POWER_KW, ClassFields, homogeneous_fields, millington, sections
from .ground import (DEFAULT_CLASSES, NODATA, CoverageError, GroundClass, GroundRaster,
                     read_class_table, read_ground)
from .maps import CoverageJob, CoverageResult, coverage, fall_distances, radial_fields
from .outputs import write_outputs

__all__ = ["CoverageJob", "CoverageResult", "CoverageError", "GroundClass", "GroundRaster",
           "DEFAULT_CLASSES", "NODATA", "REFERENCE_POWER_KW", "ClassFields", "coverage",
           "coverage_many", "fall_distances", "homogeneous_fields", "millington",
           "radial_fields", "read_class_table", "read_ground", "sections", "write_outputs"]
