"""python3 -m terfld.coverage: the command terfld-coverage."""

import sys

from .command import main

if __name__ == "__main__":
    sys.exit(main())
