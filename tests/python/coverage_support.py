"""What the tests of the coverage maps share: the synthetic rasters of
tools/make_test_rasters.py, the command run as a user runs it, and the
fields of the terfld command for a deck with PATH, the independent source
of the expected mixed-path fields."""

import os
import subprocess
import sys

import numpy as np

from command_run import SOURCE_DIR, csv_rows

sys.path.insert(0, str(SOURCE_DIR / "tools"))
import make_test_rasters as rasters  # noqa: E402 (from the path just set)

SITE = rasters.SITE
LAND = (15.0, 0.003)  # the default table's land and sea, as the rasters' codes 4 and 1
SEA = (70.0, 5.0)
FRESH_WATER = (80.0, 0.003)


def run_coverage(*options, timeout=300):
    """python3 -m terfld.coverage with the options: a CompletedProcess with
    text standard error."""
    return subprocess.run([sys.executable, "-m", "terfld.coverage", *map(str, options)],
                          capture_output=True, text=True, check=False, timeout=timeout,
                          env=dict(os.environ))


def path_deck(sections, *, freq_mhz=1.0, rx_height_m=1.5, tx_height_m=0.0, dmin_km=1.0,
              dstep_km=1.0, dmax_km=100.0, polarisation=1):
    """The deck of one run over a mixed path of (length_km, epsilon, sigma)
    sections from the transmitter."""
    numbers = " ".join(f"{length!r} {eps!r} {sigma!r}" for length, eps, sigma in sections)
    return (f"FREQ {freq_mhz!r} IPOLRN {polarisation}\nHRR {rx_height_m!r}\n"
            f"HTT {tx_height_m!r}\nDMIN {dmin_km!r} DSTEP {dstep_km!r} DMAX {dmax_km!r}\n"
            f"PATH {numbers}\nGO\n")


def deck_fields(deck):
    """Distances and fields of the rows of the command's CSV for the deck."""
    rows = csv_rows(deck)
    return (np.array([float(r["distance_km"]) for r in rows]),
            np.array([float(r["field_dbuv_per_m"]) for r in rows]))


def files_in(folder):
    return sorted(p.name for p in folder.iterdir())
