"""run_deck() against the command: the listing it prints for the deck,
character for character, and its exit status."""

import pytest

import terfld
from command_run import EXAMPLES, deck_of, run_command
from test_errors import LIMITED

ERROR_DECK = "FREQQ 2\nGO\n"

DECKS = {p.stem: p.read_text() for p in sorted(EXAMPLES.glob("*.deck"))}
DECKS |= {
    "input errors": ERROR_DECK,
    "a refused run, then a run": "FREQ 0\nGO\nFREQ 1\nGO\n",
    "an iteration limit": deck_of(**LIMITED),
    "diagnostic prints": "IDEBUG 1\nGO\n",
    "nothing": "",
}


@pytest.mark.parametrize("deck", DECKS.values(), ids=DECKS.keys())
def test_listing_and_status_are_the_commands(deck):
    command = run_command(deck)
    listing, status = terfld.run_deck(deck)
    assert listing == command.stdout.decode()
    assert status == command.returncode


def test_a_deck_with_input_errors_gives_status_1():
    listing, status = terfld.run_deck(ERROR_DECK)
    assert "ERRORS FOUND IN INPUT" in listing
    assert status == 1


# Records of 80 bytes that end inside a character of two bytes, and a byte
# that is no UTF-8 at all: the listing echoes the bytes as read.
@pytest.mark.parametrize("deck", [
    ("// " + "a" * 76 + "\u00e9\nGO\n"),
    b"FREQ\xff 2\nGO\n",
], ids=["comment cut inside a character", "bytes that are not UTF-8"])
def test_a_listing_that_is_not_utf8_comes_back_byte_for_byte(deck):
    command = run_command(deck)
    listing, status = terfld.run_deck(deck)
    assert listing.encode("utf-8", "surrogateescape") == command.stdout
    assert status == command.returncode
