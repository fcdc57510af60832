"""A table as columns: to_dict() and to_pandas() give the doubles of the
command's CSV file for the same run, row for row, with the heights on every
row; pandas.DataFrame(table) is table.to_pandas(); without pandas,
to_pandas() says what to install."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import terfld
from command_run import BUILD_DIR, csv_rows, deck_of

# The CSV's name of each column of a table.
CSV_COLUMNS = {"rx_height_m": "receiver_height_m", "tx_height_m": "transmitter_height_m",
               "method": "method", "distance_km": "distance_km",
               "field_dbuv_per_m": "field_dbuv_per_m", "loss_db": "basic_loss_db"}

RUNS = {
    "sea, all pairs": dict(rx_heights_m=(10, 100, 500), tx_heights_m=(10, 300), pairs=0),
    "rays at 100 MHz": dict(freq_mhz=100.0, epsilon=15.0, sigma=0.005, rx_heights_m=100,
                            tx_heights_m=(50, 200), dmin_km=1, dstep=1, dmax_km=100),
    "mixed path": dict(path=[(30, 15, 0.001), (50, 70, 5), (1, 15, 0.001)], rx_heights_m=0,
                       tx_heights_m=0, dmin_km=2, dstep=2, dmax_km=200),
}


def csv_frame(rows):
    """The CSV rows as a DataFrame under the tables' column names."""
    return pd.DataFrame({name: [r[csv] if name == "method" else float(r[csv]) for r in rows]
                         for name, csv in CSV_COLUMNS.items()})


@pytest.mark.parametrize("run", RUNS.values(), ids=RUNS.keys())
def test_the_data_frames_of_a_run_are_the_commands_csv(run):
    tables = terfld.compute(**run)
    frame = pd.concat([t.to_pandas() for t in tables], ignore_index=True)
    pd.testing.assert_frame_equal(frame, csv_frame(csv_rows(deck_of(**run))), check_exact=True)
    for t in tables:
        pd.testing.assert_frame_equal(pd.DataFrame(t), t.to_pandas(), check_exact=True)


def test_to_dict_holds_the_columns_of_the_table():
    (table,) = terfld.compute(rx_heights_m=10.0, tx_heights_m=300.0)
    columns = table.to_dict()
    assert list(columns) == list(CSV_COLUMNS)
    assert all(len(c) == len(table) for c in columns.values())
    np.testing.assert_array_equal(columns["rx_height_m"], 10.0)
    np.testing.assert_array_equal(columns["tx_height_m"], 300.0)
    for name in ("method", "distance_km", "field_dbuv_per_m", "loss_db"):
        np.testing.assert_array_equal(columns[name], getattr(table, name), strict=True)
    rows = list(table)
    assert rows[0] == terfld.Row(10.0, 300.0, "F", table.distance_km[0],
                                 table.field_dbuv_per_m[0], table.loss_db[0])
    assert [r.method for r in rows] == table.method.tolist()


# A pandas that cannot be imported, first on the path.
MISSING_PANDAS = 'raise ImportError("no pandas here")\n'


def test_without_pandas_to_pandas_says_what_to_install(tmp_path):
    (tmp_path / "pandas").mkdir()
    (tmp_path / "pandas" / "__init__.py").write_text(MISSING_PANDAS)
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([str(tmp_path),
                                                               str(BUILD_DIR / "python")]))
    run = subprocess.run([sys.executable, "-c", "import terfld; terfld.compute()[0].to_pandas()"],
                         env=environment, capture_output=True, text=True, check=False, timeout=60)
    assert run.returncode == 1
    assert "ImportError: Table.to_pandas() needs pandas" in run.stderr
    assert "python3-pandas" in run.stderr and "no pandas here" in run.stderr
