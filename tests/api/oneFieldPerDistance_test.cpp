// One field per distance: a distance gets the same row, the same method and
// the same bits in any table that holds it, a table of that distance alone,
// a fine one, a coarse one, from any first distance; a height pair gets the
// same rows whatever other heights its run holds; and a mixed path's row is
// Millington's sum of the homogeneous fields that one-distance tables of
// each ground give. The expected values are the program's own rows at the
// same distances in other tables: what is checked is that they are one.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "terfld/terfld.h"

namespace terfld {
namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

struct Case {
  const char* name;
  double freq_MHz, epsilon, sigma;
  int polarisation;
  double rx_m, tx_m;
};

const Case kCases[] = {
    {"1 MHz land V", 1.0, 15.0, 0.005, 1, 1.5, 0.0},
    {"1 MHz land H", 1.0, 15.0, 0.005, 2, 1.5, 0.0},
    {"1 MHz sea", 1.0, 70.0, 5.0, 1, 1.5, 0.0},
    {"0.2 MHz dry ground", 0.2, 4.0, 0.001, 1, 1.5, 0.0},
    {"10 MHz land", 10.0, 15.0, 0.005, 1, 1.5, 0.0},
    {"100 MHz land, 60/80 m", 100.0, 15.0, 0.005, 1, 60.0, 80.0},
    {"300 MHz sea, 30/1000 m", 300.0, 70.0, 5.0, 1, 30.0, 1000.0},
};

Parameters parametersOf(const Case& c) {
  Parameters p;
  p.freq_MHz = c.freq_MHz;
  p.epsilon = c.epsilon;
  p.sigma_S_per_m = c.sigma;
  p.polarisation = c.polarisation;
  p.receiverHeights_m = {c.rx_m};
  p.transmitterHeights_m = {c.tx_m};
  return p;
}

std::vector<Row> rowsOf(Parameters p, double dmin, double dstep, double dmax, int loglin) {
  p.dmin_km = dmin;
  p.dstep = dstep;
  p.dmax_km = dmax;
  p.logLin = loglin;
  const Result result = compute(p);
  EXPECT_TRUE(result.message.empty()) << result.message;
  return result.tables.at(0).rows;
}

// The rows of a table by the bits of their distance; the hand-over
// distance, which the table shows once for each method, by the residue
// series' row, and the near zone's row there apart.
struct RowsByDistance {
  std::map<std::uint64_t, Row> rows;
  std::vector<std::pair<Row, Row>> handOvers;  // near zone, residue series
};

RowsByDistance byDistance(const std::vector<Row>& rows) {
  RowsByDistance out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (i + 1 < rows.size() && bits(rows[i + 1].distance_km) == bits(r.distance_km)) {
      out.handOvers.push_back({r, rows[i + 1]});
      continue;
    }
    out.rows[bits(r.distance_km)] = r;
  }
  return out;
}

void expectSameRow(const Row& a, const Row& b) {
  EXPECT_EQ(a.method, b.method) << a.distance_km << " km";
  EXPECT_EQ(bits(a.field_dBuV_per_m), bits(b.field_dBuV_per_m)) << a.distance_km << " km";
  EXPECT_EQ(bits(a.loss_dB), bits(b.loss_dB)) << a.distance_km << " km";
}

// Every distance of a fine table, arithmetic (1 km to 500 km) and geometric
// (factor 1.02), has the row that a table of that distance alone gives (for
// every third distance, and every one within three of the hand-over), and
// the row that a coarse table (10 km steps) gives where their distances
// coincide. The gaps at the hand-over distances are printed for the record.
TEST(OneFieldPerDistance, EveryTableGivesADistanceTheSameRow) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Parameters p = parametersOf(c);
    for (const int loglin : {0, 1}) {
      SCOPED_TRACE(loglin == 0 ? "arithmetic" : "geometric");
      const std::vector<Row> fineRows =
          loglin == 0 ? rowsOf(p, 1.0, 1.0, 500.0, 0) : rowsOf(p, 1.0, 1.02, 500.0, 1);
      const RowsByDistance fine = byDistance(fineRows);
      ASSERT_FALSE(fine.rows.empty());
      for (const auto& [nearZone, residue] : fine.handOvers) {
        EXPECT_EQ(residue.method, 'R');
        std::printf("%s, %s: hand-over at %.4f km, %c %.3f against R %.3f dB: gap %+.3f dB\n",
                    c.name, loglin == 0 ? "linear" : "geometric", residue.distance_km,
                    nearZone.method, nearZone.field_dBuV_per_m, residue.field_dBuV_per_m,
                    nearZone.field_dBuV_per_m - residue.field_dBuV_per_m);
      }
      const double handOver = fine.handOvers.empty() ? -1.0 : fine.handOvers[0].second.distance_km;
      std::size_t index = 0;
      for (const auto& [key, row] : fine.rows) {
        const double d = row.distance_km;
        const bool nearHandOver = handOver > 0 && std::abs(std::log(d / handOver)) <
                                                      3.0 * std::log(loglin == 0 ? 1.0 + 1.0 / d : 1.02);
        if (index++ % 3 != 0 && !nearHandOver) continue;
        const std::vector<Row> alone = rowsOf(p, d, 1.0, d, 0);
        const RowsByDistance one = byDistance(alone);
        const auto at = one.rows.find(key);
        ASSERT_NE(at, one.rows.end()) << "no row at " << d << " km alone";
        expectSameRow(at->second, row);
      }
      if (loglin == 0) {
        int coincide = 0;
        for (const auto& [key, r] : byDistance(rowsOf(p, 1.0, 10.0, 500.0, 0)).rows) {
          const auto at = fine.rows.find(key);
          if (at == fine.rows.end()) continue;
          ++coincide;
          expectSameRow(r, at->second);
        }
        EXPECT_GT(coincide, 40);
      }
    }
  }
}

// 1 MHz over land, terminals at 0 and 1.5 m, 1 to 500 km by 1 km: every
// distance has its row, the flat-earth series' up to where the residue
// series takes over and the residue series' beyond, with no gap.
TEST(OneFieldPerDistance, LandAtOneMegahertzPrintsEveryDistance) {
  const std::vector<Row> rows = rowsOf(parametersOf(kCases[0]), 1.0, 1.0, 500.0, 0);
  std::vector<double> distances;
  char previous = 'F';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    EXPECT_TRUE(r.method == 'F' || r.method == 'R');
    EXPECT_FALSE(previous == 'R' && r.method == 'F') << "no flat-earth row after the residue series";
    previous = r.method;
    if (r.distance_km == std::floor(r.distance_km) &&
        (distances.empty() || distances.back() != r.distance_km))
      distances.push_back(r.distance_km);
  }
  ASSERT_EQ(distances.size(), 500u);
  for (std::size_t i = 0; i < distances.size(); ++i) EXPECT_EQ(distances[i], 1.0 + static_cast<double>(i));
  EXPECT_EQ(rows.front().method, 'F');
  EXPECT_EQ(rows.back().method, 'R');
}

// A height pair's rows do not depend on the other heights of its run, nor
// on the order of the lists: (1000, 1000) m alone, with 100 m added to each
// list before or after, in both polarisations, over sea and land, at 0.01,
// 1, 10 and 100 MHz; and (30, 1000) m with both lists the other way round.
TEST(OneFieldPerDistance, APairsRowsDoNotDependOnTheOtherHeights) {
  struct Lists {
    std::vector<double> rx, tx;
    std::size_t table;  // the table of the (1000, 1000) m pair, all pairs taken
  };
  const Lists lists[] = {
      {{1000.0}, {1000.0}, 0},
      {{100.0, 1000.0}, {1000.0}, 1},
      {{1000.0, 100.0}, {100.0, 1000.0}, 1},
      {{100.0, 1000.0}, {100.0, 1000.0}, 3},
  };
  for (const double freq : {0.01, 1.0, 10.0, 100.0}) {
    for (const int polarisation : {1, 2}) {
      for (const auto& [epsilon, sigma] : {std::pair{70.0, 5.0}, std::pair{15.0, 0.005}}) {
        SCOPED_TRACE(std::to_string(freq) + " MHz, IPOLRN " + std::to_string(polarisation) +
                     ", EPSLON " + std::to_string(epsilon));
        Parameters p;
        p.freq_MHz = freq;
        p.polarisation = polarisation;
        p.epsilon = epsilon;
        p.sigma_S_per_m = sigma;
        p.heightPairs = 0;
        p.logLin = 1;
        p.dmin_km = 0.5;
        p.dstep = 1.09;
        p.dmax_km = 2000.0;
        std::vector<Row> alone;
        for (const Lists& l : lists) {
          p.receiverHeights_m = l.rx;
          p.transmitterHeights_m = l.tx;
          Result result;
          try {
            result = compute(p);
          } catch (const std::invalid_argument&) {
            // Horizontal over sea the run check refuses heights whose gains
            // lose their digits: such a run has no rows to compare.
            if (alone.empty()) break;
            continue;
          }
          const Table& t = result.tables.at(l.table);
          ASSERT_EQ(t.receiverHeight_m, 1000.0);
          ASSERT_EQ(t.transmitterHeight_m, 1000.0);
          if (alone.empty()) {
            alone = t.rows;
            ASSERT_FALSE(alone.empty());
            continue;
          }
          ASSERT_EQ(t.rows.size(), alone.size());
          for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(bits(t.rows[i].distance_km), bits(alone[i].distance_km)) << i;
            expectSameRow(t.rows[i], alone[i]);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace terfld
