#include <fcntl.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "support/listing_reading.h"
#include "support/csv_rows.h"
#include "support/program_run.h"
#include "support/source_field.h"

extern char** environ;

namespace terfld {
namespace {

// The listing of the program for the deck; the program must end with the
// status given: 0 for a deck without input error, refused run, run ended at
// an iteration limit or record cut at column 80, 1 otherwise.
std::string runProgram(const std::string& deck, int status = 0) {
  const test::ProgramRun run = test::runTerfld(deck);
  EXPECT_EQ(run.status, status);
  return run.listing;
}

// The exit status a plain listing calls for: 1 when it shows an input error,
// a refused run, a run ended at an iteration limit or a distance left
// without a row.
int statusShownBy(const std::string& listing) {
  for (const char* mark : {"ERRORS FOUND IN INPUT", "*** RUN NOT MADE",
                           "*** RUN ENDED AT AN ITERATION LIMIT", "*** NO ROW AT", "*** NO ROWS FROM"})
    if (listing.find(mark) != std::string::npos) return 1;
  return 0;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The banner and the plain blocks of a run (IDEBUG 0) up to the end of the
// distance block, line by line as the layouts put them (each record starts
// a new line; 21X after the carriage control shows 20 blanks). The fields
// are given as printed: F6.2, F6.3, F10.3, 1P D10.4 and three F10.3.
struct PlainFields {
  const char* refractivity = "315.00";
  const char* scaleHeight = " 7.350";
  const char* permittivity = "    70.000";
  const char* conductivity = "5.0000D+00";
  const char* polarisation = "VERTICAL POLARISATION";
  const char* dmin = "    10.000";
  const char* dmax = "   200.000";
  const char* dstep = "    10.000";
};

std::string plainListing(const PlainFields& f) {
  std::string text =
      "******TERFLD  (RELEASE 2 AT 23/10/1985 )********\n"
      "TERFLD GROUND-WAVE FIELD STRENGTH PROGRAM\n"
      "C++ EDITION\n"
      "\n"
      "TERFLD COMPUTES FIELD STRENGTH-DISTANCE VARIATIONS\n"
      "FOR A HOMOGENEOUS CURVED EARTH WITH EXPONENTIALLY\n"
      "DECREASING REFRACTIVE INDEX\n"
      "\n"
      "\n" +
      blanks(20) + "ATMOSPHERIC CONSTANTS\n" +
      blanks(24) + "REFRACTIVITY =" + f.refractivity + "  (N-UNITS)\n" +
      blanks(24) + "SCALE HEIGHT =" + f.scaleHeight + "  KM\n"
      "\n" +
      blanks(20) + "GROUND CONSTANTS\n" +
      blanks(24) + "RELATIVE PERMITTIVITY =" + f.permittivity + "\n" +
      blanks(24) + "CONDUCTIVITY =" + f.conductivity + "  SIEMENS/METRE\n";
  if (*f.polarisation) text += std::string("\n") + blanks(20) + f.polarisation + "\n";
  return text + "\n" + blanks(20) + "MINIMUM DISTANCE =" + f.dmin + "  KILOMETRES\n" +
         blanks(20) + "MAXIMUM DISTANCE =" + f.dmax + "  KILOMETRES\n" + blanks(20) +
         "DSTEP            =" + f.dstep + "  KILOMETRES";
}

const std::string kClosing = "\nStop - Program terminated.\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(WholeProgram, DeckOfJustGo) {
  // The defaults: 315 N-units, 7.35 km, permittivity 70, 5 S/m, vertical,
  // 10 to 200 km by 10 km. The table that follows is the field routines'.
  const std::string out = runProgram("GO\n");
  const std::string want = plainListing({});
  EXPECT_EQ(out.substr(0, want.size()), want);
  EXPECT_EQ(out.substr(want.size(), 1), "\n") << "the distance block ends its line";
}

struct RefusalDeck {
  const char* deck;
  std::string message;  // the text after "*** RUN NOT MADE: "
  PlainFields later;    // the run made after the refusal, with no height pair
  const char* source;
};

TEST(WholeProgram, RefusedRunsAndTheDeckGoesOn) {
  // Each deck has a GO that is refused, then changes a keyword and runs
  // again with no receiver height (HRR directly followed by GO), so that
  // the second run prints its blocks and no table. The refusal is one line
  // after an empty one (control 0); the keyword after it takes effect; the
  // error count is not touched, so the listing ends with the closing line
  // alone; the exit status is 1. Field texts by hand: F6.3 of 9.5 is
  // " 9.500", 1P D10.4 of 0.01
  // is 1.0000D-02, two wavelengths at 0.04473473833183 MHz are 13.4124 km.
  auto fields = [](auto change) {
    PlainFields f;
    change(f);
    return f;
  };
  const RefusalDeck cases[] = {
      {"FREQ 0\nGO\nFREQ 1 EPSLON 15\nHRR\nGO\n", "FREQ =  0.00000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.permittivity = "    15.000"; }), "FREQ 0"},
      {"HSCALE 0 GO HSCALE 9.5 HRR GO", "HSCALE =  0.00000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.scaleHeight = " 9.500"; }), "HSCALE 0"},
      {"ANS 553 HSCALE 3.5187182886888 GO ANS 300 HRR GO",
       "HSCALE =  3.51872E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE WITH THIS ANS",
       fields([](PlainFields& f) {
         f.refractivity = "300.00";
         f.scaleHeight = " 3.519";
       }),
       "hand: 1 + DEL (1 - SC) exactly 0"},
      {"ANS 275 HSCALE 2 FREQ 0.04473473833183 GO IPOLRN 2 HRR GO",
       "HSCALE =  2.00000E+00  MAKES THE EARTH-RADIUS FACTOR INFINITE FOR VERTICAL POLARISATION",
       fields([](PlainFields& f) {
         f.refractivity = "275.00";
         f.scaleHeight = " 2.000";
         f.polarisation = "HORIZONTAL POLARISATION";
         f.dmin = "    13.412";
       }),
       "hand: MODIFY's 1 + DEL (1 - SC) exactly 0; horizontally it runs"},
      {"EPSLON 0.5 GO EPSLON 4 HRR GO", "EPSLON =  5.00000E-01  IS BELOW 1",
       fields([](PlainFields& f) { f.permittivity = "     4.000"; }), "EPSLON below 1"},
      {"SIGMA -1 GO SIGMA 0.01 HRR GO", "SIGMA = -1.00000E+00  IS NEGATIVE",
       fields([](PlainFields& f) { f.conductivity = "1.0000D-02"; }), "negative SIGMA"},
      {"ANS -5 GO ANS 0 HRR GO", "ANS = -5.00000E+00  IS NEGATIVE",
       fields([](PlainFields& f) { f.refractivity = "   .00"; }), "negative ANS"},
      {"DMAX 5 GO DMAX 300 HRR GO",
       "DMAX =  5.00000E+00  IS BELOW THE FIRST DISTANCE OF THE TABLE",
       fields([](PlainFields& f) { f.dmax = "   300.000"; }), "DMAX below DMIN"},
      {"LOGLIN 1 DSTEP 1 GO DSTEP 2 HRR GO", "DSTEP =  1.00000E+00  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     2.000"; }), "geometric factor 1"},
      {"DSTEP -10 GO DSTEP 5 HRR GO", "DSTEP = -1.00000E+01  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     5.000"; }), "negative arithmetic step"},
      {"LOGLIN 2 GO LOGLIN 0 DMIN 20 HRR GO", "LOGLIN =            2  IS NEITHER 0 NOR 1",
       fields([](PlainFields& f) { f.dmin = "    20.000"; }), "LOGLIN 2"},
      {"HTT 50 -20 GO HTT 50 HRR GO", "HTT(2) = -2.00000E+01  IS NEGATIVE", PlainFields{},
       "a negative second transmitter height"},
      {"HRR -1 GO HRR GO", "HRR(1) = -1.00000E+00  IS NEGATIVE", PlainFields{},
       "a negative receiver height"},
      {"FREQ -1 GO FREQ 1 SIGMA 2 HRR GO", "FREQ = -1.00000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.conductivity = "2.0000D+00"; }), "negative FREQ"},
      {"HSCALE -7.35 GO HSCALE 8 HRR GO", "HSCALE = -7.35000E+00  IS NOT ABOVE 0",
       fields([](PlainFields& f) { f.scaleHeight = " 8.000"; }), "negative HSCALE"},
      {"DSTEP 0 GO DSTEP 2.5 HRR GO", "DSTEP =  0.00000E+00  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     2.500"; }), "arithmetic step 0"},
      {"LOGLIN 1 DSTEP 0.5 GO DSTEP 1.5 HRR GO",
       "DSTEP =  5.00000E-01  DOES NOT ADVANCE THE DISTANCE",
       fields([](PlainFields& f) { f.dstep = "     1.500"; }), "geometric factor below 1"},
      {"LOGLIN -1 GO LOGLIN 0 DMAX 250 HRR GO", "LOGLIN =           -1  IS NEITHER 0 NOR 1",
       fields([](PlainFields& f) { f.dmax = "   250.000"; }), "LOGLIN -1 in I13"},
      {"FREQ 0.01 DMIN 1 DMAX 59 GO FREQ 1 HRR GO",
       "DMAX =  5.90000E+01  IS BELOW THE FIRST DISTANCE OF THE TABLE: DMIN IS RAISED TO TWO "
       "WAVELENGTHS, 6.00000E+01 KM",
       fields([](PlainFields& f) {
         f.dmin = "     1.000";
         f.dmax = "    59.000";
       }),
       "hand: at 0.01 MHz two wavelengths are 60.0000024 km, beyond DMAX 59; the refused GO "
       "leaves DMIN 1 unraised, and at 1 MHz 1 km is above two wavelengths (0.6 km)"},
      {"DMAX 20010.15 GO DMAX 20010.14 HRR GO",
       "DMAX =  2.00102E+04  IS BEYOND THE ANTIPODE, 20010.14 KM",
       fields([](PlainFields& f) { f.dmax = " 20010.140"; }),
       "hand: the antipode of an earth of radius 1/0.000157 km is at pi/0.000157 = "
       "20010.1443 km; 20010.15 lies beyond it, 20010.14 short of it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(runProgram(c.deck, 1),
              "\n*** RUN NOT MADE: " + c.message + "\n" + plainListing(c.later) + kClosing);
  }
}

TEST(WholeProgram, RunWithoutHeightPairs) {
  // Design: HRR directly followed by another keyword sets JR to 0 without an
  // error; the run prints its blocks and no table.
  PlainFields f;
  f.polarisation = "HORIZONTAL POLARISATION";
  EXPECT_EQ(runProgram("IPOLRN 2\nHRR\nGO\nSTOP\n"), plainListing(f) + kClosing);
}

TEST(WholeProgram, RunsAfterAnInputErrorAreNotMade) {
  // Regression: after an input error the values of later keywords are no
  // longer stored, yet every later GO ran, on values the deck did not set:
  // FREQQ 2 gave complete tables at the default 1 MHz. Now such a GO prints
  // one refusal, in the form of the others, with the count of input errors
  // so far (I13), and no run; a run before the first error is made. FREQQ
  // is an unrecognised key and its 2 a misplaced number: two errors. A
  // range whose end plus step overflows fills the list, so that the 21st
  // value is an input error: the GO after it is refused for that error,
  // before the infinite second height is even looked at. The texts of the
  // input errors themselves belong to the reader.
  struct Case {
    const char* deck;
    const char* errors;  // I13, then the I8 of the closing count
  };
  const Case cases[] = {
      {"HRR\nGO\nHRR FROM 1E308 TO 1.7E308 BY 1E308\nGO\nHRR\nGO\n", "1"},
      {"HRR\nGO\nFREQQ 2\nGO\nHRR\nGO\n", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const std::string refusal = "*** RUN NOT MADE: INPUT ERRORS =" + blanks(12) + c.errors +
                                "  BEFORE THIS GO: LATER VALUES WERE NOT STORED";
    const std::string out = runProgram(c.deck, 1);
    ASSERT_TRUE(out.starts_with(plainListing({}) + "\n")) << out.substr(0, 1200);
    EXPECT_EQ(occurrences(out, "******TERFLD  (RELEASE 2"), 1u) << "only the first run is made";
    EXPECT_EQ(occurrences(out, "\n\n" + refusal + "\n"), 2u);
    EXPECT_EQ(occurrences(out, "RUN NOT MADE"), 2u) << "and no refusal for the infinite height";
    EXPECT_TRUE(out.ends_with("\n" + refusal + "\n**" + blanks(7) + c.errors +
                              "ERRORS FOUND IN INPUT -PROGRAM NOT RUN" + kClosing))
        << out;
  }
}

TEST(WholeProgram, FrequenciesBeyondTheMethodAreRefused) {
  // Regression: FREQ 1E5 ran, with asterisks for the frequency in the
  // header, a "P0(2) HAS NOT CONVERGED IN RAY" line in the table and fields
  // of -490 dB, status 0; at 1E200 MHz the loss constant overflowed, and at
  // 1.9E9 MHz the residue walk retried a distance that was not a number.
  // Such frequencies are now refused, as are those below 0.01 MHz, where
  // the residue series parts from an independent mode sum (15.6 dB at
  // 0.005 MHz); each refusal is one line, status 1, and the deck goes on.
  const std::string after = "*** RUN NOT MADE: FREQ =";
  const char* const decks[] = {"FREQ 1E5\nGO\n", "FREQ 1E200 IG 1\nGO\n",
                               "FREQ 1947604594.0 HTT 1\nGO\n", "FREQ 0.005 DMAX 1000\nGO\n"};
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    const std::string out = runProgram(deck, 1);
    EXPECT_TRUE(out.starts_with("\n" + after)) << out;
    EXPECT_EQ(occurrences(out, "\n"), 3u) << "the empty line, the refusal and the closing line";
  }
  EXPECT_EQ(runProgram("FREQ 1E5\nGO\n", 1),
            "\n*** RUN NOT MADE: FREQ =  1.00000E+05  IS ABOVE 300 MHZ, THE HIGHEST FREQUENCY OF "
            "THE METHOD" + kClosing);
}

// ---------------------------------------------------------------------------
// Decks the run check lets through: they run to the end of the program, in
// seconds, and every table they print holds sane rows.

// The loss constant of a height pair, dB, from the closed forms of the ground
// factors of a short dipole (vertical for any IPOLRN but 2), with the series
// below 2kh = 0.1: 10 log10(k^2 g(2k h1) g(2k h2)) + 169.542, k = 2 pi f / c
// as 2.094395E-8 per hertz, heights as read in metres.
double groundFactor(double x, bool horizontal) {
  if (x < 0.1)
    return horizontal ? x * x * (0.2 - x * x * (3.0 / 280.0 - x * x / 3780.0))
                      : 2.0 - x * x * (0.1 - x * x / 280.0);
  const double s = std::sin(x), c = std::cos(x), x3 = x * x * x;
  return horizontal ? 1.0 + 1.5 * ((1.0 - x * x) * s - x * c) / x3 : 1.0 + 3.0 * (s - x * c) / x3;
}
double lossConstant(double freqMHz, double h1, double h2, int ipolrn) {
  const double k = freqMHz * 1.0E6 * 2.094395E-8;
  const bool horizontal = ipolrn == 2;
  const double p = k * k * groundFactor(2.0 * k * h1, horizontal) * groundFactor(2.0 * k * h2, horizontal);
  return p < 1.0E-70 ? 1000.0 : 10.0 * std::log10(p) + 169.542;
}

// The tables of a plain listing: the heights of each header (as read, when
// they fit their F8.1 fields), then its rows. A field of asterisks (a value
// beyond F7.2) is kept as nothing.
struct Row {
  std::optional<double> D, E, loss;
};
struct Table {
  std::optional<double> HTT, HRR;
  std::string method;  // "(F) " flat earth, "(G) " rays, "" residue series alone
  std::vector<Row> nearZone, residue;
  bool residueMarker = false;
  std::string noRows;  // the line that says the table has no row, after its 20 blanks
};

std::optional<double> number(const std::string& field) {
  if (field.find('*') != std::string::npos) return std::nullopt;
  return std::stod(field);
}

std::optional<double> headerHeight(const std::string& line, const std::string& label) {
  const std::string prefix = blanks(20) + label;
  if (!line.starts_with(prefix)) return std::nullopt;
  return number(line.substr(prefix.size(), 8));
}

Row rowOfNumbers(const std::string& line) {
  std::istringstream in(line);
  double a, b, c;
  in >> a >> b >> c;
  return {a, b, c};
}

// A row whose distance (10,000 km and more) or field takes more than its
// seven columns: the three numbers still end in columns 29, 43 and 64.
bool wideRow(const std::string& line) {
  if (line.size() != 64 || line.find("***") != std::string::npos) return false;
  for (const std::size_t end : {29u, 43u, 64u}) {
    if (line[end - 1] == ' ' || (end < 64 && line[end] != ' ')) return false;
  }
  std::istringstream in(line);
  double a, b, c;
  std::string rest;
  return static_cast<bool>(in >> a >> b >> c) && !(in >> rest);
}

std::vector<Table> tablesOf(const std::string& listing) {
  std::vector<Table> tables;
  const std::string rowPattern = blanks(22) + "#######" + blanks(7) + "#######" + blanks(14) + "#######";
  for (const std::string& line : test::listingLines(listing)) {
    if (line.starts_with(blanks(20) + "TRANSMITTER HEIGHT =")) {
      tables.push_back({headerHeight(line, "TRANSMITTER HEIGHT ="), std::nullopt, "", {}, {}, false, ""});
    } else if (tables.empty()) {
      continue;
    } else if (line.starts_with(blanks(20) + "RECIEVER HEIGHT    =") ||
               line.starts_with(blanks(20) + "RECEIVER HEIGHT    =")) {
      tables.back().HRR = number(line.substr(40, 8));
    } else if (line.starts_with(blanks(20) + "   KM            DB(UV/M)")) {
      tables.back().method = line.size() > 73 ? line.substr(73) : "";
    } else if (line == blanks(73) + "(R)") {
      tables.back().residueMarker = true;
    } else if (line.starts_with(blanks(20) + "*** NO ROWS")) {
      tables.back().noRows = line.substr(20);
    } else if (test::fitsTemplate(line, rowPattern) || wideRow(line)) {
      Table& t = tables.back();
      (t.residueMarker ? t.residue : t.nearZone)
          .push_back(wideRow(line) ? rowOfNumbers(line)
                                   : Row{number(line.substr(22, 7)), number(line.substr(36, 7)),
                                         number(line.substr(57, 7))});
    }
  }
  return tables;
}

struct RunLimits {
  double FREQ = 1.0;  // MHz
  double DMAX = 200.0;  // km: no row beyond it
  int IPOLRN = 1;
};

// The strongest field a flat-earth row can show at D km, dB above 1 uV/m:
// four times the free-space field E0/D of the program's short dipole, E0 =
// 300 mV/m at 1 km (the 1 kW monopole). Over flat ground the attenuation function is
// the direct wave (1), the reflected wave (|R| <= 1) and the surface wave
// ((1 - R) times the Norton function, at most 2), so |F| <= 4; curvature and
// refraction only correct it. (Rays have no such bound: where refraction
// gathers them, near a caustic, geometrical optics overstates the field.)
double strongestNearField(double D) {
  return 20.0 * std::log10(4.0 * std::sqrt(test::kMonopoleFieldSquared) / D);
}

// Every row lies at a positive distance not beyond DMAX (the residue rows in
// increasing order, to the 0.01 km of the print: a distance moved back
// toward the row above may come within metres of it), and its loss is the
// pair's loss constant less its field, to the rounding of the two printed
// F7.2 values (0.005 each), which also rules out a row of zero field and
// zero loss. No flat-earth row is stronger than the flat-earth field can be.
void expectSaneTables(const std::string& listing, const RunLimits& run) {
  for (const Table& t : tablesOf(listing)) {
    std::optional<double> CLOSS;
    if (t.HTT && t.HRR) CLOSS = lossConstant(run.FREQ, *t.HTT, *t.HRR, run.IPOLRN);
    for (const auto* rows : {&t.nearZone, &t.residue}) {
      for (std::size_t i = 0; i < rows->size(); ++i) {
        const Row& r = (*rows)[i];
        if (!r.D) continue;  // beyond F7.2: nothing to compare
        SCOPED_TRACE("row at " + std::to_string(*r.D) + " km");
        EXPECT_GT(*r.D, 0.0);
        EXPECT_LE(*r.D, run.DMAX + 0.005);
        if (rows == &t.residue && i > 0 && (*rows)[i - 1].D) {
          EXPECT_GE(*r.D, *(*rows)[i - 1].D);
        }
        if (rows == &t.nearZone && t.method == "(F) " && r.E) {
          EXPECT_LE(*r.E, strongestNearField(*r.D) + 0.005);
        }
        if (CLOSS && r.E && r.loss) {
          EXPECT_NEAR(*r.E + *r.loss, *CLOSS, 0.0101);
        }
      }
    }
  }
}

// The run must end by itself, soon: well within the seconds that the
// slowest deck here takes under the sanitizers (about three).
test::ProgramRun runInTime(const std::string& deck, double seconds = 20.0) {
  const auto start = std::chrono::steady_clock::now();
  test::ProgramRun run = test::runTerfld(deck);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), seconds);
  EXPECT_TRUE(run.listing.ends_with(kClosing)) << run.listing.substr(run.listing.size() > 300 ? run.listing.size() - 300 : 0);
  return run;
}

TEST(WholeProgram, AFieldFarOutIsPrintedAsANumber) {
  // Regression: where the residue terms were too small (below exp(-500))
  // from DMAX all the way down to DMIN the table had no row at all, and
  // distances of 10,000 km and more printed as asterisks. Now the terms are
  // taken relative to the first there, and at 30 MHz over sea every
  // distance from 15000 km to 20000 km by 10 km has its residue row, the
  // distance in eight columns ending in column 29; no method of the near
  // zone holds that far out, so the header names none. The field there is
  // thousands of dB below 1 uV/m: the first mode alone loses about 0.24 dB
  // per km at 30 MHz.
  const test::ProgramRun run = runInTime("FREQ 30 DMIN 15000 DMAX 20000\nGO\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<Table> tables = tablesOf(run.listing);
  ASSERT_EQ(tables.size(), 1u);
  const Table& t = tables[0];
  EXPECT_EQ(t.method, "    ");
  EXPECT_TRUE(t.nearZone.empty());
  EXPECT_TRUE(t.residueMarker);
  ASSERT_EQ(t.residue.size(), 501u);
  for (std::size_t i = 0; i < t.residue.size(); ++i) {
    ASSERT_TRUE(t.residue[i].D && t.residue[i].E);
    EXPECT_EQ(*t.residue[i].D, 15000.0 + 10.0 * static_cast<double>(i));
    EXPECT_LT(*t.residue[i].E, -3000.0);
  }
  EXPECT_EQ(run.listing.find('*'), run.listing.find("******TERFLD")) << "no asterisks but the banner's";
  expectSaneTables(run.listing, {30.0, 20000.0, 1});
}

TEST(WholeProgram, AStepThatDoesNotAdvanceIsRefused) {
  // Regression: DSTEP 1E-320 (or LOGLIN 1 with DSTEP 1.0000000000000002)
  // gave 100 identical rows at 10 km and 100 at 200 km, status 0. Such a
  // step is refused at GO with one line naming it, and the deck goes on.
  struct Case {
    const char* deck;
    const char* reason;
  };
  const Case cases[] = {
      {"DSTEP 1E-320\nGO\n", "DOES NOT ADVANCE THE DISTANCE AT DMAX"},
      {"LOGLIN 1 DSTEP 1.0000000000000002\nGO\n", "GIVES MORE THAN 1000000 DISTANCES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const test::ProgramRun run = runInTime(std::string(c.deck) + "DSTEP 10 LOGLIN 0\nGO\n");
    EXPECT_EQ(run.status, 1);
    const std::size_t refusal = run.listing.find("*** RUN NOT MADE: DSTEP =");
    ASSERT_NE(refusal, std::string::npos);
    EXPECT_EQ(run.listing.find(c.reason), run.listing.find('\n', refusal) - std::string(c.reason).size());
    EXPECT_EQ(tablesOf(run.listing).size(), 1u) << "the next run is made";
  }
}

TEST(WholeProgram, RowsStandInsideTheRangeAskedFor) {
  // Regression: the first row of a table could stand below DMIN (164.42 km
  // for DMIN 181 at 10 kHz, horizontally: the flat-earth series' row moved
  // back to where its terms are 5 %), and a table wholly short of the first
  // ray distance printed a ray row at DMAX short of it. Now every row lies
  // from DMIN to DMAX, and distances where no method holds say so.
  struct Case {
    const char* deck;
    double DMIN, DMAX;
    int status;  // 1: distances without a row
    const char* source;
  };
  const Case cases[] = {
      {"FREQ 0.01 IPOLRN 2 HRR 0 HTT 0 LOGLIN 1 DMIN 181 DSTEP 1.05 DMAX 300\nGO\n", 181.0, 300.0, 0,
       "10 kHz, horizontal: the residue series fills where the flat-earth series fails"},
      {"FREQ 100 HRR 1000 HTT 1000 DMIN 1 DSTEP 1 DMAX 3\nGO\n", 1.0, 3.0, 1,
       "100 MHz, the whole table short of the rays' 3.9997 km"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ProgramRun run = runInTime(c.deck);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.status, statusShownBy(run.listing));
    for (const Table& t : tablesOf(run.listing))
      for (const auto* rows : {&t.nearZone, &t.residue})
        for (const Row& r : *rows) {
          ASSERT_TRUE(r.D);
          EXPECT_GE(*r.D, c.DMIN - 0.005);
          EXPECT_LE(*r.D, c.DMAX + 0.005);
        }
  }
}

TEST(WholeProgram, ATableShortOfTheRaysEndsNoRun) {
  // Regression: with both terminals at 1000 m without an atmosphere and the
  // table short of the first ray distance, the ray iteration reached its
  // limit and ended the program: the next run of the deck was never made.
  const test::ProgramRun run = runInTime(
      "FREQ 3 ANS 0 HRR 1000 HTT 1000 DMIN 1 DSTEP 1 DMAX 3\nGO\n"
      "FREQ 1 ANS 315 HRR 10 HTT 10 DMIN 10 DMAX 20\nGO\n");
  EXPECT_EQ(run.listing.find("ITERATION LIMIT"), std::string::npos);
  const std::vector<Table> tables = tablesOf(run.listing);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_TRUE(tables[0].nearZone.empty() && tables[0].residue.empty());
  EXPECT_EQ(tables[1].nearZone.size(), 11u) << "the second run's rows, 10 to 20 km";
  EXPECT_EQ(run.status, 1) << "the first table's distances have no row";
}

// The loss column is the basic transmission loss. Two short monopoles on a
// perfectly conducting plane, the field E0/d of the 1 kW source, have the
// free-space basic transmission loss 20 log10(4 pi d / lambda) (each gains
// 3 over an isotropic antenna, and the field is the isotropic one of 3 kW).
// Over sea at 1 MHz within 3 km, both terminals on the ground, Norton's
// attenuation function is 1 within 0.0012 dB (mpmath; the numerical
// distance is below 4E-4), the atmosphere and the curvature leave the field
// within 0.007 dB of E0/d, and the program's wave number 0.02094395 FREQ
// (c taken as 3.0E8 m/s) stands 0.006 dB below 2 pi / lambda: 0.015 dB
// holds them. A source of E0^2 = 8.877E10 would put every loss 0.06 dB
// higher.
TEST(WholeProgram, TheLossIsTheBasicTransmissionLoss) {
  const test::CsvRun run =
      test::runWithCsv("FREQ 1 EPSLON 70 SIGMA 5 HRR 0 HTT 0 DMIN 1 DSTEP 0.25 DMAX 3\nGO\n");
  ASSERT_EQ(run.rows.size(), 9u);
  const double lambda_m = 299792458.0 / 1.0E6;
  for (const test::CsvRow& r : run.rows) {
    EXPECT_EQ(r.method, 'F');
    EXPECT_NEAR(r.loss, 20.0 * std::log10(4.0 * std::numbers::pi * r.D * 1000.0 / lambda_m), 0.015)
        << r.D << " km";
  }
}

TEST(WholeProgram, NoDistanceIsPrintedTwiceButTheHandOver) {
  // Regression: with DMAX short of where the residue series takes over the
  // near zone's last row was printed twice, its two distances 1 ulp apart.
  // Every distance of these tables is printed once, but the hand-over
  // distance, once for each method.
  for (const char* deck : {"DMAX 30\nGO\n", "FREQ 0.3 LOGLIN 1 DMIN 2 DSTEP 1.3 DMAX 500\nGO\n",
                           "FREQ 100 HRR 100 HTT 50 DMIN 5 DSTEP 0.5 DMAX 60\nGO\n"}) {
    SCOPED_TRACE(deck);
    const test::CsvRun run = test::runWithCsv(deck);
    std::map<double, int> seen;
    int twice = 0;
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      if (++seen[run.rows[i].D] == 2) {
        ++twice;
        ASSERT_GT(i, 0u);
        EXPECT_NE(run.rows[i - 1].method, 'R');
        EXPECT_EQ(run.rows[i].method, 'R');
      }
      if (i > 0) {
        EXPECT_GE(run.rows[i].D, run.rows[i - 1].D);
      }
    }
    EXPECT_LE(twice, 1);
  }
}

TEST(WholeProgram, DecksTheRunCheckAcceptsRunWithoutAMessage) {
  // Defaults but what each deck changes; the rows come out as the methods
  // give them, and the checks are those of every sane table.
  struct Case {
    const char* deck;
    RunLimits run;
    const char* source;
  };
  const Case cases[] = {
      {"ANS 400 HSCALE 2\nGO\n", {}, "a ducting layer: 1 + DEL (1 - SC) = -0.2732, CURV below 0"},
      {"ANS 400 HSCALE 2 IPOLRN 2\nGO\n", {1.0, 200.0, 2}, "the same duct, horizontally"},
      {"ANS 0\nGO\n", {}, "no atmosphere at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ProgramRun run = runInTime(c.deck);
    EXPECT_EQ(run.status, 0);
    const std::vector<Table> tables = tablesOf(run.listing);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FALSE(tables[0].nearZone.empty() && tables[0].residue.empty());
    EXPECT_TRUE(tables[0].residueMarker);
    expectSaneTables(run.listing, c.run);
  }
}

TEST(WholeProgram, AFlatEarthRowWhoseSeriesDivergesIsLeftOut) {
  // Regression: when the flat-earth series failed its 5 % test by far, the
  // distance moved back was computed again as the table's last row, which
  // is not tested, and printed whatever the divergent series gave there:
  // 164 dB at 3.63 km under a ten-metre scale height, 341 dB under a
  // millimetre, 69 dB at 1794 km. Such a row is now left out; every row
  // left is within what a flat-earth field can be, and the rest of each
  // table stands.
  struct Case {
    const char* deck;
    RunLimits run;
    const char* source;
  };
  const Case cases[] = {
      {"HSCALE 0.01\nGO\n", {}, "a ten-metre scale height"},
      {"HSCALE 1E-6 IPOLRN 2\nGO\n", {1.0, 200.0, 2}, "a millimetre, horizontally"},
      {"DMIN 5000 DMAX 9000 IG 1\nGO\n", {1.0, 9000.0, 1}, "the near zone alone, 5000 km out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ProgramRun run = runInTime(c.deck);
    EXPECT_EQ(run.status, statusShownBy(run.listing));
    ASSERT_EQ(tablesOf(run.listing).size(), 1u);
    expectSaneTables(run.listing, c.run);
  }
}

TEST(WholeProgram, MoreDistancesThanRowsRun) {
  // Regression: 491 distances from 10 to 500 km by 1 km gave 100 rows for
  // each method (the residue series walked down from 500 km to 401 km, the
  // flat-earth series up from 10 km to 109 km) and no row between. Now every
  // distance has its row: the flat-earth series up to where the residue
  // series takes over, that distance once for each method, and the residue
  // series beyond.
  const test::ProgramRun run = runInTime("DSTEP 1 DMAX 500\nGO\n");
  EXPECT_EQ(run.status, 0);
  const std::vector<Table> tables = tablesOf(run.listing);
  ASSERT_EQ(tables.size(), 1u);
  const Table& t = tables[0];
  ASSERT_FALSE(t.nearZone.empty());
  ASSERT_FALSE(t.residue.empty());
  EXPECT_EQ(t.nearZone.size() + t.residue.size(), 491u + 2u);
  EXPECT_EQ(*t.nearZone.back().D, *t.residue.front().D) << "the hand-over distance, twice";
  std::vector<double> distances;
  for (const Row& r : t.nearZone) distances.push_back(*r.D);
  for (std::size_t i = 1; i < t.residue.size(); ++i) distances.push_back(*t.residue[i].D);
  distances.erase(distances.begin() + static_cast<std::ptrdiff_t>(t.nearZone.size()) - 1);
  ASSERT_EQ(distances.size(), 491u);
  for (std::size_t i = 0; i < distances.size(); ++i) EXPECT_EQ(distances[i], 10.0 + static_cast<double>(i));
  expectSaneTables(run.listing, {1.0, 500.0, 1});
}

// ---------------------------------------------------------------------------
// Rows that must not be printed, and rows that must.

// The printed row of a table at distance d (to the 0.01 km of the print) by
// the method: 'R' among the residue rows, 'F' or 'G' among the near-zone
// rows under a header of that method.
std::optional<Row> rowAt(const Table& t, char method, double d) {
  const bool residue = method == 'R';
  if (!residue && t.method != std::string("(") + method + ") ") return std::nullopt;
  for (const Row& r : residue ? t.residue : t.nearZone)
    if (r.D && std::abs(*r.D - d) < 0.001) return r;
  return std::nullopt;
}

// The rows of a table as (method, distance) in the listing's order.
std::vector<std::pair<char, double>> methodsAndDistances(const Table& t) {
  std::vector<std::pair<char, double>> rows;
  for (const Row& r : t.nearZone) rows.emplace_back(t.method.size() > 1 ? t.method[1] : '?', *r.D);
  for (const Row& r : t.residue) rows.emplace_back('R', *r.D);
  return rows;
}

std::vector<std::pair<char, double>> steps(char method, double from, double to) {
  std::vector<std::pair<char, double>> rows;
  for (double d = from; d <= to; d += 10.0) rows.emplace_back(method, d);
  return rows;
}

// The line of a plain table without a row, with IG as the deck gives it
// (an integer) in I3.
std::string noRowsLine(const std::string& IG) {
  std::string I3 = IG.substr(IG.find_first_not_of(' '));
  I3.insert(0, 3 - I3.size(), ' ');
  return "*** NO ROWS: NO METHOD ASKED FOR (IG =" + I3 + ") HOLDS IN THIS RANGE";
}

TEST(WholeProgram, ADistanceWithoutAResidueValueGetsNoRow) {
  // Regression: where the residue series did not converge short of the
  // distance DH where its modes separate, with DMAX short of DH too, it
  // left a row of zero field and zero loss, its mark for "no value", which
  // the table printed after the (R) line as a field of 0.00 dB, and which
  // the CSV and the chart took for one. 1 MHz over land with the default
  // heights: DH is 119.8 km (the RESIDH-1140 line), and the series takes
  // over from the near zone short of 60 km, the near zone up to there. Now the
  // distance that does not converge is the near zone's last, and a "(R)"
  // line with no row under it is left out. Every row is one that the table
  // from 10 to 200 km prints, and every field plus its loss is the pair's
  // loss constant (which no zero row meets).
  const std::string land = "FREQ 1 EPSLON 15 SIGMA 0.01 ";
  const std::vector<Table> wide = tablesOf(runProgram(land + "GO\n"));
  ASSERT_EQ(wide.size(), 1u);
  // The series takes over at the wide table's first residue-series row (the
  // hand-over the table prints twice, once for each method), between 40 and
  // 60 km.
  ASSERT_FALSE(wide[0].residue.empty());
  ASSERT_TRUE(wide[0].residue.front().D);
  const double handOver = *wide[0].residue.front().D;
  ASSERT_GT(handOver, 40.0);
  ASSERT_LT(handOver, 60.0);
  std::vector<std::pair<char, double>> to100;
  for (const auto& row : steps('F', 10.0, 100.0))
    if (row.second < handOver) to100.push_back(row);
  to100.emplace_back('F', handOver);
  to100.emplace_back('R', handOver);
  for (const auto& row : steps('R', 10.0, 100.0))
    if (row.second > handOver) to100.push_back(row);
  struct Case {
    const char* range;
    const char* IG;
    double DMAX;
    std::vector<std::pair<char, double>> rows;
    const char* source;
  };
  const Case cases[] = {
      {"DMIN 10 DMAX 20", " 0", 20.0, steps('F', 10.0, 20.0),
       "the near zone alone, without a (R) line: at 20 km the series does not converge"},
      {"DMIN 10 DMAX 100", " 0", 100.0, to100,
       "the near zone up to where the series takes over, the series beyond"},
      {"DMIN 10 DMAX 20", "-1", 20.0, {}, "the residue series alone: no row, and a line for it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string listing = runProgram(land + c.range + " IG " + c.IG + "\nGO\n");
    const std::vector<Table> tables = tablesOf(listing);
    ASSERT_EQ(tables.size(), 1u);
    const Table& t = tables[0];
    EXPECT_EQ(methodsAndDistances(t), c.rows);
    EXPECT_EQ(t.residueMarker, !t.residue.empty());
    EXPECT_EQ(t.noRows, c.rows.empty() ? noRowsLine(c.IG) : "");
    for (const auto& [method, d] : c.rows) {
      const std::optional<Row> one = rowAt(t, method, d), all = rowAt(wide[0], method, d);
      ASSERT_TRUE(one && all) << method << " " << d;
      EXPECT_EQ(one->E, all->E) << d;
      EXPECT_EQ(one->loss, all->loss) << d;
    }
    expectSaneTables(listing, {1.0, c.DMAX, 1});
  }
}

TEST(WholeProgram, ATableOfOneDistancePrintsItsRow) {
  // Regression: with DMIN equal to DMAX (after the raise to two
  // wavelengths) the near zone took its boundary DM at DMIN to mean that the
  // residue series had the whole range, also where that series had no row
  // there or was not asked for (IG 1): the table was left empty. Now the
  // row comes from whichever method asked for holds at that distance, the
  // same row that a table over a wider range prints there; where none
  // does, one line says so. Sea at 1 MHz: near zone up to 33.37 km, then the
  // residue series; land: near zone up to 66.94 km, and its 5 % point at
  // 183.16 km under IG 1; 100 MHz over sea: rays up to 19.28 km.
  const std::string land = "FREQ 1 EPSLON 15 SIGMA 0.01 ";
  struct Case {
    std::string ground;
    const char* distance;
    const char* IG;
    char method;  // '-': no row
    const char* wider;
    const char* source;
  };
  const Case cases[] = {
      {"", "60", " 0", 'R', "", "sea: the residue series holds"},
      {"", "50", " 1", 'F', "", "sea, the near zone alone"},
      {"", "50", "-1", 'R', "", "sea, the residue series alone"},
      {land, "40", " 0", 'F', "", "land: short of where the series takes over, the near zone holds"},
      {land, "50", " 1", 'F', "", "land, the near zone alone"},
      {land, "20", "-1", '-', "", "land, the residue series alone, short of where it settles: no method holds"},
      {land, "190", " 1", '-', "",
       "beyond the 5 % point the flat-earth series does not hold: no row at 190 km, in any table"},
      {"FREQ 100 ", "10", " 0", 'G', "", "100 MHz: the residue series does not converge, rays"},
      {"FREQ 100 ", "10", " 1", 'G', "", "100 MHz, the near zone alone"},
      {"FREQ 100 ", "10", "-1", '-', "", "100 MHz, the residue series alone: no method holds"},
      {"FREQ 100 ", "50", " 0", 'R', "", "100 MHz: the residue series holds"},
      {"FREQ 100 ", "50", " 1", 'G', "", "100 MHz, rays alone, within the line of sight"},
      {"FREQ 100 ", "50", "-1", 'R', "", "100 MHz, the residue series alone"},
      {"DMIN 0.1 ", "0.60000002384185791", " 1", 'G', "DMIN 0.1 DSTEP 0.1 DMAX 2",
       "one distance after the raise of DMIN 0.1 to two wavelengths, short of the flat-earth series"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string IG = std::string(" IG ") + c.IG + "\nGO\n";
    const std::string listing =
        runProgram(c.ground + "DMIN " + c.distance + " DMAX " + c.distance + IG);
    const std::vector<Table> tables = tablesOf(listing);
    ASSERT_EQ(tables.size(), 1u);
    const Table& t = tables[0];
    const double d = std::stod(c.distance);
    if (c.method == '-') {
      EXPECT_TRUE(t.nearZone.empty() && t.residue.empty() && !t.residueMarker);
      EXPECT_EQ(t.noRows, noRowsLine(c.IG));
      continue;
    }
    const std::vector<std::pair<char, double>> oneRow{{c.method, std::round(d * 100.0) / 100.0}};
    EXPECT_EQ(methodsAndDistances(t), oneRow);
    EXPECT_EQ(t.residueMarker, c.method == 'R');
    EXPECT_EQ(t.noRows, "");
    const std::string range = *c.wider ? c.wider : "DMIN 10 DSTEP 10 DMAX 200";
    const std::vector<Table> wide = tablesOf(runProgram(c.ground + range + IG));
    ASSERT_EQ(wide.size(), 1u);
    const std::optional<Row> one = rowAt(t, c.method, d), all = rowAt(wide[0], c.method, d);
    ASSERT_TRUE(one && all);
    EXPECT_EQ(one->E, all->E);
    EXPECT_EQ(one->loss, all->loss);
    expectSaneTables(listing, {c.ground.starts_with("FREQ 100") ? 100.0 : 1.0, d, 1});
  }
}

TEST(WholeProgram, ExtremeValuesThatPassTheRunCheckEndCleanly) {
  // Each deck ends with the closing line in seconds, with no refusal and no
  // input error; the rows it prints (if any: a fatal limit of the mode
  // solver may end the program first, and the exit status is then 1) are
  // sane. Print levels 1 and 2 and -1 take other paths through the same
  // numbers; only the plain listing tells of a fatal limit, so at the others
  // the status is 0 or 1.
  struct Case {
    const char* deck;
    RunLimits run;
    const char* source;
  };
  const Case cases[] = {
      {"FREQ 0.01 DMAX 2E4", {0.01, 2.0E4, 1}, "the lowest frequency: two wavelengths are 60 km"},
      {"FREQ 300", {300.0, 200.0, 1}, "the highest frequency"},
      {"FREQ 300 IPOLRN 2", {300.0, 200.0, 2}, "the highest frequency, horizontal"},
      {"EPSLON 1E5", {}, "the largest permittivity"},
      {"EPSLON 1E5 IPOLRN 2", {1.0, 200.0, 2}, "the largest permittivity, horizontal"},
      {"SIGMA 1E300", {}, "a huge conductivity"},
      {"SIGMA 0 EPSLON 2", {}, "the ground closest to air: |NES| = 2"},
      {"HRR 30000 HTT 30000", {}, "terminals at the top of the atmosphere model"},
      {"DMAX 20010.14", {1.0, 20010.14, 1}, "DMAX just short of the antipode"},
      {"DMAX 20010.14 IG -1", {1.0, 20010.14, 1}, "the same, residue series only"},
      {"DMAX 20010.14 IG 1", {1.0, 20010.14, 1}, "the same, near zone only"},
      {"ANS 999.99", {}, "the largest refractivity"},
      {"HSCALE 1E-300", {}, "a vanishing scale height"},
      {"HSCALE 99.999", {}, "the largest scale height"},
      {"FREQ 100 DMIN 5 DSTEP 1E-3 DMAX 5.1", {100.0, 5.1, 1}, "rays, 100 rows a metre apart"},
      {"JHT 0 HRR FROM 0 TO 1900 BY 100 HTT FROM 0 TO 1900 BY 100", {}, "20 x 20 heights"},
      {"JHT 0 FREQ 100 HRR FROM 0 TO 1900 BY 100 HTT FROM 0 TO 1900 BY 100", {100.0, 200.0, 1},
       "20 x 20 heights, rays"},
  };
  for (const Case& c : cases) {
    for (const char* level : {"", "IDEBUG 1 ", "IDEBUG 2 ", "IDEBUG -1 "}) {
      SCOPED_TRACE(std::string(c.source) + ", " + level);
      const test::ProgramRun run = runInTime(std::string(level) + c.deck + "\nGO\n");
      EXPECT_EQ(run.listing.find("RUN NOT MADE"), std::string::npos);
      EXPECT_EQ(run.listing.find("ERRORS FOUND"), std::string::npos);
      if (*level == '\0') {
        EXPECT_EQ(run.status, statusShownBy(run.listing));
        expectSaneTables(run.listing, c.run);
      } else {
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Many runs in one deck.

struct MeasuredRun {
  std::string listing;
  int status = -1;
  long peakKilobytes = 0;  // the program's own peak resident set
};

// Runs the program under GNU time, which reports the program's own peak
// resident set. (The peak that wait4 reports for a child spawned from this
// test process would include the test process's own peak, which the child
// inherits with its memory until it loads the program.) The deck, the
// listing and the figure pass through files; the program's standard error
// is thrown away.
MeasuredRun runMeasured(const std::string& deck) {
  const std::string stem = (std::filesystem::temp_directory_path() / "terfld-measured-").string() +
                           std::to_string(getpid());
  std::string deckPath = stem + ".deck", listingPath = stem + ".lst", peakPath = stem + ".rss";
  {
    std::FILE* f = std::fopen(deckPath.c_str(), "wb");
    std::fwrite(deck.data(), 1, deck.size(), f);
    std::fclose(f);
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, deckPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, listingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::string timeExe = "/usr/bin/time", format = "-f", kilobytes = "%M", output = "-o", exe = TERFLD_EXE;
  char* argv[] = {timeExe.data(), format.data(), kilobytes.data(), output.data(), peakPath.data(),
                  exe.data(), nullptr};
  pid_t pid = 0;
  MeasuredRun run;
  if (posix_spawn(&pid, timeExe.c_str(), &files, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // GNU time puts a line about a non-zero status before the figure.
    const std::string report = test::readFile(peakPath);
    const std::size_t lastLine = report.find_last_of('\n', report.size() - 2);
    run.peakKilobytes = std::stol(report.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
  }
  posix_spawn_file_actions_destroy(&files);
  run.listing = test::readFile(listingPath);
  for (const std::string& path : {deckPath, listingPath, peakPath}) std::filesystem::remove(path);
  return run;
}

// One bad value per refused GO, each put right for the GO after it.
struct BadValue {
  const char* set;
  const char* restore;
  const char* message;  // after "*** RUN NOT MADE: "
};
const BadValue kBadValues[] = {
    {"FREQ 0", "FREQ 1", "FREQ =  0.00000E+00  IS NOT ABOVE 0"},
    {"EPSLON 0.5", "EPSLON 70", "EPSLON =  5.00000E-01  IS BELOW 1"},
    {"SIGMA -1", "SIGMA 5", "SIGMA = -1.00000E+00  IS NEGATIVE"},
    {"DSTEP 0", "DSTEP 10", "DSTEP =  0.00000E+00  DOES NOT ADVANCE THE DISTANCE"},
    {"DMAX 5", "DMAX 200", "DMAX =  5.00000E+00  IS BELOW THE FIRST DISTANCE OF THE TABLE"},
    {"ANS -1", "ANS 315", "ANS = -1.00000E+00  IS NEGATIVE"},
    {"HSCALE 0", "HSCALE 7.35", "HSCALE =  0.00000E+00  IS NOT ABOVE 0"},
    {"LOGLIN 2", "LOGLIN 0", "LOGLIN =            2  IS NEITHER 0 NOR 1"},
    {"HRR -1", "HRR 100", "HRR(1) = -1.00000E+00  IS NEGATIVE"},
};

// pairs x (a refused GO, then a good one), the good runs near zone only
// (IG 1), which keeps them quick; and the refusals the listing must show.
std::string alternatingDeck(int pairs, std::vector<std::string>& refusals) {
  std::string deck = "IG 1\n";
  const int kinds = static_cast<int>(std::size(kBadValues));
  for (int k = 0; k < pairs; ++k) {
    const BadValue& bad = kBadValues[k % kinds];
    deck += std::string(bad.set) + " GO " + bad.restore + " GO\n";
    refusals.push_back(bad.message);
  }
  return deck;
}

TEST(WholeProgram, TenThousandRunsAlternatingGoodAndBadValues) {
  // 5000 refused and 5000 good runs: every refusal once, in order, each good
  // run with its one table; no input error. The program keeps nothing from
  // one run to the next, so its peak memory is that of a deck of 100 runs,
  // give or take the growth of a buffer (measured: 4.1 MB for both, 20 kB
  // apart; 1 MB leaves room for another C++ library). Under the address
  // sanitizer freed memory is held back in quarantine, so there the peak
  // grows with the number of allocations and is not compared.
  std::vector<std::string> refusals;
  const MeasuredRun many = runMeasured(alternatingDeck(5000, refusals));
  EXPECT_EQ(many.status, 1) << "runs were refused";
  EXPECT_TRUE(many.listing.ends_with(kClosing));
  EXPECT_EQ(many.listing.find("ERRORS FOUND"), std::string::npos);
  std::vector<std::string> printed;
  std::size_t banners = 0, tables = 0;
  for (const std::string& line : test::listingLines(many.listing)) {
    if (line.starts_with("*** RUN NOT MADE: ")) printed.push_back(line.substr(18));
    if (line.starts_with("******TERFLD  (RELEASE 2")) ++banners;
    if (line.starts_with(blanks(20) + "TRANSMITTER HEIGHT =")) ++tables;
  }
  EXPECT_EQ(printed, refusals);
  EXPECT_EQ(banners, 5000u);
  EXPECT_EQ(tables, 5000u);
#if !defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> fewRefusals;
  const MeasuredRun few = runMeasured(alternatingDeck(50, fewRefusals));
  EXPECT_LT(many.peakKilobytes - few.peakKilobytes, 1024) << few.peakKilobytes;
#endif
}

TEST(WholeProgram, AnOverlongRecordCostsNoMemory) {
  // Regression: a record was read whole before its first 80 columns were
  // taken, so a line of 64 MB took 64 MB and more (a line without end, as
  // from /dev/zero, took all the memory there was). Columns 81 onward are
  // never seen: the deck reads as EPSLON 15 alone (exit status 1 for the
  // record cut at column 80), and the program's peak memory stays that of a
  // small deck (4 MB measured; 16 MB under the address sanitizer, whose
  // shadow memory and quarantine come on top).
  const std::string record = "EPSLON 15" + blanks(71) + std::string(64 << 20, 'X');
  const MeasuredRun run = runMeasured(record + "\nHRR\nGO\n");
  EXPECT_EQ(run.status, 1);
  PlainFields f;
  f.permittivity = "    15.000";
  EXPECT_EQ(run.listing, plainListing(f) + kClosing);
  EXPECT_LT(run.peakKilobytes, 32 * 1024);
}

TEST(WholeProgram, FuzzCorpusDecksEndCleanly) {
  // The seed decks of the fuzzer and every input it ever found at fault:
  // each ends with the closing line, with status 0, or 1 when its listing
  // shows why or it has a record cut at column 80.
  const std::filesystem::path corpus = std::filesystem::path(TERFLD_SOURCE_DIR) / "tests/fuzz/corpus";
  int decks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string deck = test::readFile(entry.path());
    const test::ProgramRun run = runInTime(deck);
    // A record is cut when anything but blanks, tabs and carriage returns
    // stands beyond its 80 columns (after a byte-order mark, on the first).
    bool cut = false;
    for (std::size_t at = deck.starts_with("\xEF\xBB\xBF") ? 3 : 0; at < deck.size();) {
      const std::size_t end = std::min(deck.find('\n', at), deck.size());
      const std::string record = deck.substr(at, end - at);
      cut = cut || (record.size() > 80 && record.find_first_not_of(" \t\r", 80) != std::string::npos);
      at = end + 1;
    }
    EXPECT_EQ(run.status, cut ? 1 : statusShownBy(run.listing));
    ++decks;
  }
  EXPECT_GT(decks, 0) << "the corpus is there";
}

}  // namespace
}  // namespace terfld
