#!/usr/bin/env python3
"""A coverage map of a coastal MF transmitter: 1 MHz, 50 kW, vertical
polarisation, 20 km inland of the straight coast of the synthetic test
raster, over medium dry ground (15, 0.001 S/m, given by a class table in
place of the default table's land) to the west and sea to the east.
Writes PREFIX.tif, .csv, .geojson and .png through the command
terfld-coverage (run here as python3 -m terfld.coverage).

    PYTHONPATH=build/python /usr/bin/python3 examples/coverage_example.py [PREFIX]
"""

import subprocess
import sys
import tempfile
from pathlib import Path

from pyproj import Transformer

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
import make_test_rasters as rasters  # noqa: E402 (from the path just set)

INLAND_KM = 20.0
CLASS_TABLE = f"""code,epsilon,sigma,name
{rasters.SEA},70,5,sea water
{rasters.LAND},15,0.001,medium dry ground
"""


def coastal_site():
    """Latitude and longitude INLAND_KM west of the coast, level with the raster's site."""
    to_utm = Transformer.from_crs("EPSG:4326", "EPSG:32631", always_xy=True)
    x, y = to_utm.transform(rasters.SITE[1], rasters.SITE[0])
    lon, lat = to_utm.transform(x + (rasters.COAST_EAST_KM - INLAND_KM) * 1000.0, y,
                                direction="INVERSE")
    return lat, lon


def main(prefix):
    with tempfile.TemporaryDirectory() as folder:
        ground = rasters.class_raster(Path(folder) / "coast.tif", "coast", "utm")
        classes = Path(folder) / "classes.csv"
        classes.write_text(CLASS_TABLE)
        lat, lon = coastal_site()
        run = subprocess.run([sys.executable, "-m", "terfld.coverage", "--ground", str(ground),
                              "--classes", str(classes), "--site", f"{lat:.6f},{lon:.6f}",
                              "--freq", "1.0", "--polarisation", "v", "--power-kw", "50",
                              "--tx-height", "0", "--rx-height", "1.5", "--radials", "360",
                              "--step-km", "1", "--levels", "60,70,78,88", "--out", prefix],
                             check=False)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "coverage_example"))
