"""terfld: ground-wave field strength over a smooth spherical earth.

The field of a transmitter over a smooth, spherical earth whose atmosphere
has a refractive index falling exponentially with height, from the residue
series, the flat-earth series and geometrical optics, each where it is
valid: the numbers of the terfld command, as numpy arrays.

compute() makes one run and returns one Table per height pair; sweep()
makes the run at each of a list of frequencies on threads; run_deck() runs
a whole deck and returns its listing and the command's exit status. The
runs release the GIL, and Ctrl-C stops them within a few milliseconds.

>>> import terfld
>>> tables = terfld.compute(freq_mhz=1.0, rx_heights_m=10.0, tx_heights_m=[50.0, 300.0])
>>> [(t.rx_height_m, t.tx_height_m) for t in tables]
[(10.0, 50.0), (10.0, 300.0)]
>>> far = tables[0].field_dbuv_per_m
>>> bool(far[0] > far[-1])              # the field falls with distance
True
"""

import concurrent.futures as _futures
import inspect as _inspect
import numbers as _numbers
import os as _os
import sys as _sys
import threading as _threading

from ._build_info import INTERPRETER as _INTERPRETER
from ._build_info import PYTHON_VERSION as _PYTHON_VERSION
from ._build_info import VERSION as __version__

# The core loads only under the interpreter it was built for, and needs its
# numpy: say which one, rather than only what failed. numpy comes first, as
# the core's own import of it fails with no more than "initialization failed".
try:
    import numpy as _numpy  # noqa: F401

    from . import _terfld
except ImportError as _error:
    _this = f"{_sys.executable} (Python {_sys.version.split()[0]})"
    raise ImportError(
        f"terfld was built for {_INTERPRETER} (Python {_PYTHON_VERSION}) and cannot load "
        f"under {_this}: {_error}. Run it with {_INTERPRETER}, which has Debian's numpy "
        f"(python3-numpy), or build terfld for this interpreter "
        f"(cmake -DPython_EXECUTABLE={_sys.executable})") from _error

from ._terfld import IterationLimitError, Row, Table

__all__ = ["compute", "sweep", "run_deck", "Link", "service_distance", "Table", "Row",
           "IterationLimitError", "__version__"]

_DEFAULTS = _terfld._compute_defaults
_POLARISATIONS = {1: 1, 2: 2, "vertical": 1, "horizontal": 2}


def _real(name, value):
    if isinstance(value, bool) or not isinstance(value, _numbers.Real):
        raise TypeError(f"{name} must be a number, not {value!r}")
    return float(value)


def _integer(name, value):
    if isinstance(value, bool) or not isinstance(value, _numbers.Integral):
        raise TypeError(f"{name} must be an integer, not {value!r}")
    return int(value)


def _heights(name, value):
    """A list of heights from a sequence, an array or one number."""
    if getattr(value, "ndim", None) == 0:
        value = value.item()
    if isinstance(value, _numbers.Real) and not isinstance(value, bool):
        return [float(value)]
    try:
        if isinstance(value, (str, bytes)):
            raise TypeError
        items = list(value)
    except TypeError:
        raise TypeError(f"{name} must be a height or a sequence of heights, "
                        f"not {value!r}") from None
    heights = [_real(f"{name}[{i}]", h) for i, h in enumerate(items)]
    if not heights:
        raise ValueError(f"{name} is empty: give at least one height")
    return heights


def _polarisation(value):
    if not isinstance(value, bool) and isinstance(value, (str, _numbers.Integral)):
        number = _POLARISATIONS.get(value if isinstance(value, str) else int(value))
        if number is not None:
            return number
    raise ValueError(f"polarisation must be 1, 2, 'vertical' or 'horizontal', not {value!r}")


def _path(value):
    """The sections of a mixed path as (length_km, epsilon, sigma) triples."""
    if isinstance(value, (str, bytes)):
        raise TypeError(f"path must be a sequence of (length_km, epsilon, sigma), not {value!r}")
    sections = []
    for i, section in enumerate(value):
        try:
            if isinstance(section, (str, bytes)):
                raise TypeError
            numbers = tuple(section)
        except TypeError:
            numbers = ()
        if len(numbers) != 3:
            raise TypeError(f"path[{i}] must be (length_km, epsilon, sigma), not {section!r}")
        sections.append(tuple(_real(f"path[{i}][{j}]", x) for j, x in enumerate(numbers)))
    return sections


_CONVERTERS = dict(
    freq_mhz=_real, epsilon=_real, sigma=_real, dmin_km=_real, dstep=_real, dmax_km=_real,
    refractivity=_real, scale_height_km=_real, rx_heights_m=_heights, tx_heights_m=_heights,
    polarisation=lambda name, value: _polarisation(value), loglin=_integer, pairs=_integer,
    methods=_integer, path=lambda name, value: _path(value),
    power_kw=lambda name, value: 0.0 if value is None else _real(name, value))


def _converted(arguments):
    """compute()'s arguments as the core takes them, each checked by name."""
    return {name: _CONVERTERS[name](name, value) for name, value in arguments.items()}


def compute(*, freq_mhz=_DEFAULTS["freq_mhz"], epsilon=_DEFAULTS["epsilon"],
            sigma=_DEFAULTS["sigma"], dmin_km=_DEFAULTS["dmin_km"], dstep=_DEFAULTS["dstep"],
            dmax_km=_DEFAULTS["dmax_km"], refractivity=_DEFAULTS["refractivity"],
            scale_height_km=_DEFAULTS["scale_height_km"], rx_heights_m=_DEFAULTS["rx_heights_m"],
            tx_heights_m=_DEFAULTS["tx_heights_m"], polarisation=_DEFAULTS["polarisation"],
            loglin=_DEFAULTS["loglin"], pairs=_DEFAULTS["pairs"], methods=_DEFAULTS["methods"],
            path=_DEFAULTS["path"], power_kw=_DEFAULTS["power_kw"], distances_km=None):
    """One run, as a GO record of a deck with these values.

    Returns a list of Table, one per height pair, in the listing's order.
    The keywords, all optional and with the deck's defaults, are those of
    the deck:

      freq_mhz         FREQ    frequency, MHz
      epsilon          EPSLON  relative permittivity of the ground
      sigma            SIGMA   conductivity of the ground, S/m
      dmin_km          DMIN    first distance, km; raised to two wavelengths
                               (0.6 / freq_mhz km) when not larger
      dstep            DSTEP   distance step: km added (loglin 0) or a
                               factor (loglin 1)
      dmax_km          DMAX    last distance, km
      refractivity     ANS     surface refractivity, N-units
      scale_height_km  HSCALE  scale height of the refractivity profile, km
      rx_heights_m     HRR     receiver heights, m: a sequence (at most 20)
                               or one number
      tx_heights_m     HTT     transmitter heights, m, likewise
      polarisation     IPOLRN  1 or "vertical", 2 or "horizontal"
      loglin           LOGLIN  distances: 0 arithmetic, 1 geometric
      pairs            JHT     height pairs: 1 transmitter index not below
                               the receiver index, 2 not above, any other
                               value all
      methods          IG      0 all, positive the near-zone methods only,
                               negative the residue series only
      path             PATH    mixed-path sections (length_km, epsilon,
                               sigma) from the transmitter outward, at most
                               six, the last running on; two or more give
                               the Millington rows (method 'M') and epsilon
                               and sigma are not used
      power_kw         POWER   the transmitter's radiated power, kW: every
                               field + 10 log10(power_kw / 1 kW) dB, the
                               losses as they are; None (the default) the
                               program's normalisation, 1 kW
      distances_km             a number or a sequence of distances, km, in
                               place of dmin_km, dstep and dmax_km: each
                               table then holds one row per distance, in
                               the order given, the rows of a Link of its
                               pair (a distance where a table would print
                               two rows, the hand-over, gets the residue
                               series' row; where no method asked for
                               holds, the method '-' and NaN); a distance
                               not above 0 km or beyond the antipode raises
                               ValueError

    A keyword that compute does not take, or a value of the wrong type,
    raises TypeError naming it; a polarisation other than the four, or an
    empty height list, ValueError. A run the run check refuses raises
    ValueError with the refusal line ("*** RUN NOT MADE: ..."), and a run
    an iteration limit ends raises IterationLimitError (a RuntimeError)
    whose tables attribute holds the rows made up to there. The GIL is
    released during the run; Ctrl-C stops it.

    >>> import terfld
    >>> land_sea_land = terfld.compute(freq_mhz=1.0, rx_heights_m=0, tx_heights_m=0,
    ...     dmin_km=10, dstep=10, dmax_km=100,
    ...     path=[(30, 15, 0.001), (50, 70, 5), (1, 15, 0.001)])
    >>> table = land_sea_land[0]
    >>> sorted(set(table.method.tolist())), float(table.distance_km[-1])
    (['M'], 100.0)
    >>> terfld.compute(polarisation=True)
    Traceback (most recent call last):
    ...
    ValueError: polarisation must be 1, 2, 'vertical' or 'horizontal', not True
    """
    arguments = dict(locals())
    distances = arguments.pop("distances_km")
    distances = [] if distances is None else _numpy.atleast_1d(
        _numpy.asarray(distances, dtype=float)).tolist()
    return _terfld.compute(_terfld._parameters(**_converted(arguments), distances_km=distances))


_COMPUTE_SIGNATURE = _inspect.signature(compute)

# The keywords of a link: those of compute() for one run, with one height
# each, and none of the table's distances.
_LINK_DEFAULTS = dict(
    freq_mhz=_DEFAULTS["freq_mhz"], epsilon=_DEFAULTS["epsilon"], sigma=_DEFAULTS["sigma"],
    refractivity=_DEFAULTS["refractivity"], scale_height_km=_DEFAULTS["scale_height_km"],
    rx_height_m=_DEFAULTS["rx_heights_m"][0], tx_height_m=_DEFAULTS["tx_heights_m"][0],
    polarisation=_DEFAULTS["polarisation"], methods=_DEFAULTS["methods"], path=_DEFAULTS["path"],
    power_kw=_DEFAULTS["power_kw"])
_LINK_CONVERTERS = dict(
    _CONVERTERS, rx_height_m=_real, tx_height_m=_real)


class Link:
    """A prepared link: one transmitter and one receiver over a ground or a
    mixed path, at one frequency, whose modes are found once, when it is
    made; its fields at any distances then cost microseconds each.

    Link() takes the keywords of compute() for one run, with one height
    each, rx_height_m and tx_height_m, and no distances; unknown keywords
    raise TypeError, refused values ValueError with the refusal line.
    field(distances_km) takes a number or a sequence (a numpy array) and
    returns a Table of those distances, each row the row a table of
    compute() gives at that distance, bit for bit (a mixed path's rows have
    the method 'M'; where no method asked for holds, the method is '-' and
    the field and loss are NaN). Links pickle, and any number of threads may
    use one at once; the GIL is released while it computes.

    >>> import terfld
    >>> link = terfld.Link(freq_mhz=1.0, epsilon=15, sigma=0.005, rx_height_m=1.5, tx_height_m=0)
    >>> t = link.field([10.0, 100.0, 1000.0])
    >>> t.method.tolist(), bool(t.field_dbuv_per_m[0] > t.field_dbuv_per_m[2])
    (['F', 'R', 'R'], True)
    >>> round(link.service_distance(60.0), 2)
    43.22
    """

    def __init__(self, **keywords):
        unknown = sorted(set(keywords) - set(_LINK_DEFAULTS))
        if unknown:
            raise TypeError(f"Link() got an unexpected keyword argument {unknown[0]!r}")
        values = dict(_LINK_DEFAULTS, **keywords)
        converted = {name: _LINK_CONVERTERS[name](name, value) for name, value in values.items()}
        self._keywords = values
        self._core = _terfld._link(**converted)

    def __reduce__(self):
        return (_link_of, (self._keywords,))

    def __repr__(self):
        return f"Link({', '.join(f'{k}={v!r}' for k, v in self._keywords.items())})"

    def field(self, distances_km):
        """The rows at the distances (km): a Table, one row per distance, in order."""
        distances = _numpy.atleast_1d(_numpy.asarray(distances_km, dtype=float))
        return self._core.field(distances)

    def service_distance(self, level_dbuv_per_m, *, from_km=None, to_km=20010.0):
        """The distance (km, to 1 m) where the field first falls to the level,
        going out from from_km (default: two wavelengths) to to_km; None when
        it stays above the level to to_km, from_km when it is at or below it
        there already. A mixed path's recovery may raise the field above the
        level again: crossings() gives every crossing."""
        start = self._core.shortest_distance_km() if from_km is None else _real("from_km", from_km)
        distance, _ = self._core.service_distance(_real("level_dbuv_per_m", level_dbuv_per_m),
                                                   start, _real("to_km", to_km))
        return distance

    def crossings(self, level_dbuv_per_m, *, from_km=None, to_km=20010.0):
        """Every distance (km, to 1 m) where the field crosses the level, down
        or up, from from_km (default: two wavelengths) to to_km."""
        start = self._core.shortest_distance_km() if from_km is None else _real("from_km", from_km)
        return self._core.crossings(_real("level_dbuv_per_m", level_dbuv_per_m), start,
                                    _real("to_km", to_km))


def _link_of(keywords):
    return Link(**keywords)


def service_distance(level_dbuv_per_m, *, from_km=None, to_km=20010.0, **keywords):
    """Link(**keywords).service_distance(level_dbuv_per_m, from_km=, to_km=):
    the distance (km) where the field first falls to the level, or None when
    it never does in range.

    >>> import terfld
    >>> round(terfld.service_distance(60.0, epsilon=15, sigma=0.005, rx_height_m=1.5,
    ...                               tx_height_m=0), 2)
    43.22
    """
    return Link(**keywords).service_distance(level_dbuv_per_m, from_km=from_km, to_km=to_km)


def sweep(freqs_mhz, *, workers=None, **keywords):
    """compute() at each frequency of freqs_mhz, the other keywords alike.

    Returns one result of compute() (a list of Table) per frequency, in the
    order of freqs_mhz, each exactly what a serial call gives. At most
    `workers` runs are made at once (default: one per core), on threads the
    package keeps from sweep to sweep; each releases the GIL, so they run
    side by side. A keyword or value that compute() would not take raises
    before anything is run; the first frequency whose run raises ends the
    sweep with its exception. Ctrl-C stops the runs under way at once.

    >>> import terfld
    >>> results = terfld.sweep([0.5, 1.0, 2.0], rx_heights_m=10.0, dmax_km=100.0)
    >>> [len(tables) for tables in results]
    [1, 1, 1]
    >>> results[1][0].loss_db.tolist() == terfld.compute(
    ...     freq_mhz=1.0, rx_heights_m=10.0, dmax_km=100.0)[0].loss_db.tolist()
    True
    """
    if "freq_mhz" in keywords:
        raise TypeError("sweep() takes its frequencies in freqs_mhz, not freq_mhz")
    try:
        bound = _COMPUTE_SIGNATURE.bind(**keywords)
    except TypeError as wrong:
        raise TypeError(f"sweep() {wrong}") from None
    bound.apply_defaults()
    if bound.arguments.pop("distances_km") is not None:
        raise TypeError("sweep() makes tables of dmin_km, dstep and dmax_km; for distances_km "
                        "use compute() or a Link at each frequency")
    parameters = _terfld._parameters(**_converted(bound.arguments))
    freqs = [_real(f"freqs_mhz[{i}]", f) for i, f in enumerate(freqs_mhz)]
    if workers is None:
        workers = _os.cpu_count() or 1
    workers = _integer("workers", workers)
    if workers < 1:
        raise ValueError(f"workers must be at least 1, not {workers}")
    runs = _terfld._Sweep(parameters, freqs)
    lanes = [_thread_pool().submit(runs.lane) for _ in range(min(workers, len(freqs)))]
    try:
        _futures.wait(lanes)
    except BaseException:  # Ctrl-C: the runs under way stop at their next record
        runs.cancel()
        _futures.wait(lanes)
        raise
    return runs.results()


# The threads of sweep(), one per core, kept from sweep to sweep so that
# their working storage stays warm; a child made by fork has none of them.
_pool = None
_pool_lock = _threading.Lock()


def _thread_pool():
    global _pool
    with _pool_lock:
        if _pool is None:
            _pool = _futures.ThreadPoolExecutor(max_workers=_os.cpu_count() or 1,
                                                thread_name_prefix="terfld-sweep")
        return _pool


def _forget_thread_pool():
    global _pool, _pool_lock
    _pool, _pool_lock = None, _threading.Lock()


_os.register_at_fork(after_in_child=_forget_thread_pool)


def run_deck(text):
    """A whole deck, run as the terfld command runs it.

    text is the deck, as str or bytes. Returns (listing, status): the
    listing the command writes to standard output for it, character for
    character, and the command's exit status. Bytes of the listing that are
    not UTF-8 (a record cut at column 80 inside a character) come back as
    surrogate escapes: listing.encode("utf-8", "surrogateescape") is the
    command's output. The GIL is released during the run; Ctrl-C stops it.

    >>> import terfld
    >>> listing, status = terfld.run_deck("FREQ 2\\nGO\\n")
    >>> status, listing.splitlines()[-1]
    (0, 'Stop - Program terminated.')
    """
    if not isinstance(text, (str, bytes)):
        raise TypeError(f"text must be str or bytes, not {type(text).__name__}")
    return _terfld.run_deck(text)
