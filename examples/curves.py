#!/usr/bin/env python3
"""A family of ground-wave curves, as a study starts: field strength against
distance at 0.5, 1 and 2 MHz over sea and over land, vertical polarisation,
both terminals on the ground, drawn with matplotlib to a PNG.

    PYTHONPATH=build/python python3 examples/curves.py [curves.png]
"""

import sys
from concurrent.futures import ThreadPoolExecutor

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt  # noqa: E402 (after the choice of backend)
from matplotlib.ticker import ScalarFormatter  # noqa: E402

import terfld  # noqa: E402

FREQUENCIES_MHZ = (0.5, 1.0, 2.0)
GROUNDS = {  # relative permittivity and conductivity (S/m)
    "sea": dict(epsilon=70.0, sigma=5.0),
    "land": dict(epsilon=15.0, sigma=0.005),
}


def curve(freq_mhz, ground):
    """The table of one frequency and ground: 1 to 1000 km, each distance 5 %
    beyond the last (the first raised to two wavelengths)."""
    (table,) = terfld.compute(freq_mhz=freq_mhz, **GROUNDS[ground], rx_heights_m=(0.0,),
                              tx_heights_m=(0.0,), loglin=1, dmin_km=1.0, dstep=1.05,
                              dmax_km=1000.0)
    return table


def main(path):
    cases = [(f, g) for g in GROUNDS for f in FREQUENCIES_MHZ]
    with ThreadPoolExecutor() as pool:  # compute() releases the GIL: the runs share the cores
        tables = list(pool.map(lambda case: curve(*case), cases))

    figure, axes = plt.subplots(figsize=(9, 6))
    colours = dict(zip(FREQUENCIES_MHZ, ("tab:blue", "tab:orange", "tab:green")))
    styles = {"sea": "-", "land": "--"}
    for (freq, ground), table in zip(cases, tables):
        axes.plot(table.distance_km, table.field_dbuv_per_m, styles[ground], color=colours[freq],
                  label=f"{freq:g} MHz, {ground} (\u03b5r {GROUNDS[ground]['epsilon']:g}, "
                        f"\u03c3 {GROUNDS[ground]['sigma']:g} S/m)")
    axes.set_xscale("log")
    axes.xaxis.set_major_formatter(ScalarFormatter())  # 1, 10, 100, 1000 rather than powers of ten
    axes.set_xlabel("distance (km)")
    axes.set_ylabel("field strength (dB above 1 \u00b5V/m)")
    axes.set_title("Ground wave, vertical polarisation, both terminals on the ground")
    axes.grid(True, which="both", alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "curves.png")
