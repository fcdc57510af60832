"""The examples in the package's docstrings run and show what they say."""

import doctest

import pytest

import terfld

DOCUMENTED = [terfld, terfld.compute, terfld.sweep, terfld.run_deck, terfld.Table, terfld.Link,
              terfld.service_distance]


@pytest.mark.parametrize("documented", DOCUMENTED, ids=lambda d: d.__name__)
def test_the_docstring_examples_run(documented):
    tests = doctest.DocTestFinder(recurse=False).find(documented, documented.__name__)
    assert tests and tests[0].examples, "the docstring shows no example"
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for test in tests:
        runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
