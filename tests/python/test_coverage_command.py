"""The command terfld-coverage as a user runs it: the four files of a map,
its exit statuses and messages, and no output file when it fails."""

import csv
import json
import os
import subprocess
import sys

import numpy as np
import pytest
import rasterio

from command_run import BUILD_DIR, SOURCE_DIR
from coverage_support import FRESH_WATER, LAND, SEA, SITE, files_in, rasters, run_coverage

CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
SITE_OPTION = f"{SITE[0]},{SITE[1]}"
OUTPUTS = ["map.csv", "map.geojson", "map.png", "map.tif"]


def small_map(ground, out, *extra):
    return run_coverage("--ground", ground, "--site", SITE_OPTION, "--radials", 36,
                        "--max-km", 60, "--power-kw", 10, "--levels", "60,74,88",
                        "--out", out, *extra)


def test_a_map_writes_its_four_files(tmp_path):
    ground = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    out = tmp_path / "out"
    out.mkdir()
    run = small_map(ground, out / "map")
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    assert files_in(out) == OUTPUTS
    with rasterio.open(out / "map.tif") as tif, rasterio.open(ground) as source:
        assert tif.dtypes == ("float32",) and np.isnan(tif.nodata)
        assert (tif.transform, tif.crs, tif.shape) == (source.transform, source.crs, source.shape)
        field = tif.read(1)
    # Beyond 60 km from the site the map has no value; 10 km from it, it has.
    assert np.isnan(field[0, 0]) and np.isfinite(field[100, 60])
    with open(out / "map.csv", newline="") as table:
        rows = list(csv.DictReader(table))
    assert list(rows[0]) == ["azimuth_deg", "level_dbuv_per_m", "distance_km"]
    assert len(rows) == 36 * 3
    assert [float(r["level_dbuv_per_m"]) for r in rows[:3]] == [60.0, 74.0, 88.0]
    contours = json.loads((out / "map.geojson").read_text())
    assert [f["properties"]["level_dbuv_per_m"] for f in contours["features"]] == [60, 74, 88]
    assert (out / "map.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def test_the_sea_side_radials_do_not_fall_to_60_db_within_the_range(tmp_path):
    # Past the coast the field over sea recovers above 60 dB(uV/m): the
    # radial east has no distance for that level within 60 km, the one
    # west falls to it over land.
    ground = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    run = small_map(ground, tmp_path / "map")
    assert run.returncode == 0, run.stderr
    with open(tmp_path / "map.csv", newline="") as table:
        rows = {(float(r["azimuth_deg"]), float(r["level_dbuv_per_m"])): r["distance_km"]
                for r in csv.DictReader(table)}
    assert rows[(90.0, 60.0)] == ""
    assert 40.0 < float(rows[(270.0, 60.0)]) < 60.0


def nodata_east(east, north):
    return (east > 40.0) & (east < 45.0) & (abs(north) < 10.0)


def test_nodata_on_a_radial_ends_it_with_one_line_and_status_1(tmp_path):
    ground = rasters.class_raster(tmp_path / "holes.tif", "coast", "utm",
                                  nodata_where=nodata_east)
    run = small_map(ground, tmp_path / "map")
    assert run.returncode == 1
    lines = run.stderr.splitlines()
    assert len(lines) == 1, run.stderr
    assert "radials have points without a value" in lines[0]
    assert "the ground raster has no data there" in lines[0]
    # The map is complete, with no value beyond the hole on the radial east:
    # 30.5 km east of the site it has a field, 50.5 km east none.
    assert files_in(tmp_path) == ["holes.tif"] + OUTPUTS
    with rasterio.open(tmp_path / "map.tif") as tif:
        field = tif.read(1)
    assert np.isfinite(field[100, 100]) and np.isnan(field[100, 120])
    taken = small_map(ground, tmp_path / "taken", "--nodata-class", 4)
    assert taken.returncode == 0, taken.stderr


FAILURES = [  # what is wrong, the options, a word the message must hold
    ("a raster without a coordinate reference system", "no_crs", [], "coordinate reference"),
    ("a raster in a local system, with no latitudes", "local_crs", [], "latitudes and longi"),
    ("a transmitter outside the raster", "coast", ["--site", "10,10"], "outside"),
    ("an empty list of levels", "coast", ["--levels", ""], "levels"),
    ("a ground raster that does not exist", "missing", [], "cannot read"),
    ("a ground raster that is not a raster", "text", [], "cannot read"),
    ("a class table that does not exist", "coast", ["--classes", "/no/such/table.csv"],
     "class table"),
    ("a code the class table lacks", "coast", ["--classes", "TABLE"], "not in the class table"),
    ("a class table with a permittivity below 1", "coast", ["--classes", "BAD_TABLE"],
     "below 1"),
    ("a nodata class that no table has", "coast", ["--nodata-class", "99"],
     "not in the class table"),
    ("a frequency of 0", "coast", ["--freq", "0"], "frequency"),
    ("a height the library refuses", "coast", ["--tx-height", "-5"], "*** RUN NOT MADE"),
    ("an output folder that does not exist", "coast", ["--out", "/no/such/folder/map"],
     "cannot write"),
    ("a bad site", "coast", ["--site", "50"], "LAT,LON"),
    ("a polarisation that is neither v nor h", "coast", ["--polarisation", "x"],
     "polarisation"),
]


LOCAL_CRS = 'LOCAL_CS["local",UNIT["metre",1],AXIS["Easting",EAST],AXIS["Northing",NORTH]]'


def failing_ground(kind, folder):
    if kind in ("no_crs", "local_crs"):
        path = folder / f"{kind}.tif"
        with rasterio.open(path, "w", driver="GTiff", width=20, height=20, count=1,
                           dtype="uint8", transform=rasterio.Affine(1000.0, 0, 0, 0, -1000.0, 0),
                           crs=LOCAL_CRS if kind == "local_crs" else None) as out:
            out.write(np.full((1, 20, 20), 4, dtype=np.uint8))
        return path
    if kind == "missing":
        return folder / "missing.tif"
    if kind == "text":
        path = folder / "text.tif"
        path.write_text("not a raster\n")
        return path
    return rasters.class_raster(folder / "coast.tif", "coast", "utm")


@pytest.mark.parametrize("what,kind,options,word", FAILURES, ids=[f[0] for f in FAILURES])
def test_a_map_that_cannot_be_made_gives_status_2_and_no_file(tmp_path, what, kind, options,
                                                             word):
    ground = failing_ground(kind, tmp_path)
    tables = {"TABLE": "code,epsilon,sigma\n1,70,5\n",
              "BAD_TABLE": "code,epsilon,sigma\n1,70,5\n4,0.5,0.003\n"}
    for name, text in tables.items():
        (tmp_path / f"{name}.csv").write_text(text)
    options = [str(tmp_path / f"{o}.csv") if o in tables else o for o in options]
    before = files_in(tmp_path)
    run = small_map(ground, tmp_path / "map", *options)
    assert run.returncode == 2, run.stderr
    assert word in run.stderr, run.stderr
    assert files_in(tmp_path) == before  # nothing written, not even a temporary


def test_the_map_takes_the_grid_it_is_given(tmp_path):
    ground = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    grid = rasters.class_raster(tmp_path / "grid.tif", "uniform", "geo")
    run = small_map(ground, tmp_path / "map", "--grid", grid)
    assert run.returncode == 0, run.stderr
    with rasterio.open(tmp_path / "map.tif") as tif, rasterio.open(grid) as given:
        assert (tif.transform, tif.crs, tif.shape) == (given.transform, given.crs, given.shape)
        field = tif.read(1)
    # The site is on a pixel edge of the geographic grid, level with row 100:
    # the pixels either side of it, 0.54 km from it, are closer than the
    # first step; 10 km east there is a field, 70 km west (beyond the 60 km
    # of the radials) none.
    assert np.isnan(field[100, 64:66]).all()
    assert np.isfinite(field[100, 74]) and np.isnan(field[100, 0])


def test_the_installed_command_makes_a_map_without_pythonpath(tmp_path):
    prefix = tmp_path / "prefix"
    install = subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)],
                             capture_output=True, check=False, timeout=120)
    assert install.returncode == 0, install.stderr.decode()
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    ground = rasters.class_raster(tmp_path / "coast.tif", "coast", "utm")
    run = subprocess.run([str(prefix / "bin" / "terfld-coverage"), "--ground", str(ground),
                          "--site", SITE_OPTION, "--radials", "8", "--max-km", "20",
                          "--out", str(tmp_path / "map")], env=environment,
                         capture_output=True, text=True, check=False, timeout=120)
    assert run.returncode == 0, run.stderr
    assert (tmp_path / "map.tif").exists()


def test_the_progress_bar_shows_for_a_map_over_a_second(tmp_path, monkeypatch):
    from terfld.coverage import command
    clock = iter([0.0, 0.5, 1.5, 2.0])
    monkeypatch.setattr(command.time, "monotonic", lambda: next(clock))

    class Stream:
        text = ""

        def write(self, s):
            Stream.text += s

        def flush(self):
            pass
    bar = command.ProgressBar(True, Stream())
    bar(1, 4)  # at 0.5 s: nothing yet
    assert Stream.text == ""
    bar(2, 4)  # at 1.5 s
    bar.close()
    assert Stream.text == f"\r{command.PROGRAM}: [{'#' * 15}{'.' * 15}] 2/4 radials\n"


def test_help_names_the_options_scripts_rely_on():
    run = subprocess.run([sys.executable, "-m", "terfld.coverage", "--help"],
                         capture_output=True, text=True, check=False, timeout=60)
    assert run.returncode == 0
    for option in ("--ground", "--classes", "--site", "--freq", "--polarisation", "--power-kw",
                   "--tx-height", "--rx-height", "--radials", "--step-km", "--max-km",
                   "--levels", "--workers", "--out"):
        assert option in run.stdout


def test_the_coverage_example_writes_its_map(tmp_path):
    example = SOURCE_DIR / "examples" / "coverage_example.py"
    run = subprocess.run([sys.executable, str(example), str(tmp_path / "map")],
                         capture_output=True, text=True, check=False, timeout=300)
    assert run.returncode == 0, run.stderr
    assert files_in(tmp_path) == OUTPUTS


def test_every_synthetic_raster_makes_a_map_on_its_ground(tmp_path):
    # Each raster of tools/make_test_rasters.py, in both coordinate systems:
    # the radial east from the site crosses the grounds drawn there.
    from terfld.coverage import CoverageJob, coverage, read_ground, sections
    from terfld.coverage.maps import _Geometry
    medium_dry, wet = (15.0, 0.001), (30.0, 0.01)
    crossed = {"coast": [LAND, SEA], "island": [LAND, SEA], "lake": [LAND, FRESH_WATER, LAND],
               "classes": [medium_dry, wet, SEA], "coast_two_band": [LAND, SEA]}
    for raster in rasters.write_all(tmp_path):
        shape = raster.stem.rsplit("_", 1)[0]
        result = coverage(CoverageJob(ground=str(raster), site=SITE, radials=8, max_km=60.0))
        assert result.no_value == [] and np.isfinite(result.field_dbuv_per_m[:, :50]).all()
        grounds, _ = sections(_Geometry(read_ground(str(raster)), SITE).step_classes(90.0, 1.0,
                                                                                     60))
        constants = [(result.classes[g].epsilon, result.classes[g].sigma) for g in grounds]
        # The two-band rasters hold float32 constants.
        np.testing.assert_allclose(constants, crossed[shape], rtol=1e-6, err_msg=raster.name)
