"""Runs that are not made and runs that end early: a refusal is a ValueError
with the line the command prints for the same values; an iteration limit is
an IterationLimitError (a RuntimeError) holding the rows made up to there,
the rows of the command's CSV."""

import math

import pytest

import terfld
from command_run import assert_rows_are_the_csv, csv_rows, deck_of, run_command

# One run of every kind the run check refuses.
REFUSED = {
    "FREQ not above 0": dict(freq_mhz=0.0),
    "EPSLON below 1": dict(epsilon=0.5),
    "SIGMA negative": dict(sigma=-1.0),
    "ANS negative": dict(refractivity=-1.0),
    "HSCALE not above 0": dict(scale_height_km=0.0),
    "infinite earth-radius factor": dict(refractivity=553.0, scale_height_km=3.5187182886888),
    "negative receiver height": dict(rx_heights_m=(10.0, -5.0)),
    "negative transmitter height": dict(tx_heights_m=(-1.0,)),
    "DMAX below DMIN": dict(dmin_km=50.0, dmax_km=20.0),
    "DMAX below two wavelengths": dict(freq_mhz=0.001),
    "DMAX beyond the antipode": dict(dmax_km=20011.0),
    "DSTEP not above 0": dict(dstep=0.0),
    "DSTEP factor not above 1": dict(loglin=1, dstep=1.0),
    "LOGLIN neither 0 nor 1": dict(loglin=2),
}


def refusal_line(deck):
    """The one refusal line of the command's listing for the deck."""
    lines = [line for line in run_command(deck).stdout.decode().splitlines()
             if line.startswith("*** RUN NOT MADE")]
    assert len(lines) == 1, lines
    return lines[0]


@pytest.mark.parametrize("values", REFUSED.values(), ids=REFUSED.keys())
def test_a_refused_run_raises_value_error_with_the_commands_line(values):
    with pytest.raises(ValueError) as refusal:
        terfld.compute(**values)
    assert str(refusal.value) == refusal_line(deck_of(**values))


# Values no deck can hold: numbers that are not finite, more than 20 heights.
@pytest.mark.parametrize("values, keyword", [
    (dict(freq_mhz=math.nan), "FREQ"),
    (dict(sigma=math.inf), "SIGMA"),
    (dict(tx_heights_m=(10.0, math.nan)), "HTT"),
    (dict(rx_heights_m=[10.0] * 21), "HRR"),
    (dict(tx_heights_m=[10.0] * 21), "HTT"),
], ids=["nan frequency", "infinite conductivity", "nan height", "21 receiver heights",
        "21 transmitter heights"])
def test_values_beyond_a_deck_are_refused_by_name(values, keyword):
    with pytest.raises(ValueError, match=rf"^\*\*\* RUN NOT MADE: {keyword}\b"):
        terfld.compute(**values)


# The turning point of a ray at 10 MHz in a 1 km scale-height atmosphere does
# not converge at the second height pair.
LIMITED = dict(refractivity=100.0, scale_height_km=1.0, freq_mhz=10.0, rx_heights_m=(0.0, 5000.0),
               tx_heights_m=(10.0,), pairs=0, dmin_km=1.0, dstep=20.0, dmax_km=500.0)


def test_an_iteration_limit_raises_with_the_rows_so_far():
    with pytest.raises(terfld.IterationLimitError) as caught:
        terfld.compute(**LIMITED)
    error = caught.value
    assert isinstance(error, RuntimeError)
    deck = deck_of(**LIMITED)
    assert len(error.tables) == 2 and error.tables[0].distance_km.size > 0
    assert_rows_are_the_csv(error.tables, csv_rows(deck))
    # The message is the plain listing's and names the limit that the
    # command's diagnostic listing ends at ("... TPOINT-528").
    assert "*** " + str(error).split(":")[0] in run_command(deck).stdout.decode()
    diagnostic = run_command("IDEBUG 1\n" + deck).stdout.decode().splitlines()
    assert diagnostic[-1] == "Stop - Program terminated."
    assert diagnostic[-2].split()[-1] in str(error)
    # The next run starts afresh.
    assert len(terfld.compute()) == 1
