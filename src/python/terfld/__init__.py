"""terfld: ground-wave field strength over a smooth spherical earth.

The compiled core is terfld._terfld; this package re-exports its functions
and classes, so that ``terfld.compute`` and ``terfld.run_deck`` are what
they always were.
"""

from ._terfld import *  # noqa: F401,F403
from ._terfld import __doc__ as _core_doc  # noqa: F401
from ._terfld import IterationLimitError, Table, compute, run_deck  # noqa: F401

__all__ = ["compute", "run_deck", "Table", "IterationLimitError"]
