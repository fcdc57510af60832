"""Ctrl-C in a long call: SIGINT to a process in the middle of a run_deck of
some 20 s, a compute of some 0.5 s or a sweep of 2 s, raises
KeyboardInterrupt there within 0.1 s, and the next calls in that process give what they give in a
fresh one."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from command_run import SOURCE_DIR

ELEVATED = (SOURCE_DIR / "bench" / "decks" / "elevated.deck").read_text()
# The 400 height pairs of rays in elevated.deck as compute() takes them.
ELEVATED_RUN = ("dict(freq_mhz=100.0, epsilon=15.0, sigma=0.005, rx_heights_m=range(100, 2001, 100),"
                " tx_heights_m=range(100, 2001, 100), pairs=0, dmin_km=5, dstep=5, dmax_km=500)")

# The child: prints "ready" just before the long call and "interrupted" the
# moment KeyboardInterrupt reaches it; then whether a deck and a run made
# after it give what they gave before.
CHILD = textwrap.dedent("""
    import sys, terfld
    from command_run import bit_patterns
    deck_before = terfld.run_deck("GO\\n")
    tables_before = bit_patterns(terfld.compute(rx_heights_m=(0.0, 10.0)))
    long_call = {call}
    print("ready", flush=True)
    try:
        long_call()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print(terfld.run_deck("GO\\n") == deck_before,
          bit_patterns(terfld.compute(rx_heights_m=(0.0, 10.0))) == tables_before, flush=True)
""")

LONG_CALLS = {
    "run_deck of 40 runs": f"lambda: terfld.run_deck({(ELEVATED + 'GO' + chr(10)) * 40!r})",
    "compute of 400 pairs": f"lambda: terfld.compute(**{ELEVATED_RUN})",
    "sweep of 8 such runs on 2 threads": f"lambda: terfld.sweep([100.0] * 8, workers=2, "
                                         f"**{{k: v for k, v in {ELEVATED_RUN}.items() "
                                         f"if k != 'freq_mhz'}})",
}

# The press must reach the program within this much.
LIMIT_S = 0.1


@pytest.mark.parametrize("call", LONG_CALLS.values(), ids=LONG_CALLS.keys())
def test_ctrl_c_raises_keyboard_interrupt_within_a_tenth_of_a_second(call):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.environ.get("PYTHONPATH", ""), os.path.dirname(__file__)]))
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(call=call)], env=environment,
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "ready\n"
        time.sleep(0.2)  # well into the call, which lasts 0.5 s at the least
        pressed = time.monotonic()
        child.send_signal(signal.SIGINT)
        answer = child.stdout.readline()
        took = time.monotonic() - pressed
        assert answer == "interrupted\n"
        assert took < LIMIT_S, f"KeyboardInterrupt {took:.3f} s after the press"
        assert child.stdout.readline() == "True True\n"
        assert child.wait(timeout=60) == 0
    finally:
        child.kill()
        child.wait()


# A signal handler that itself makes a run, during a long run_deck of the
# main thread: the run is its own, whole, and the deck goes on.
HANDLER_RUN = textwrap.dedent("""
    import os, signal, threading, terfld
    from command_run import bit_patterns
    made = []
    signal.signal(signal.SIGUSR1, lambda *_: made.append(bit_patterns(terfld.compute())))
    threading.Timer(0.1, os.kill, (os.getpid(), signal.SIGUSR1)).start()
    listing, status = terfld.run_deck({deck!r})
    print(made == [bit_patterns(terfld.compute())], listing == terfld.run_deck({deck!r})[0])
""")


def test_a_run_made_by_a_signal_handler_during_a_call_is_whole():
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.environ.get("PYTHONPATH", ""), os.path.dirname(__file__)]))
    run = subprocess.run([sys.executable, "-c", HANDLER_RUN.format(deck=ELEVATED)],
                         env=environment, capture_output=True, text=True, check=False, timeout=60)
    assert (run.returncode, run.stdout) == (0, "True True\n"), run.stderr
