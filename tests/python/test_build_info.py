"""What the package says of its build: __version__ is the project's version
in CMakeLists.txt, and an import under an interpreter that cannot load the
core (no numpy, or another interpreter) names the interpreter it was built
for, the one the tests run under."""

import os
import re
import subprocess
import sys

import terfld
from command_run import BUILD_DIR, SOURCE_DIR

PACKAGE_DIR = str(BUILD_DIR / "python")


def test_the_version_is_the_projects():
    project = re.search(r"project\(terfld VERSION ([0-9.]+)",
                        (SOURCE_DIR / "CMakeLists.txt").read_text())
    assert terfld.__version__ == project.group(1)


def hint_of(command, environment):
    run = subprocess.run(command, env=environment, capture_output=True, text=True, check=False,
                         timeout=60)
    assert run.returncode == 1
    return run.stderr.splitlines()[-1]  # the exception raised, after the one it was raised from


def test_an_interpreter_without_numpy_is_told_which_one_the_package_needs():
    # -I -S: no site folders, so Debian's numpy is out of reach.
    code = f"import sys; sys.path.insert(0, {PACKAGE_DIR!r}); import terfld"
    hint = hint_of([sys.executable, "-I", "-S", "-c", code], {})
    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    assert hint.startswith(f"ImportError: terfld was built for {sys.executable} (Python {version}")
    assert "No module named 'numpy'" in hint and "python3-numpy" in hint


def test_a_numpy_that_fails_to_import_is_named_with_the_interpreter(tmp_path):
    (tmp_path / "numpy").mkdir()
    (tmp_path / "numpy" / "__init__.py").write_text('raise ImportError("numpy of another build")')
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([str(tmp_path), PACKAGE_DIR]))
    hint = hint_of([sys.executable, "-c", "import terfld"], environment)
    assert f"terfld was built for {sys.executable}" in hint
    assert "numpy of another build" in hint
