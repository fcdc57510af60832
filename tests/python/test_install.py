"""cmake --install puts the module where Debian's interpreter looks under the
prefix: an interpreter told only the prefix imports it from there, and it
gives the command's rows."""

import json
import os
import subprocess
import sys

from command_run import BUILD_DIR, csv_rows

CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

# Run with the prefix as its argument: the site folders of the prefix first
# on the path, then the module's file and the fields of the default run.
IMPORT_FROM_PREFIX = """
import json, site, sys
sys.path[:0] = site.getsitepackages([sys.argv[1]])
import terfld
print(json.dumps([terfld.__file__, terfld.compute()[0].field_dbuv_per_m.tolist()]))
"""


def test_the_installed_module_imports_from_the_prefix(tmp_path):
    prefix = tmp_path / "prefix"
    install = subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)],
                             capture_output=True, check=False, timeout=120)
    assert install.returncode == 0, install.stderr.decode()
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([sys.executable, "-c", IMPORT_FROM_PREFIX, str(prefix)], env=environment,
                         capture_output=True, check=False, timeout=60)
    assert run.returncode == 0, run.stderr.decode()
    module_file, fields = json.loads(run.stdout)
    assert module_file.startswith(str(prefix) + os.sep)
    assert fields == [float(r["field_dbuv_per_m"]) for r in csv_rows("GO\n")]
