"""Arguments that compute() and sweep() cannot take are told plainly: a
mistyped keyword or a value of the wrong type is a TypeError naming it, a
polarisation other than 1, 2, "vertical" and "horizontal" or an empty
height list a ValueError naming the value; a single height stands for a
list of one."""

import math

import numpy as np
import pytest

import terfld
from command_run import bit_patterns, deck_of, run_command

POLARISATION_MESSAGE = "polarisation must be 1, 2, 'vertical' or 'horizontal', not {!r}"


@pytest.mark.parametrize("call, names", [
    (lambda: terfld.compute(freq_mz=1.0), "'freq_mz'"),
    (lambda: terfld.compute(rx_height_m=(10,)), "'rx_height_m'"),
    (lambda: terfld.sweep([1.0], sigmaa=5.0), "'sigmaa'"),
    (lambda: terfld.sweep([1.0], freq_mhz=2.0), "freqs_mhz, not freq_mhz"),
    (lambda: terfld.compute(1.0), "positional"),
    (lambda: terfld.compute(freq_mhz="1"), "freq_mhz must be a number, not '1'"),
    (lambda: terfld.compute(dmax_km=None), "dmax_km must be a number, not None"),
    (lambda: terfld.compute(loglin=1.0), "loglin must be an integer, not 1.0"),
    (lambda: terfld.compute(methods=True), "methods must be an integer, not True"),
    (lambda: terfld.compute(tx_heights_m=[10.0, "20"]), r"tx_heights_m\[1\] must be a number"),
    (lambda: terfld.compute(rx_heights_m="10"), "rx_heights_m must be a height or a sequence"),
    (lambda: terfld.compute(path=[(30, 15)]), r"path\[0\] must be \(length_km, epsilon, sigma\)"),
    (lambda: terfld.compute(path=[(30, 15, "wet")]), r"path\[0\]\[2\] must be a number"),
    (lambda: terfld.run_deck(["GO"]), "text must be str or bytes"),
], ids=["mistyped keyword", "singular for plural", "mistyped sweep keyword",
        "frequency given to sweep twice", "positional", "text for a number", "None for a number",
        "float for an integer", "bool for an integer", "text among heights", "text for heights",
        "path section of two", "text in a path section", "list for a deck"])
def test_a_wrong_keyword_or_type_is_a_type_error_naming_it(call, names):
    with pytest.raises(TypeError, match=names):
        call()


@pytest.mark.parametrize("value", [True, False, 3, 0, -1, 1.0, "Vertical", "circular", None])
def test_polarisation_takes_only_its_four_values(value):
    with pytest.raises(ValueError) as refused:
        terfld.compute(polarisation=value)
    assert str(refused.value) == POLARISATION_MESSAGE.format(value)


@pytest.mark.parametrize("number, word", [(1, "vertical"), (2, "horizontal"),
                                          (np.int64(2), "horizontal")])
def test_polarisation_numbers_and_words_give_the_same_run(number, word):
    run = dict(freq_mhz=2.0, epsilon=15.0, sigma=0.01, dmax_km=300.0)
    assert bit_patterns(terfld.compute(polarisation=number, **run)) == \
        bit_patterns(terfld.compute(polarisation=word, **run))


@pytest.mark.parametrize("keyword", ["rx_heights_m", "tx_heights_m"])
@pytest.mark.parametrize("empty", [(), [], np.array([])], ids=["tuple", "list", "array"])
def test_an_empty_height_list_is_a_value_error(keyword, empty):
    with pytest.raises(ValueError, match=f"^{keyword} is empty"):
        terfld.compute(**{keyword: empty})


@pytest.mark.parametrize("height", [10.0, 10, np.float64(10.0), np.array(10.0)],
                         ids=["float", "int", "numpy scalar", "0-d array"])
def test_one_height_is_a_list_of_one(height):
    assert bit_patterns(terfld.compute(rx_heights_m=height, tx_heights_m=height)) == \
        bit_patterns(terfld.compute(rx_heights_m=[10.0], tx_heights_m=(10.0,)))


# The checks the deck's PATH makes on its sections, and the count it holds.
@pytest.mark.parametrize("path, message", [
    ([(30, 15, 0.001), (0, 70, 5)], "PATH SECTION 2 (0 KM, EPSLON 70, SIGMA 5): A SECTION LENGTH IS NOT ABOVE 0"),
    ([(-1, 15, 0.001)], "PATH SECTION 1 (-1 KM,"),
    ([(float("nan"), 15, 0.001)], "PATH SECTION 1 (nan KM,"),
    ([(30, 0.5, 0.001), (1, 70, 5)], "PATH SECTION 1 (30 KM, EPSLON 0.5, SIGMA 0.001): A SECTION'S EPSLON IS BELOW 1"),
    ([(30, 15, -0.001), (1, 70, 5)], "PATH SECTION 1 (30 KM, EPSLON 15, SIGMA -0.001): A SECTION'S SIGMA IS NEGATIVE"),
    ([(30, 15, 0.001)] * 7, "PATH HOLDS 7 SECTIONS, AT MOST 6"),
], ids=["zero length", "negative length", "nan length", "permittivity below 1",
        "negative conductivity", "seven sections"])
def test_a_path_the_deck_would_not_take_is_refused(path, message):
    with pytest.raises(ValueError) as refused:
        terfld.compute(path=path)
    assert str(refused.value).startswith("*** RUN NOT MADE: " + message)
    if all(math.isfinite(x) for section in path for x in section):  # a deck holds no nan
        listing = run_command(deck_of(path=path)).stdout.decode()
        assert "NUMBER IN ERROR AFTER KEY PATH" in listing
