#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/areas.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "support/listing_capture.h"
#include "support/listing_reading.h"
#include "nearzone/nearzone.h"
#include "nearzone/reference.h"
#include "support/run_setup.h"
#include "support/source_field.h"

namespace terfld {
namespace {

using terfld::test::ListingCapture;

// The modified heights of the default terminals, 100 m and 50 m:
// h (1 + X (X/3 - 0.5)) with X = h 1.57E-7.
double modifiedHeight(double h) {
  const double X = h * SGL(1.57E-7F);
  return h * (1.0 + X * (X / 3.0 - 0.5));
}

// One call of FLATX3 for a deck, with the pair's loss constant CLOSS.
struct Call {
  test::RunParameters deck = test::defaultDeck();
  double DMIN = 10.0, DLIM = 60.0, DSTEP = 10.0;
  int4 LOGLIN = 0;
  double hlo = 0.0, hhi = 0.0;
  double CLOSS = 200.0;
};

std::vector<std::string> run(const Call& c) {
  const cplx PSI0 = test::setUpRun(c.deck);
  TERMCOM.CLOSS = c.CLOSS;
  ListingCapture capture;
  const std::vector<TableEntry> entries = FLATX3(ATMCOM.DEL, PSI0, c.DMIN, c.DLIM, c.DSTEP,
                                                 c.LOGLIN, cplx(c.hlo, 0.0), cplx(c.hhi, 0.0), false);
  if (RUNCOM.IDEBUG == 0) static_cast<void>(printTableEntries(ResultMethod::flatEarth, entries));
  return capture.lines();
}

struct Row {
  double D, EDB, BL;
};

// The rows of the run's result table, (" ", 22X, F7.2, 7X, F7.2, 14X,
// F7.2): distance in columns 23-29, field in 37-43, loss in 58-64 of the
// printed line (the carriage control is not printed).
// The lines that say distances have no row: "*** NO ROW" from column 23.
bool leftOutLine(const std::string& l) { return l.compare(0, 32, std::string(22, ' ') + "*** NO ROW") == 0; }

std::vector<std::string> leftOutLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (leftOutLine(l)) out.push_back(l.substr(22));
  return out;
}

std::vector<Row> resultRows(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  for (const std::string& l : lines) {
    if (l.empty() || leftOutLine(l)) continue;
    EXPECT_EQ(l.size(), 64u) << "[" << l << "]";
    EXPECT_EQ(l.substr(0, 22), std::string(22, ' ')) << l;
    EXPECT_EQ(l.substr(29, 7), std::string(7, ' ')) << l;
    EXPECT_EQ(l.substr(43, 14), std::string(14, ' ')) << l;
    rows.push_back({std::stod(l.substr(22, 7)), std::stod(l.substr(36, 7)), std::stod(l.substr(57, 7))});
  }
  return rows;
}

// The rows of the near-zone table printed at debug levels 1 and 2:
// (1X, E14.7, E24.7) followed by the tag, with the distance and the field.
std::vector<Row> nearZoneRows(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  for (const std::string& l : lines) {
    if (l.size() != 14 + 24 + 11 || l.compare(38, 11, "FLATX3-1992") != 0) continue;
    EXPECT_EQ(l.substr(0, 2), "  ") << l;
    EXPECT_EQ(l.substr(14, 11), std::string(11, ' ')) << l;
    const std::vector<double> v = terfld::test::exponentFields(l);
    EXPECT_EQ(v.size(), 2u) << l;
    if (v.size() == 2) rows.push_back({v[0], v[1], 0.0});
  }
  return rows;
}

// ---------------------------------------------------------------- physics

// The flat-earth ground wave of Norton: both terminals on the ground, F =
// 1 + TAUP i sqrt(pi) w(TAUP) with TAUP = -PSI0 P, P = sqrt(AK DS)(1 - i)/2
// and DS the distance in metres over 1 + DEL/2; the field 10 log10(|F|^2
// E0^2 / d^2) dB above 1 uV/m, E0^2 = 9.0E10 of the 1 kW monopole.
cplx nortonF(const cplx& PSI0, double d) {
  const double DS = d * 1000.0 / (1.0 + ATMCOM.DEL / 2.0);
  const cplx P = std::sqrt(RUNCOM.AK * DS) * cplx(0.5, -0.5);
  const cplx TAUP = -PSI0 * P;
  return 1.0 + TAUP * nearzone_reference::f(TAUP);
}

double nortonField(const cplx& PSI0, double d) {
  return 10.0 * std::log10(std::norm(nortonF(PSI0, d)) * test::kMonopoleFieldSquared / (d * d));
}

struct NortonCase {
  test::RunParameters deck;
  double DMIN, DSTEP, DLIM;
  const char* source;
};

// Short ranges, where U = 0.0004 P is below 0.002 and the first curvature
// term of the series, U^3 A(1) with A(1) = 3125000 (1250 / (i AK)) q'(0),
// stays below about 1e-3 (at 0.1 MHz it reaches 9e-4 at 10 km, and the field
// there is 0.01 dB below the flat earth's, hence the shorter range).
const NortonCase kNorton[] = {
    {test::defaultDeck(), 0.6, 0.4, 3.0, "sea at 1 MHz, vertical: numerical distance small"},
    {{1.0, 15.0, 0.01, 1, 315.0, 7.35, 1}, 0.6, 0.4, 3.0, "land at 1 MHz, vertical: F well below 1"},
    {{0.1, 15.0, 0.01, 1, 315.0, 7.35, 1}, 5.0, 0.5, 8.0, "land at 0.1 MHz, vertical"},
    {{1.0, 4.0, 0.001, 1, 0.0, 7.35, 1}, 0.6, 0.4, 3.0, "dry ground, no atmosphere (DEL = 0)"},
};

TEST(FLATX3, BothTerminalsOnTheGroundGiveNortonsFlatEarthField) {
  for (const NortonCase& c : kNorton) {
    SCOPED_TRACE(c.source);
    Call call;
    call.deck = c.deck;
    call.deck.IDEBUG = 1;
    call.DMIN = c.DMIN;
    call.DSTEP = c.DSTEP;
    call.DLIM = c.DLIM;
    const std::vector<Row> rows = nearZoneRows(run(call));
    ASSERT_GE(rows.size(), 5u);
    const cplx PSI0 = test::setUpRun(c.deck);
    for (const Row& r : rows) {
      // 0.01 dB: the curvature and refraction terms at these ranges (above),
      // and W's 1e-5 on its sums, stay below it.
      EXPECT_NEAR(r.EDB, nortonField(PSI0, r.D), 0.01) << "d = " << r.D;
    }
  }
}

// Regression: sqrt(pi) and 1/sqrt(pi) held to seven digits left an error of
// 1.26e-7 in F = 1 + TAUP i sqrt(pi) w(TAUP), whose two parts nearly cancel
// for a large numerical distance. Over sea in horizontal polarisation that
// error is larger than F itself from about 4 km out: the rows sat 2 to 15
// dB above Norton's field, on a floor. With both terminals on the ground,
// both polarisations, sea and land, 0.1 to 10 MHz, from two wavelengths
// (at least 1 km) to 10 km in steps of 0.25 km, the rows agree with the
// flat-earth field from libcerf's w wherever the earth's curvature is
// negligible (below). Where the numerical distance is huge (sea,
// horizontal) that field falls by 12 dB per doubling of distance, as
// |F| ~ 1/(2 |TAUP|^2) does.
//
// The flat earth lacks the curvature and refraction terms of the series,
// led by U^3 A(1), A(1) = 3125000 (1250/(i AK)) q'(0): about 3e-3 of F at
// 10 km and 1 MHz, growing as AK^(1/2) DS^(3/2) (0.16 dB at 10 km and 10
// MHz over land, a true effect of the round earth). It moves |F| by 1.2 to
// 1.6 times its own size vertically and by about 2.5 times horizontally,
// where F is itself the small remainder, of order 1/p, of the flat-earth
// terms. The rows compared are those where |U^3 A(1)| is at most 1e-3
// vertically (below 0.014 dB, within 0.02 dB with the printed E14.7 and
// w's own accuracy) or 4e-3 horizontally (below 0.09 dB, within 0.1 dB).
// q'(0) comes from the profile written out in the reference.
double firstCurvatureTerm(double d_km) {
  const double DS = d_km * 1000.0 / (1.0 + ATMCOM.DEL / 2.0);
  const double U = 0.0004 * std::sqrt(RUNCOM.AK * DS / 2.0);
  const cplx q1 = nearzone_reference::profileDerivativeAtGround(1, ATMCOM.DEL, ATMCOM.SC);
  return U * U * U * 3125000.0 * (1250.0 / RUNCOM.AK) * std::abs(q1);
}

TEST(FLATX3, GroundWaveOfBothPolarisationsFollowsNortonsField) {
  struct Case {
    double FREQ, EPSLON, SIGMA;
    int4 IPOLRN;
    const char* source;
  };
  const Case cases[] = {
      {0.1, 70.0, 5.0, 2, "sea, 0.1 MHz, horizontal"},
      {1.0, 70.0, 5.0, 2, "sea, 1 MHz, horizontal"},
      {3.0, 70.0, 5.0, 2, "sea, 3 MHz, horizontal"},
      {10.0, 70.0, 5.0, 2, "sea, 10 MHz, horizontal"},
      {0.1, 15.0, 0.01, 2, "land, 0.1 MHz, horizontal"},
      {1.0, 15.0, 0.01, 2, "land, 1 MHz, horizontal"},
      {3.0, 15.0, 0.01, 2, "land, 3 MHz, horizontal"},
      {10.0, 15.0, 0.01, 2, "land, 10 MHz, horizontal"},
      {0.1, 70.0, 5.0, 1, "sea, 0.1 MHz, vertical"},
      {1.0, 70.0, 5.0, 1, "sea, 1 MHz, vertical"},
      {3.0, 70.0, 5.0, 1, "sea, 3 MHz, vertical"},
      {10.0, 70.0, 5.0, 1, "sea, 10 MHz, vertical"},
      {0.1, 15.0, 0.01, 1, "land, 0.1 MHz, vertical"},
      {1.0, 15.0, 0.01, 1, "land, 1 MHz, vertical"},
      {3.0, 15.0, 0.01, 1, "land, 3 MHz, vertical"},
      {10.0, 15.0, 0.01, 1, "land, 10 MHz, vertical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const bool horizontal = c.IPOLRN == 2;
    const double curvatureBound = horizontal ? 4e-3 : 1e-3;
    const double within = horizontal ? 0.1 : 0.02;  // dB, see above
    Call call;
    call.deck = {c.FREQ, c.EPSLON, c.SIGMA, c.IPOLRN, 315.0, 7.35, 1};
    call.DMIN = std::max(1.0, 2.0 * 0.3 / c.FREQ);
    call.DSTEP = 0.25;
    call.DLIM = 10.0;
    const std::vector<Row> rows = nearZoneRows(run(call));
    const cplx PSI0 = test::setUpRun(call.deck);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().D, 10.0) << "the series holds to 10 km";
    int compared = 0;
    double worstSeen = 0.0, lastD = 0.0;
    for (const Row& r : rows) {
      if (firstCurvatureTerm(r.D) > curvatureBound) continue;
      EXPECT_NEAR(r.EDB, nortonField(PSI0, r.D), within) << "d = " << r.D;
      ++compared;
      worstSeen = std::max(worstSeen, std::abs(r.EDB - nortonField(PSI0, r.D)));
      lastD = r.D;
    }
    EXPECT_GE(compared, 5) << "too few rows where the earth is flat enough";
    std::printf("%s: %d rows to %.2f km, worst %.4f dB\n", c.source, compared, lastD, worstSeen);
  }
}

// A row whose field is below 1e-10 of the largest term summed into it is
// rounding noise and is left out. Terminals on the ground in horizontal
// polarisation over a ground of 5000 S/m at 1 MHz: F = 1 + h f(TAUP) with
// both parts of modulus 1 and |F| ~ 1/(2 |p|), 5.3e-10 / d for d in km.
// The rows at 1 and 3 km (|F| 1.8 times the floor and more) are printed
// and agree with Norton's field; those at 9, 27 and 30 km (|F| below 0.6
// of the floor) are left out. Each |F| is at least a factor 1.6 from the
// floor, far beyond the curvature terms (a few per cent of F here).
TEST(FLATX3, ARowBelowTheRoundingFloorOfItsTermsIsLeftOut) {
  Call call;
  call.deck = {1.0, 70.0, 5000.0, 2, 315.0, 7.35, 0};
  call.DMIN = 1.0;
  call.DSTEP = 3.0;
  call.LOGLIN = 1;
  call.DLIM = 30.0;
  const std::vector<Row> rows = resultRows(run(call));
  const cplx PSI0 = test::setUpRun(call.deck);
  std::vector<double> want;
  for (const double d : {1.0, 3.0, 9.0, 27.0, 30.0}) {
    const double ratio = std::abs(nortonF(PSI0, d)) / 1e-10;
    ASSERT_TRUE(ratio > 1.6 || ratio < 1.0 / 1.6) << "d = " << d << ": too near the floor";
    if (ratio > 1.0) want.push_back(d);
  }
  ASSERT_EQ(want, (std::vector<double>{1.0, 3.0}));
  const std::vector<std::string> lines = run(call);
  EXPECT_EQ(leftOutLines(lines),
            std::vector<std::string>{"*** NO ROWS FROM     9.00 TO    30.00 KM (3 DISTANCES): "
                                     "FLAT-EARTH FIELD BELOW ITS ROUNDING"});
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].D, want[k]);
    EXPECT_NEAR(rows[k].EDB, nortonField(PSI0, rows[k].D), 0.1);  // as in the table above
  }
}

// The flat earth with elevated terminals (Norton): half the direct wave,
// half the wave reflected as by a perfect conductor, and the correction of
// the finite ground, exp(TAUR^2) (TAUP - TAUR) i sqrt(pi) w(TAUP), with
// exp(TAUD^2) and exp(TAUR^2) the phases -i AK (h2 -+ h1)^2 / (2 DS) of the
// two rays and TAUP - TAUR = -PSI0 P the ground's share of the elevated
// numerical distance.
double elevatedFlatEarthField(const cplx& PSI0, double hlo, double hhi, double d) {
  const double DS = d * 1000.0 / (1.0 + ATMCOM.DEL / 2.0);
  const cplx P = std::sqrt(RUNCOM.AK * DS) * cplx(0.5, -0.5);
  const cplx TAUD = -(hhi - hlo) * P / DS;
  const cplx TAUR = -(hhi + hlo) * P / DS;
  const cplx TAUP = TAUR - PSI0 * P;
  const cplx F = 0.5 * std::exp(TAUD * TAUD) + 0.5 * std::exp(TAUR * TAUR) +
                 std::exp(TAUR * TAUR) * (TAUP - TAUR) * nearzone_reference::f(TAUP);
  return 10.0 * std::log10(std::norm(F) * test::kMonopoleFieldSquared / (d * d));
}

// At 0.6 to 2.2 km and 1 MHz the curvature and refraction terms (powers
// of |U| < 0.002 times coefficients of at most a few hundred) change F by
// less than 1e-3 of the direct wave: 0.01 dB covers them even where the
// horizontal field is forty times weaker than that.
TEST(FLATX3, ElevatedTerminalsGiveTheFlatEarthFieldAtShortRange) {
  struct Case {
    test::RunParameters deck;
    double hlo, hhi;
    const char* source;
  };
  const Case cases[] = {
      {{1.0, 70.0, 5.0, 1, 315.0, 7.35, 1}, 50.0, 100.0, "sea, the default heights"},
      {{1.0, 15.0, 0.01, 1, 315.0, 7.35, 1}, 10.0, 200.0, "land, a low and a high terminal"},
      {{1.0, 70.0, 5.0, 1, 315.0, 7.35, 1}, 0.0, 100.0, "lower terminal on the ground"},
      {{1.0, 15.0, 0.01, 2, 315.0, 7.35, 1}, 30.0, 60.0, "land, horizontal polarisation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Call call;
    call.deck = c.deck;
    call.hlo = c.hlo;
    call.hhi = c.hhi;
    call.DMIN = 0.6;
    call.DSTEP = 0.4;
    call.DLIM = 2.2;
    const std::vector<Row> rows = nearZoneRows(run(call));
    ASSERT_GE(rows.size(), 5u);
    const cplx PSI0 = test::setUpRun(c.deck);
    for (const Row& r : rows) {
      EXPECT_NEAR(r.EDB, elevatedFlatEarthField(PSI0, c.hlo, c.hhi, r.D), 0.01) << "d = " << r.D;
    }
  }
}

// At 1 km over sea at 1 MHz the ground wave is the reference field itself:
// |F| = 1 within 0.1 dB, 10 log10(9.0E10) = 109.54 dB (300 mV/m).
TEST(FLATX3, OneKilometreOverSeaIsTheReferenceField) {
  for (const double h : {0.0, 1.0}) {
    Call call;
    call.DMIN = call.DLIM = 1.0;
    call.hlo = h * modifiedHeight(50.0);
    call.hhi = h * modifiedHeight(100.0);
    const std::vector<Row> rows = resultRows(run(call));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].D, 1.0);
    EXPECT_NEAR(rows[0].EDB, 109.54, 0.1) << "heights " << call.hlo << ", " << call.hhi;
  }
}

// ---------------------------------------------------------------- the table

// The default terminals at 1 MHz: rows from DMIN in steps of DSTEP, the
// last at DLIM; field and loss add up to the loss constant, and the field
// falls with the inverse distance (6.02 dB per doubling) where F stays
// near 1.
TEST(FLATX3, RowsOfTheResultTableFromDminToDlim) {
  Call call;
  call.hlo = modifiedHeight(50.0);
  call.hhi = modifiedHeight(100.0);
  call.DMIN = 10.0;
  call.DSTEP = 10.0;
  call.DLIM = 55.0;
  call.CLOSS = 187.25;
  const std::vector<std::string> lines = run(call);
  const std::vector<Row> rows = resultRows(lines);
  const double want[] = {10.0, 20.0, 30.0, 40.0, 50.0, 55.0};
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].D, want[k]);
    EXPECT_NEAR(rows[k].EDB + rows[k].BL, 187.25, 0.0100001);  // two roundings of 0.005
  }
  EXPECT_EQ(lines[0].substr(22, 7), "  10.00");
  EXPECT_EQ(lines[5].substr(22, 7), "  55.00");
  EXPECT_NEAR(rows[0].EDB - rows[1].EDB, 6.02, 0.2);
}

// A pair of the same heights as a pair before it (its partner, the
// terminals the other way round) takes that pair's fields at the distances
// of the same bits, with their values in dB: every row, to the last bit of
// the field handed to the result sink, must be what the pair gives with
// nothing kept, on a linear and a geometric walk and over the truncated
// last row.
TEST(FLATX3, APairAfterItsPartnerHasTheBitsItHasAlone) {
  for (const int4 loglin : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "LOGLIN " << loglin);
    Call call;
    call.hlo = modifiedHeight(10.0);
    call.hhi = modifiedHeight(40.0);
    call.LOGLIN = loglin;
    call.DMIN = 1.0;
    call.DSTEP = loglin == 0 ? 5.0 : 1.079801030;
    call.DLIM = 300.0;
    std::vector<double> fields;
    setResultSink([&](const ResultRow& row) { fields.push_back(row.E); });
    forgetKeptFields();
    run(call);  // its fields are kept
    fields.clear();
    run(call);  // taking them
    const std::vector<double> afterPartner = fields;
    fields.clear();
    forgetKeptFields();
    run(call);  // alone
    setResultSink({});
    ASSERT_GT(fields.size(), 10u);
    ASSERT_EQ(afterPartner.size(), fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(afterPartner[k]), std::bit_cast<std::uint64_t>(fields[k]))
          << "row " << k + 1;
  }
}

// The distances of the rows in the edge cases of the distance loop.
struct TableCase {
  Call call;
  std::vector<double> distances;  // expected, as printed with F7.2
  const char* source;
};

Call groundCall(double DMIN, double DSTEP, double DLIM, int4 LOGLIN) {
  Call c;
  c.DMIN = DMIN;
  c.DSTEP = DSTEP;
  c.DLIM = DLIM;
  c.LOGLIN = LOGLIN;
  return c;
}

std::vector<double> arithmetic(double first, double step, int n) {
  std::vector<double> d;
  for (int k = 0; k < n; ++k) d.push_back(first + step * k);
  return d;
}

TEST(FLATX3, TableEndsAtDlimOrAtRowHundred) {
  const TableCase cases[] = {
      {groundCall(10.0, 10.0, 10.0, 0), {10.0}, "DLIM = DMIN: a table of one distance, one row"},
      {groundCall(1.0, 2.0, 50.0, 1), {1, 2, 4, 8, 16, 32, 50}, "LOGLIN 1, DSTEP 2: doubling, last at DLIM"},
      {groundCall(1.0, 2.0, 50.0, 2), {1, 2, 4, 8, 16, 32, 50}, "LOGLIN 2 is taken as 1"},
      {groundCall(1.0, 1.0, 150.0, 0), arithmetic(1.0, 1.0, 150),
       "150 distances, each with its row: no limit of 100 rows"},
      {groundCall(5.0, 5.0, 10.0, 0), {5.0, 10.0}, "DMIN + DSTEP = DLIM exactly"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.source);
    const std::vector<Row> rows = resultRows(run(c.call));
    ASSERT_EQ(rows.size(), c.distances.size());
    for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].D, c.distances[k]) << k;
  }
}

TEST(FLATX3, NegativeDebugLevelPrintsNothing) {
  Call call = groundCall(1.0, 1.0, 5.0, 0);
  call.deck.IDEBUG = -1;
  EXPECT_TRUE(run(call).empty());
}

// ---------------------------------------------------------------- truncation

// The last terms of the three series, F and TERM of the record at level 2:
// ("0F=(", E12.5, ",", E12.5, ") TERM=(", ..., ") D=", E14.7, ...).
struct FieldRecord {
  cplx F, TERM;
  double D;
};

std::vector<FieldRecord> fieldRecords(const std::vector<std::string>& lines) {
  std::vector<FieldRecord> out;
  for (const std::string& l : lines) {
    if (l.rfind("F=(", 0) != 0) continue;
    const std::vector<double> v = terfld::test::exponentFields(l);  // F, TERM, U, D, EDB
    EXPECT_EQ(v.size(), 8u) << l;
    if (v.size() == 8) out.push_back({{v[0], v[1]}, {v[2], v[3]}, v[6]});
  }
  return out;
}

// High terminals at 1 MHz (1000 m and 1500 m, below the 1579 m limit of the
// flat-earth branch): the direct and reflected series lose their accuracy
// within the range. A distance whose last terms reach 5 % of F gets no row,
// and one line names the run of such distances; the rows are those of the
// distances that pass, whatever the table around them.
Call highTerminals(double DMIN) {
  Call c;
  c.hlo = 1000.0;
  c.hhi = 1500.0;
  c.DMIN = DMIN;
  c.DSTEP = 10.0;
  c.DLIM = 1000.0;
  return c;
}

TEST(FLATX3, DistancesWhoseLastTermsReachFivePercentHaveNoRow) {
  Call call = highTerminals(10.0);
  call.deck.IDEBUG = 2;
  const std::vector<FieldRecord> records = fieldRecords(run(call));
  ASSERT_EQ(records.size(), 100u);
  std::vector<double> passing;
  double firstFailing = 0.0;
  for (const FieldRecord& r : records) {
    EXPECT_NEAR(r.D, 10.0 * static_cast<double>(&r - &records[0] + 1), 1e-6);
    if (std::norm(r.TERM / r.F) < 0.0025) {
      passing.push_back(r.D);
    } else if (firstFailing == 0.0) {
      firstFailing = r.D;
    }
  }
  ASSERT_FALSE(passing.empty());
  ASSERT_GT(firstFailing, 0.0);
  ASSERT_LT(passing.back(), firstFailing) << "the series fails from one distance on";

  call.deck.IDEBUG = 0;
  const std::vector<std::string> lines = run(call);
  const std::vector<Row> rows = resultRows(lines);
  ASSERT_EQ(rows.size(), passing.size());
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_NEAR(rows[k].D, passing[k], 0.005);
  const std::size_t failing = 100 - passing.size();
  char want[120];
  std::snprintf(want, sizeof want, "*** NO ROWS FROM %8.2f TO  1000.00 KM (%zu DISTANCES): "
                "FLAT-EARTH SERIES DOES NOT CONVERGE", firstFailing, failing);
  EXPECT_EQ(leftOutLines(lines), std::vector<std::string>{want});

  // A table of one of those distances has no row either, and one starting
  // among them has the same rows from there on.
  call.DMIN = call.DLIM = firstFailing;
  EXPECT_TRUE(resultRows(run(call)).empty());
  call = highTerminals(passing.back());
  const std::vector<Row> from = resultRows(run(call));
  ASSERT_EQ(from.size(), 1u);
  EXPECT_EQ(from[0].D, rows.back().D);
  EXPECT_EQ(from[0].EDB, rows.back().EDB);
}

// ---------------------------------------------------------------- the series

// The complex pairs "(re,im)" of a printed line.
std::vector<cplx> pairsOf(const std::string& line) {
  const std::vector<double> v = terfld::test::exponentFields(line);
  std::vector<cplx> out;
  for (std::size_t k = 0; k + 1 < v.size(); k += 2) out.emplace_back(v[k], v[k + 1]);
  return out;
}

// The records of one distance, from its "TAUD=(" line on: the six
// surface-wave records (FS, TERMS), the seven direct and reflected records
// (FD, TERMD, FR, TERMR) and the field record.
struct DistanceRecords {
  std::vector<std::vector<cplx>> surface, directReflected;
  FieldRecord field;
};

std::vector<DistanceRecords> distanceRecords(const std::vector<std::string>& lines) {
  std::vector<DistanceRecords> out;
  std::vector<FieldRecord> fields = fieldRecords(lines);
  std::size_t f = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.rfind("TAUD=(", 0) == 0) out.emplace_back();
    if (out.empty()) continue;
    if (l.size() > 12 && l.compare(l.size() - 12, 12, " FLATX3-1936") == 0)
      out.back().surface.push_back(pairsOf(l));
    if (k + 1 < lines.size() && lines[k + 1] == "FLATX3-1954")
      out.back().directReflected.push_back(pairsOf(l));
    if (l.rfind("F=(", 0) == 0 && f < fields.size()) out.back().field = fields[f++];
  }
  return out;
}

// Both terminals on the ground: E = 1, YR(1, .) = (1, 0, ...), YR(2, n) =
// A(n), YR(3, 1) = A(1)^2, and the surface-wave terms are, for M = 1..6,
// U^M sum over N of (-1)^(N+1) YR(N, M - 3N + 4) JRP(N + 1, M - N + 1),
// with JRP for X = TAUP = -PSI0 P and Y = TAUR = 0. Here every factor comes
// from the references (A from the Cauchy derivatives of q, JRP from the
// Taylor tails of libcerf's w), and the printed terms must match them.
TEST(FLATX3, SurfaceWaveTermsWithBothTerminalsOnTheGround) {
  struct Case {
    test::RunParameters deck;
    double d;
    const char* source;
  };
  const Case cases[] = {
      {{1.0, 70.0, 5.0, 1, 315.0, 7.35, 2}, 20.0, "sea at 1 MHz, 20 km"},
      {{0.1, 15.0, 0.01, 1, 315.0, 7.35, 2}, 30.0, "land at 0.1 MHz, 30 km"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Call call;
    call.deck = c.deck;
    call.DMIN = call.DLIM = c.d;
    const std::vector<DistanceRecords> blocks = distanceRecords(run(call));
    ASSERT_EQ(blocks.size(), 1u);
    const DistanceRecords& b = blocks[0];
    ASSERT_EQ(b.surface.size(), 6u);
    EXPECT_TRUE(b.directReflected.empty());

    const cplx PSI0 = test::setUpRun(c.deck);
    const double DS = c.d * 1000.0 / (1.0 + ATMCOM.DEL / 2.0);
    const cplx P = std::sqrt(RUNCOM.AK * DS) * cplx(0.5, -0.5);
    const cplx U = 0.0004 * P;
    const cplx TAUP = -PSI0 * P;
    const F2<cplx, 4, 7> JRP = nearzone_reference::referenceJRP(TAUP, cplx(0.0, 0.0));
    const std::array<cplx, 5> A = nearzone_reference::groundTerms(RUNCOM.AK, ATMCOM.DEL, ATMCOM.SC);
    F2<cplx, 3, 7> YR;
    YR(1, 1) = 1.0;
    for (int n = 1; n <= 4; ++n) YR(2, n) = A[n];
    YR(3, 1) = A[1] * A[1];
    cplx FS = JRP(2, 7);
    for (int M = 1; M <= 6; ++M) {
      cplx sum(0.0, 0.0);
      for (int N = 1; N <= M / 3 + 1; ++N) {
        sum += (N % 2 == 1 ? 1.0 : -1.0) * YR(N, M - 3 * N + 4) * JRP(N + 1, M - N + 1);
      }
      const cplx TERMS = std::pow(U, M) * sum;
      FS += TERMS;
      // Seven printed digits, and JRP and A from the program within a few
      // 1e-7 of the references.
      EXPECT_LE(std::abs(b.surface[M - 1][1] - TERMS), 1e-5 * std::abs(TERMS) + 1e-12)
          << "M = " << M << " TERMS = " << b.surface[M - 1][1] << " want " << TERMS;
    }
    EXPECT_LE(std::abs(b.surface[5][0] - FS), 1e-6 * std::abs(FS)) << "FS";
  }
}

// F is the sum of the three series and TERM the sum of their last terms,
// at every distance (high terminals, where all three are large).
TEST(FLATX3, FieldAndLastTermAreTheSumsOfTheThreeSeries) {
  Call call = highTerminals(10.0);
  call.deck.IDEBUG = 2;
  call.DLIM = 60.0;
  const std::vector<DistanceRecords> blocks = distanceRecords(run(call));
  ASSERT_EQ(blocks.size(), 6u);
  for (const DistanceRecords& b : blocks) {
    ASSERT_EQ(b.surface.size(), 6u);
    ASSERT_EQ(b.directReflected.size(), 7u);
    const std::vector<cplx>& s = b.surface.back();          // FS, TERMS of M = 6
    const std::vector<cplx>& dr = b.directReflected.back();  // FD, TERMD, FR, TERMR of M = 7
    const cplx F = s[0] + dr[0] + dr[2];
    const cplx TERM = s[1] + dr[1] + dr[3];
    // F and TERM are printed with five digits, the parts with seven.
    EXPECT_LE(std::abs(b.field.F - F), 2e-5 * (std::abs(s[0]) + std::abs(dr[0]) + std::abs(dr[2])))
        << "D = " << b.field.D;
    EXPECT_LE(std::abs(b.field.TERM - TERM),
              2e-5 * (std::abs(s[1]) + std::abs(dr[1]) + std::abs(dr[3])))
        << "D = " << b.field.D;
  }
}

// ---------------------------------------------------------------- debug records

// A pair with both terminals above the ground at 1 MHz and one distance
// (DLIM = DMIN), and then the same at two: every kind of record of the near
// zone is printed, in the order of the computation.
TEST(FLATX3, DebugRecordsOfLevelTwo) {
  Call call;
  call.deck.IDEBUG = 2;
  call.hlo = 49.9998;
  call.hhi = 99.9992;
  call.DMIN = 1.0;
  call.DLIM = 2.0;
  call.DSTEP = 1.0;
  const cplx PSI0 = test::setUpRun(call.deck);
  TERMCOM.CLOSS = call.CLOSS;
  ListingCapture capture;
  static_cast<void>(FLATX3(ATMCOM.DEL, PSI0, call.DMIN, call.DLIM, call.DSTEP, call.LOGLIN,
                           cplx(call.hlo, 0.0), cplx(call.hhi, 0.0), false));
  const std::string text = capture.bytes();

  const char* tags[] = {"YCALC-1819", "YCALC-1831", "YCALC-1842", "YCALC-1852", "YCALC-1861",
                        "YCALC-1884", "FLATX3-1911", "W(Z)-1599,1627", "W(Z)-1608,1634",
                        "JCALC-1669,1692", "JCALC-1671", "JCALC-1781", "JCALC-1696",
                        "FLATX3-1921", "FLATX3-1936", "FLATX3-1947", "FLATX3-1954",
                        "FLATX3-1965", "FLATX3-1992"};
  for (const char* tag : tags) EXPECT_NE(text.find(tag), std::string::npos) << tag;
  std::size_t at = 0;
  for (const char* tag : {"YCALC-1819", "YCALC-1884", "FLATX3-1911", "JCALC-1781", "FLATX3-1921",
                          "FLATX3-1947", "FLATX3-1965", "FLATX3-1911", "FLATX3-1965",
                          "FLATX3-1992"}) {
    at = text.find(tag, at);
    ASSERT_NE(at, std::string::npos) << "out of order: " << tag;
    ++at;
  }
  // Per distance: six surface-wave terms and seven direct and reflected terms.
  EXPECT_EQ(capture.countEndingWith(" FLATX3-1936"), 2 * 6);
  EXPECT_EQ(capture.countStartingWith("FLATX3-1954"), 2 * 7);
  EXPECT_EQ(capture.countStartingWith("FLATX3-1965"), 2);

  // Records without values, and the table header, by hand from the layouts.
  const std::vector<std::string> lines = capture.lines();
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(std::string(14, ' ') + "FS" + std::string(34, ' ') + "TERMS"));
  EXPECT_TRUE(has(std::string(16, ' ') + "FD" + std::string(30, ' ') + "TERMD" +
                  std::string(29, ' ') + "FR" + std::string(30, ' ') + "TERMR FLATX3-1947"));
  EXPECT_TRUE(has("NEAR ZONE USING FLATX3   TERMINAL HEIGHTS=   .9999920E+02   .4999980E+02 M"));
  EXPECT_TRUE(has("     RANGE              FIELD STRENGTH"));
  EXPECT_TRUE(has("       KM               DB ABOVE 1 MICROVOLT/M"));
  const std::vector<Row> rows = nearZoneRows(lines);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].D, 1.0);
  EXPECT_EQ(rows[1].D, 2.0);
}

// With the lower terminal on the ground the direct and reflected series are
// skipped: no FD/FR records; level 1 prints only the near-zone table.
TEST(FLATX3, LowerTerminalOnTheGroundSkipsDirectAndReflectedWaves) {
  Call call;
  call.deck.IDEBUG = 2;
  call.hhi = 99.9992;
  call.DMIN = 1.0;
  call.DLIM = 2.0;
  call.DSTEP = 1.0;
  const cplx PSI0 = test::setUpRun(call.deck);
  {
    ListingCapture capture;
    static_cast<void>(FLATX3(ATMCOM.DEL, PSI0, call.DMIN, call.DLIM, call.DSTEP, call.LOGLIN,
                             cplx(0.0, 0.0), cplx(call.hhi, 0.0), false));
    EXPECT_EQ(capture.countEndingWith("FLATX3-1947"), 0);
    EXPECT_EQ(capture.countStartingWith("FLATX3-1954"), 0);
    EXPECT_EQ(capture.countEndingWith(" FLATX3-1936"), 2 * 6);
  }
  call.deck.IDEBUG = 1;
  const std::vector<std::string> lines = run(call);
  ASSERT_EQ(lines.size(), 2u + 3u + 2u);  // two empty lines, three header lines, two rows
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "NEAR ZONE USING FLATX3   TERMINAL HEIGHTS=   .9999920E+02   .0000000E+00 M");
  EXPECT_EQ(nearZoneRows(lines).size(), 2u);
}

}  // namespace
}  // namespace terfld
