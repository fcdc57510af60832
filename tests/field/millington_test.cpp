// Millington's method done by hand: the homogeneous field of each ground at
// one distance, from the program's own field routine, combined here over the
// sections cut at each distance, against every row (M) the command prints
// for the path. The cases are those a planner meets at LF and MF: a sea
// between two stretches of land, a coast, dry ground before the sea, and a
// coast in horizontal polarisation with raised terminals; one-distance
// tables just past a boundary need fields far shorter than the table's first
// distance.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/areas.h"
#include "driver/driver.h"
#include "field/field.h"
#include "support/csv_rows.h"
#include "support/run_setup.h"

namespace terfld {
namespace {

struct Ground {
  double length_km, EPSLON, SIGMA;
};

struct PathCase {
  const char* name;
  double FREQ;
  int4 IPOLRN;
  double HRR, HTT;
  double DMIN, DSTEP, DMAX;
  std::vector<Ground> path;  // the last length runs on whatever it says
};

const Ground land{0.0, 15.0, 0.01}, sea{0.0, 70.0, 5.0}, dry{0.0, 4.0, 0.001};
Ground of(double length_km, const Ground& g) { return {length_km, g.EPSLON, g.SIGMA}; }

const PathCase kCases[] = {
    {"land-sea-land, 1 MHz vertical", 1.0, 1, 100.0, 50.0, 1.0, 1.5, 149.5,
     {of(30, land), of(40, sea), of(1, land)}},
    {"land-sea-land, one distance 0.5 km past the coast", 1.0, 1, 100.0, 50.0, 30.5, 1.0, 30.5,
     {of(30, land), of(40, sea), of(1, land)}},
    {"sea-land, 1 MHz vertical", 1.0, 1, 100.0, 50.0, 2.0, 2.0, 200.0,
     {of(40, sea), of(1, land)}},
    {"dry-sea-land, 0.2 MHz vertical", 0.2, 1, 100.0, 50.0, 4.0, 4.0, 400.0,
     {of(60, dry), of(90, sea), of(1, land)}},
    {"dry-sea-land, one distance 0.5 km past the coast", 0.2, 1, 100.0, 50.0, 150.5, 1.0, 150.5,
     {of(60, dry), of(90, sea), of(1, land)}},
    {"land-sea, 3 MHz horizontal, 10 m terminals", 3.0, 2, 10.0, 10.0, 1.0, 1.0, 100.0,
     {of(25, land), of(1, sea)}},
};

std::string deckOf(const PathCase& c) {
  std::ostringstream deck;
  deck << "FREQ " << c.FREQ << " IPOLRN " << c.IPOLRN << " HRR " << c.HRR << " HTT " << c.HTT
       << " DMIN " << c.DMIN << " DSTEP " << c.DSTEP << " DMAX " << c.DMAX << "\nPATH";
  for (const Ground& g : c.path) deck << ' ' << g.length_km << ' ' << g.EPSLON << ' ' << g.SIGMA;
  deck << "\nGO\n";
  return deck.str();
}

// The homogeneous field of every ground of the case at one distance, each
// ground set up as a run over it alone: the atmosphere and the ground term
// as the driver forms them, the nine modes, and the pair's hand-over to the
// residue series for the case's table.
class HomogeneousFields {
 public:
  explicit HomogeneousFields(const PathCase& c) : grounds_(c.path.size()) {
    F1<double, 20> HRM, HTM;
    HRM(1) = modifiedHeight(c.HRR);
    HTM(1) = modifiedHeight(c.HTT);
    const TableRange range{0};
    for (std::size_t k = 0; k < c.path.size(); ++k) {
      test::RunParameters run{c.FREQ, c.path[k].EPSLON, c.path[k].SIGMA, c.IPOLRN, 315.0, 7.35, 0};
      const cplx PSI0 = test::setUpRun(run);
      TERMCOM.HRR(1) = c.HRR;
      TERMCOM.HTT(1) = c.HTT;
      grounds_[k].findModes(PSI0, 1, 1, 1, HRM, HTM);
      grounds_[k].beginPair(range, pairNearZone(HRM(1), HTM(1)), 1, 1);
    }
  }

  // Ground k (from 0) at x km, the transmitter at the receiver's end when
  // fromReceiver.
  double E(std::size_t k, double x, bool fromReceiver) {
    double field = 0.0;
    EXPECT_TRUE(grounds_[k].field(x, fromReceiver, field)) << "ground " << k << " at " << x;
    return field;
  }

 private:
  std::vector<GroundField> grounds_;
};

// Millington's method at d km: the sections cut at d (a section that begins
// at d has no length there and drops out), ET from the transmitter, ER from
// the receiver with the sections reversed and the terminals' roles
// exchanged, E their mean.
double millington(HomogeneousFields& f, const std::vector<Ground>& path, double d) {
  std::vector<double> ends;  // ends short of d, from the transmitter
  double end = 0.0;
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    end += path[k].length_km;
    if (end < d) ends.push_back(end);
  }
  const std::size_t n = ends.size() + 1;  // the sections that reach the receiver
  double ET = f.E(n - 1, d, false);
  for (std::size_t k = 0; k < ends.size(); ++k) ET += f.E(k, ends[k], false) - f.E(k + 1, ends[k], false);
  double ER = f.E(0, d, true);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const double fromReceiver = d - ends[k];
    ER += f.E(k + 1, fromReceiver, true) - f.E(k, fromReceiver, true);
  }
  return (ET + ER) / 2.0;
}

TEST(Millington, EveryRowIsTheSumOfTheHomogeneousFieldsOfItsSections) {
  for (const PathCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const test::CsvRun run = test::runWithCsv(deckOf(c));
    ASSERT_EQ(run.status, 0) << run.listing;
    ASSERT_FALSE(run.rows.empty());
    HomogeneousFields fields(c);
    std::vector<bool> sectionMet(c.path.size(), false);
    for (const test::CsvRow& row : run.rows) {
      SCOPED_TRACE("d = " + std::to_string(row.D) + " km");
      EXPECT_EQ(row.method, 'M');
      // The same doubles summed in another order: only their rounding, some
      // 1e-13 dB, can part the two.
      EXPECT_NEAR(row.E, millington(fields, c.path, row.D), 1e-9);
      double end = 0.0;
      std::size_t under = 0;
      while (under + 1 < c.path.size() && (end += c.path[under].length_km) < row.D) ++under;
      sectionMet[under] = true;
    }
    for (std::size_t k = 0; k < c.path.size() && c.DMIN < c.DMAX; ++k)
      EXPECT_TRUE(sectionMet[k]) << "a row over section " << k + 1;
  }
}

}  // namespace
}  // namespace terfld
