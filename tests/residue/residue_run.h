// A run of the residue series as the run driver makes it: the areas of a
// deck, the terminal heights as read and modified, and the result arrays of
// the height pairs, for the tests of RESIDH. The areas and RESIDH's tables
// are the program's one set, so a test finishes one run before it builds
// the next.
#pragma once

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
#include "residue/residue.h"
#include "support/run_setup.h"

namespace terfld::test {

// A value no walk produces: DM, EDB and BL that a call must leave alone.
constexpr double kUntouched = -777.0;

// The driver's modified height h (1 + X (X/3 - 0.5)), X = h/a with the
// single-precision 1/a: the first terms of a ln(1 + h/a).
inline double modifiedHeight(double h) {
  static_assert(SGL(1.57E-7F) == 1.570000023320972e-07);
  const double X = h * SGL(1.57E-7F);
  return h * (1.0 + X * (X / 3.0 - 0.5));
}

struct ResidueRun {
  cplx PSI0;
  int4 JR = 0, JT = 0;
  F1<double, 20> HRM, HTM;
  F2<double, 20, 20> DM;
  std::vector<ResidueRow> residueRows;
  double DMIN = 100.0, DMAX = 1000.0, DSTEP = 100.0;
  int4 LOGLIN = 0;

  // The areas of a deck with these receiver and transmitter heights (m).
  ResidueRun(const RunParameters& run, std::initializer_list<double> hr,
             std::initializer_list<double> ht) {
    PSI0 = setUpRun(run);
    for (double h : hr) {
      ++JR;
      TERMCOM.HRR(JR) = h;
      HRM(JR) = modifiedHeight(h);
    }
    for (double h : ht) {
      ++JT;
      TERMCOM.HTT(JT) = h;
      HTM(JT) = modifiedHeight(h);
    }
  }

  void walk(double dmin, double dmax, double dstep, int4 loglin) {
    DMIN = dmin;
    DMAX = dmax;
    DSTEP = dstep;
    LOGLIN = loglin;
  }

  // One call for the pair (LR, LT); DM(LR, LT) is marked first so that a
  // call that leaves it alone shows.
  void pair(int4 ICALL, int4 LR, int4 LT) {
    DM(LR, LT) = kUntouched;
    RESIDH(ICALL, ATMCOM.DEL, ATMCOM.SC, ATMCOM.CURV, PSI0, DMIN, DMAX, DSTEP, LOGLIN, JR, JT, LR,
           LT, HRM, HTM, DM, NearZoneField{}, residueRows);
  }

  // One column of the rows that hold a field.
  std::vector<double> rows(double ResidueRow::*column) const {
    std::vector<double> v;
    for (const ResidueRow& row : residueRows)
      if (row.held) v.push_back(row.*column);
    return v;
  }
  std::vector<double> distances() const { return rows(&ResidueRow::DA); }
  std::vector<double> fields() const { return rows(&ResidueRow::EDB); }
  std::vector<double> losses() const { return rows(&ResidueRow::BL); }
};

// The listing of what runs while it lives, from the program-start state.
class ListingCapture {
 public:
  ListingCapture() {
    setListingStream(out_);
    resetListing();
  }
  ~ListingCapture() {
    setListingStream(std::cout);
    resetListing();
  }
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  std::string text() const { return out_.str(); }
  // The printed lines (the listing ends its lines with a line feed).
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }

 private:
  std::ostringstream out_;
};

}  // namespace terfld::test
