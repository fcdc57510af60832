"""The terfld command run on a deck: the independent source of the expected
values of the module's tests (its listing, its exit status and the rows of
its --csv file), and the comparisons of compute()'s tables with those rows and with
each other.

CTest says where the command, the sources and the build are; run by hand,
the tests take the build folder build/ of these sources."""

import csv
import os
import subprocess
import tempfile
from pathlib import Path

import numpy as np

SOURCE_DIR = Path(os.environ.get("TERFLD_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("TERFLD_BUILD_DIR", SOURCE_DIR / "build"))
TERFLD = os.environ.get("TERFLD_EXE", str(BUILD_DIR / "terfld"))
EXAMPLES = SOURCE_DIR / "examples"

# The keyword of the deck for each argument of terfld.compute.
DECK_KEYWORDS = {
    "freq_mhz": "FREQ", "epsilon": "EPSLON", "sigma": "SIGMA", "dmin_km": "DMIN",
    "dstep": "DSTEP", "dmax_km": "DMAX", "refractivity": "ANS", "scale_height_km": "HSCALE",
    "rx_heights_m": "HRR", "tx_heights_m": "HTT", "polarisation": "IPOLRN", "loglin": "LOGLIN",
    "pairs": "JHT", "methods": "IG", "path": "PATH", "power_kw": "POWER",
}
POLARISATION_NUMBERS = {"vertical": 1, "horizontal": 2}


def deck_of(**values):
    """The deck of one run with these compute() arguments: a record per
    keyword, per height and per path section (records hold 80 columns),
    then GO. Floats are
    written in Python's shortest form, which the deck reads as the same
    double."""
    records = []
    for name, value in values.items():
        keyword = DECK_KEYWORDS[name]
        if name.endswith("_heights_m"):
            records += [keyword] + [repr(float(h)) for h in np.atleast_1d(value)]
        elif name == "path":
            records += [keyword] + [" ".join(repr(float(x)) for x in s) for s in value]
        elif isinstance(value, str):
            records.append(f"{keyword} {POLARISATION_NUMBERS[value]}")
        else:
            records.append(f"{keyword} {value!r}")
    return "\n".join(records + ["GO", ""])


def deck_bytes(deck):
    return deck if isinstance(deck, bytes) else deck.encode()


def run_command(deck, *options):
    """The command on the deck: a CompletedProcess with the listing (bytes)
    as stdout and the exit status as returncode."""
    return subprocess.run([TERFLD, *options], input=deck_bytes(deck), capture_output=True,
                          check=False, timeout=120)


def csv_rows(deck):
    """The rows of the command's --csv file for the deck, as dicts of text."""
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "rows.csv"
        run = run_command(deck, "--csv", str(path))
        assert run.returncode != 2, run.stderr.decode()  # 2: the CSV file was not made
        with path.open(newline="") as rows:
            return list(csv.DictReader(rows))


def compute_columns(tables):
    """Every row of the tables with its heights, one array per CSV column."""
    def joined(column):
        return np.concatenate([column(t) for t in tables]) if tables else np.array([])
    return {
        "receiver_height_m": joined(lambda t: np.full(t.distance_km.size, t.rx_height_m)),
        "transmitter_height_m": joined(lambda t: np.full(t.distance_km.size, t.tx_height_m)),
        "method": joined(lambda t: t.method),
        "distance_km": joined(lambda t: t.distance_km),
        "field_dbuv_per_m": joined(lambda t: t.field_dbuv_per_m),
        "basic_loss_db": joined(lambda t: t.loss_db),
    }


def assert_rows_are_the_csv(tables, rows):
    """The doubles of the tables are those of the CSV rows, exactly (the CSV
    writes the shortest text that reads back as the same double)."""
    for name, column in compute_columns(tables).items():
        if name == "method":
            assert column.tolist() == [r[name] for r in rows]
        else:
            want = np.array([float(r[name]) for r in rows])
            np.testing.assert_array_equal(column, want, err_msg=name, strict=True)


def pairs_in_csv(rows):
    """The height pairs of the CSV in order, one entry per run of rows."""
    pairs = []
    for r in rows:
        pair = (float(r["receiver_height_m"]), float(r["transmitter_height_m"]))
        if not pairs or pairs[-1] != pair:
            pairs.append(pair)
    return pairs


def bit_patterns(tables):
    """The tables as bytes, equal only when every double is equal bit for bit."""
    return [(t.rx_height_m, t.tx_height_m, t.method.tobytes(), t.distance_km.tobytes(),
             t.field_dbuv_per_m.tobytes(), t.loss_db.tobytes()) for t in tables]
