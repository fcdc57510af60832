"""examples/curves.py runs and draws its family of curves to a PNG."""

import subprocess
import sys

import numpy as np
from matplotlib import image

from command_run import EXAMPLES


def test_the_curves_example_writes_a_png(tmp_path):
    png = tmp_path / "curves.png"
    run = subprocess.run([sys.executable, str(EXAMPLES / "curves.py"), str(png)],
                         capture_output=True, check=False, timeout=120)
    assert run.returncode == 0, run.stderr.decode()
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    pixels = image.imread(png)[:, :, :3]
    # Beside the white ground and black text, the three colours of the curves.
    for colour in ((0.122, 0.467, 0.706), (1.0, 0.498, 0.055), (0.173, 0.627, 0.173)):
        assert np.any(np.all(np.abs(pixels - colour) < 0.01, axis=2)), colour
