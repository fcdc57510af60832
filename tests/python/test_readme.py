"""The Python examples of README.md's section on Python run as they stand,
from the top of the sources."""

import os
import re
import subprocess
import sys

from command_run import SOURCE_DIR


def readme_python_blocks():
    text = (SOURCE_DIR / "README.md").read_text()
    section = text.split("## Using terfld from Python", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


def test_the_readmes_python_examples_run():
    blocks = readme_python_blocks()
    assert blocks
    for code in blocks:
        run = subprocess.run([sys.executable, "-c", code], cwd=SOURCE_DIR, env=dict(os.environ),
                             capture_output=True, text=True, check=False, timeout=120)
        assert run.returncode == 0, run.stderr
