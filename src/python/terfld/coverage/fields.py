"""The fields of a map: each ground class's homogeneous field at the
multiples of the radial step, and Millington's method along a radial over
those vectors.

Every section of a radial begins and ends on the step grid, so each field
Millington's method needs, Ek(x), is the field of one class at a multiple
of the step: one vector per class and direction (from the transmitter, and
with the terminals exchanged) holds them all, and the sums cost a few
additions per point.
"""

import math
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import terfld

# The power that the program's fields stand for: the short vertical monopole
# of field constant E0^2 = 9.0E10 (uV/m)^2 at 1 km radiates 1 kW.
REFERENCE_POWER_KW = 1.0

# The runs raise their first distance to two wavelengths, 0.3 / FREQ km each
# (0.3 the single-precision constant), when it is not larger.
WAVELENGTH_KM_MHZ = 0.30000001192092896


def first_step_beyond_two_wavelengths(freq_mhz, step_km):
    """The first multiple k of the step (k >= 1) whose distance a run keeps
    as its first distance: beyond two wavelengths."""
    two_wavelengths_km = 2.0 * (WAVELENGTH_KM_MHZ / freq_mhz)
    k = max(1, math.floor(two_wavelengths_km / step_km))
    while k * step_km <= two_wavelengths_km:
        k += 1
    return k


def _power_arguments(power_kw):
    return {} if power_kw is None else {"power_kw": power_kw}


def _rows_on_the_grid(distances_km, fields, step_km, count):
    """The fields of table rows at multiples 1..count of the step, NaN where
    no row stands. A distance printed twice (the hand-over from the near zone
    to the residue series) takes its later row, the residue series'."""
    out = np.full(count, np.nan)
    k = np.rint(np.asarray(distances_km) / step_km).astype(np.int64)
    on_grid = (k >= 1) & (k <= count) & (np.abs(distances_km - k * step_km) <= 1e-9 * k * step_km)
    for index, field in zip(k[on_grid], np.asarray(fields)[on_grid]):
        out[index - 1] = field
    return out


def homogeneous_fields(*, epsilon, sigma, freq_mhz, polarisation, power_kw, rx_height_m,
                       tx_height_m, refractivity, scale_height_km, step_km, count):
    """The field (dB(uV/m)) of one ground at the distances k * step_km,
    k = 1..count, NaN where no method holds: the rows the deck's tables
    print there.

    Through a prepared link (terfld.Link), which finds the ground's modes
    once."""
    ground = dict(freq_mhz=freq_mhz, epsilon=epsilon, sigma=sigma, polarisation=polarisation,
                  refractivity=refractivity, scale_height_km=scale_height_km)
    link = terfld.Link(**ground, rx_height_m=rx_height_m, tx_height_m=tx_height_m,
                       **_power_arguments(power_kw))
    table = link.field(step_km * np.arange(1, count + 1, dtype=np.float64))
    return _rows_on_the_grid(table.distance_km, table.field_dbuv_per_m, step_km, count)


class ClassFields:
    """The homogeneous field of every class of a map at the multiples of the
    step, from the transmitter (forward) and with the terminals exchanged
    (exchanged): arrays [class, k], k = 0..count, column 0 unused (NaN), so
    that a distance of k steps reads column k."""

    def __init__(self, classes, job, count, threads=None):
        def vector(case):
            ground, exchanged = case
            rx, tx = job.rx_height_m, job.tx_height_m
            if exchanged:
                rx, tx = tx, rx
            fields = homogeneous_fields(
                epsilon=ground.epsilon, sigma=ground.sigma, freq_mhz=job.freq_mhz,
                polarisation=job.polarisation, power_kw=job.power_kw, rx_height_m=rx,
                tx_height_m=tx, refractivity=job.refractivity,
                scale_height_km=job.scale_height_km, step_km=job.step_km, count=count)
            return np.concatenate([[np.nan], fields])
        # Terminals of one height exchange into the same runs.
        directions = (False,) if job.rx_height_m == job.tx_height_m else (False, True)
        cases = [(ground, exchanged) for exchanged in directions for ground in classes]
        # The library releases the GIL: the classes' runs share the cores.
        with ThreadPoolExecutor(max_workers=threads) as pool:
            vectors = list(pool.map(vector, cases))
        n = len(classes)
        self.forward = np.array(vectors[:n]).reshape(n, count + 1)
        self.exchanged = np.array(vectors[-n:]).reshape(n, count + 1)


def sections(step_classes):
    """The sections of a radial whose k-th step (from k-1 to k steps out)
    lies on class step_classes[k-1]: the class of each section, from the
    transmitter outward, and the end of each but the last, in steps."""
    step_classes = np.asarray(step_classes)
    ends = np.nonzero(step_classes[1:] != step_classes[:-1])[0] + 1
    return step_classes[np.concatenate([[0], ends])], ends


def millington(step_classes, fields):
    """The field (dB(uV/m)) at 1, 2, ... steps out along a radial, by
    Millington's method over its sections (any number), in the order of the
    library's sums for a receiver at d: from the transmitter
        ET = E1(b1) - E2(b1) + E2(b2) - E3(b2) + ... + En(d),
    from the receiver, with the terminals exchanged,
        ER = En(d - b(n-1)) - E(n-1)(d - b(n-1)) + ... + E2(d - b1) - E1(d - b1) + E1(d),
    and E = (ET + ER) / 2; on the first section, E = E1(d). A receiver at
    the end of a section stands on it. NaN where a field of the sums has no
    value."""
    count = len(step_classes)
    if count == 0:
        return np.empty(0)
    grounds, ends = sections(step_classes)
    d = np.arange(1, count + 1)
    reaching = np.searchsorted(ends, d, side="left")  # sections reaching d, less one
    F, X = fields.forward, fields.exchanged
    terms = np.empty(2 * len(ends))
    terms[0::2] = F[grounds[:-1], ends]
    terms[1::2] = -F[grounds[1:], ends]
    before = np.concatenate([[0.0], np.add.accumulate(terms)[1::2]])  # ET up to each end
    ET = before[reaching] + F[grounds[reaching], d]
    ER = np.zeros(count)
    for back in range(int(reaching[-1])):
        # The receivers reached by at least back + 1 ends: a tail of the radial.
        tail = int(np.searchsorted(reaching, back + 1, side="left"))
        k = reaching[tail:] - 1 - back  # the end, counted from 0, that this pass adds
        x = d[tail:] - ends[k]
        ER[tail:] = ER[tail:] + X[grounds[k + 1], x]
        ER[tail:] = ER[tail:] - X[grounds[k], x]
    ER = ER + X[grounds[0], d]
    # A receiver on the first section has a homogeneous path: its field is
    # the ground's table, as a deck's path of one section gives it (the two
    # directions' means differ from it in the last bit).
    return np.where(reaching == 0, ET, (ET + ER) / 2.0)
