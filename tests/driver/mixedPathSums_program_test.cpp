// A mixed path's row at a distance is one field, whatever the table asks:
// the one-distance table gives the row that a table from 1 km by 1 km
// prints there, and both are Millington's sums of the homogeneous fields
// that one-distance tables of each ground give at the distances where the
// path's sections end, worked out here from those tables' CSV rows.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_rows.h"

namespace terfld {
namespace {

using test::CsvRow;
using test::runWithCsv;

struct Section {
  double length_km, epsilon, sigma;
};

struct PathCase {
  const char* name;
  std::string settings;  // frequency, polarisation, heights
  std::vector<Section> path;
};

const PathCase kPaths[] = {
    {"1 MHz, land, sea and land (the example deck)", "FREQ 1 HRR 0 HTT 0",
     {{30.0, 15.0, 0.001}, {50.0, 70.0, 5.0}, {1.0, 15.0, 0.001}}},
    {"1 MHz, land, sea and land", "FREQ 1 HRR 0 HTT 0",
     {{20.0, 15.0, 0.01}, {50.0, 70.0, 5.0}, {1000.0, 15.0, 0.01}}},
    {"3 MHz, 300 km of sea, then land", "FREQ 3 HRR 0 HTT 0",
     {{300.0, 70.0, 5.0}, {1000.0, 15.0, 0.01}}},
    {"1 MHz, elevated receiver, land and sea", "FREQ 1 HRR 10 HTT 1.5",
     {{40.0, 15.0, 0.005}, {1.0, 70.0, 5.0}}},
};

std::string pathText(const std::vector<Section>& path) {
  std::ostringstream text;
  text.precision(17);
  text << "PATH";
  for (const Section& s : path) text << ' ' << s.length_km << ' ' << s.epsilon << ' ' << s.sigma;
  return text.str();
}

std::string number(double x) {
  std::ostringstream text;
  text.precision(17);
  text << x;
  return text.str();
}

// The field of a table of the one distance d: its last row (the residue
// series' where the near zone also gives the hand-over distance).
double oneDistanceField(const std::string& settings, const std::string& ground, double d) {
  const test::CsvRun run = runWithCsv(settings + "\n" + ground + "\nDMIN " + number(d) + " DMAX " +
                                      number(d) + "\nGO\n");
  EXPECT_FALSE(run.rows.empty()) << ground << " at " << d << " km\n" << run.listing;
  return run.rows.empty() ? NAN : run.rows.back().E;
}

// The receiver and transmitter heights of the settings exchanged.
std::string exchanged(const std::string& settings) {
  std::istringstream in(settings);
  std::string word, out;
  while (in >> word) {
    if (word == "HRR") word = "HTT";
    else if (word == "HTT") word = "HRR";
    out += word + " ";
  }
  return out;
}

// Millington's sums at d km from the homogeneous one-distance fields,
// added in the program's order: from the transmitter E1(b1) - E2(b1) + ...
// + En(d), from the receiver (terminals exchanged) En(d - b(n-1)) -
// E(n-1)(d - b(n-1)) + ... + E1(d), the mean of the two.
double millington(const PathCase& c, double d) {
  std::vector<double> ends;
  double end = 0.0;
  for (std::size_t k = 0; k + 1 < c.path.size(); ++k) ends.push_back(end = end + c.path[k].length_km);
  std::size_t n = 1;
  while (n < c.path.size() && ends[n - 1] < d) ++n;
  const auto ground = [&](std::size_t k) {
    return "EPSLON " + number(c.path[k - 1].epsilon) + " SIGMA " + number(c.path[k - 1].sigma);
  };
  const std::string back = exchanged(c.settings);
  double ET = 0.0, ER = 0.0;
  for (std::size_t k = 1; k < n; ++k) {
    ET = ET + oneDistanceField(c.settings, ground(k), ends[k - 1]);
    ET = ET - oneDistanceField(c.settings, ground(k + 1), ends[k - 1]);
  }
  ET = ET + oneDistanceField(c.settings, ground(n), d);
  for (std::size_t k = n - 1; k >= 1; --k) {
    const double x = d - ends[k - 1];
    ER = ER + oneDistanceField(back, ground(k + 1), x);
    ER = ER - oneDistanceField(back, ground(k), x);
  }
  ER = ER + oneDistanceField(back, ground(1), d);
  return (ET + ER) / 2.0;
}

TEST(MixedPathSums, OneDistanceTablesLongTablesAndMillingtonAgree) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    const std::string path = pathText(c.path);
    const test::CsvRun longTable = runWithCsv(c.settings + "\n" + path + "\nDMIN 1 DSTEP 1 DMAX 400\nGO\n");
    std::map<double, double> longRow;
    for (const CsvRow& r : longTable.rows) longRow[r.D] = r.E;
    for (const double d : {30.0, 60.0, 100.0, 150.0, 310.0, 400.0}) {
      SCOPED_TRACE(std::to_string(d) + " km");
      const test::CsvRun one = runWithCsv(c.settings + "\n" + path + "\nDMIN " + number(d) +
                                          " DMAX " + number(d) + "\nGO\n");
      ASSERT_EQ(one.rows.size(), 1u) << one.listing;
      ASSERT_EQ(longRow.count(d), 1u);
      EXPECT_EQ(one.rows[0].E, longRow[d]);
      EXPECT_NEAR(one.rows[0].E, millington(c, d), 1e-9);
    }
  }
}

}  // namespace
}  // namespace terfld
