// The hand-overs of the homogeneous field between its methods, over a table
// of cases from 10 kHz to 300 MHz: where the method letter of a Link's rows
// changes, the step between the two methods evaluated at the same distance,
// and, without the atmosphere, how far the rows around the hand-over stand
// from the exact residue series (or, in line of sight where that series
// cancels, from the exact two-ray field with Norton's surface wave). Shared
// by the hand-over test and the measurement tool, so that both measure the
// same thing.
#pragma once

#include <string>
#include <vector>

#include <terfld/terfld.h>

#include "support/residue_reference.h"

namespace terfld::test {

struct HandOverGround {
  const char* name;
  double EPSLON, SIGMA;
};

struct HandOverCase {
  double FREQ_MHz;
  HandOverGround ground;
  int IPOLRN;
  double hr_m, ht_m;
  bool atmosphere;  // the program's default refractivity and scale height, else ANS 0
  // "1 MHz land V 10/30 atm": the key of the test's exception table.
  std::string name() const;
};

// Every combination of the frequencies, grounds, polarisations, height
// pairs and atmospheres of the table.
std::vector<HandOverCase> handOverCases();

// The rows within 20 % of a hand-over against the reference.
struct RowErrors {
  double worst_dB = 0.0;     // largest |row - reference|
  double worstAt_km = 0.0;
  char worstMethod = '-';    // the method of that row
  int byResidue = 0;         // rows held against the converged residue reference
  int byTwoRay = 0;          // rows in line of sight held against the two rays
  int noReference = 0;       // rows neither holds for
  int noRow = 0;             // distances where the link gives no row
  int referenceModes = 0;    // modes the residue reference summed, at most
};

// One change of the method letter going outward: below is the letter just
// short of the distance, above the letter from it on ('-' where no method
// holds). lower and upper are the rows of the two sides' methods (the near
// zone's for F and G, the residue series' for R), both at distance_km where
// each gives its own letter there; otherwise each is taken just inside its
// own side, 1E-6 apart, and justInside says so. The step is lower less
// upper: near zone less residue series at an F-R or G-R hand-over, NaN at
// the edge of a gap. The sides' errors are from the reference at their
// distances, with the atmosphere's profile where the case has one (NaN
// where it does not hold).
struct HandOver {
  double distance_km;
  char below, above;
  Row lower{}, upper{};
  double step_dB = 0.0;
  bool justInside = false;
  double lowerError_dB = 0.0, upperError_dB = 0.0;
  bool hasRowErrors = false;  // without the atmosphere only
  RowErrors rows{};
};

struct HandOverMeasurement {
  HandOverCase c;
  double firstRow_km;  // the shortest distance with a row
  std::vector<HandOver> handOvers;
  bool referenceSearchStopped;  // on a mode it could not find, short of converging
  double seconds;       // the cost of the case
  std::string refusal;  // the run check's refusal of the case's values, if it refuses them
  std::string error;    // what else the link threw, if it did
  // Largest |step| and largest row error over the case's hand-overs (0 when
  // it has none; infinite across a gap or where a row is missing).
  double worstStep_dB() const;
  double worstRowError_dB() const;
  // One line: the case, each hand-over's distance, letters, step and rows.
  std::string line() const;
};

// The bound of the residue reference's mode search used for the table.
ReferenceOptions handOverReferenceOptions();

HandOverMeasurement measureHandOvers(const HandOverCase& c);

// All cases, over at most `threads` threads, in the order given.
std::vector<HandOverMeasurement> measureHandOvers(const std::vector<HandOverCase>& cases, unsigned threads);

}  // namespace terfld::test
