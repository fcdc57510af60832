// handover_study: the hand-overs of the homogeneous field between its
// methods over the table of cases of support/handover_cases, one line per
// case, then the distribution of the steps and of the rows' errors around
// them; then three tables where a method is known to go wrong: the residue
// rows' second differences over 90-100 km at 500 kHz, the distances with no
// row at 10 kHz in horizontal polarisation, and the rows of high terminals
// at 0.5, 1 and 30 MHz against the exact two-ray field.
//
//   handover_study [threads]     (at most 8, 8 by default)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <terfld/terfld.h>

#include "support/handover_cases.h"
#include "support/residue_reference.h"
#include "support/two_ray_sphere.h"

namespace {

using terfld::test::HandOver;
using terfld::test::HandOverMeasurement;

// One figure over many cases: how it is spread, and the case of its largest.
struct Figure {
  double value;
  std::string where;
};

void printDistribution(const char* what, std::vector<Figure> figures) {
  if (figures.empty()) {
    std::printf("%-22s none\n", what);
    return;
  }
  std::sort(figures.begin(), figures.end(),
            [](const Figure& a, const Figure& b) { return std::abs(a.value) < std::abs(b.value); });
  const std::size_t n = figures.size();
  const double median = n % 2 ? std::abs(figures[n / 2].value)
                              : (std::abs(figures[n / 2 - 1].value) + std::abs(figures[n / 2].value)) / 2.0;
  auto over = [&](double bound) {
    return std::count_if(figures.begin(), figures.end(), [&](const Figure& f) { return std::abs(f.value) > bound; });
  };
  const auto positive = std::count_if(figures.begin(), figures.end(), [](const Figure& f) { return f.value > 0.0; });
  std::printf("%-22s %4zu: median |x| %.3f dB, over 0.1 dB %ld (%.1f %%), over 0.3 dB %ld (%.1f %%), positive %ld, "
              "max %+.3f dB (%s)\n",
              what, n, median, over(0.1), 100.0 * over(0.1) / n, over(0.3), 100.0 * over(0.3) / n, positive,
              figures.back().value, figures.back().where.c_str());
}

void printTableDistributions(const std::vector<HandOverMeasurement>& all) {
  std::vector<Figure> steps, flatEarth, rays, others, rowErrors;
  std::vector<Figure> sides[2][2];  // [F-R, G-R][near zone, residue series]: each side's error
  int refused = 0, failed = 0, gaps = 0;
  for (const HandOverMeasurement& m : all) {
    refused += !m.refusal.empty();
    failed += !m.error.empty();
    for (const HandOver& h : m.handOvers) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %c-%c %.6g km", m.c.name().c_str(), h.below, h.above, h.distance_km);
      const std::string where = text;
      std::snprintf(text, sizeof text, ", row at %.5g km", h.rows.worstAt_km);
      if (h.hasRowErrors) rowErrors.push_back({h.rows.worst_dB, where + text});
      if (std::isnan(h.step_dB)) {
        ++gaps;
        continue;
      }
      steps.push_back({h.step_dB, where});
      (h.above != 'R' ? others : h.below == 'F' ? flatEarth : rays).push_back({h.step_dB, where});
      if (h.above != 'R') continue;
      const int kind = h.below == 'F' ? 0 : 1;
      if (!std::isnan(h.lowerError_dB)) sides[kind][0].push_back({h.lowerError_dB, where});
      if (!std::isnan(h.upperError_dB)) sides[kind][1].push_back({h.upperError_dB, where});
    }
  }
  std::printf("\n# %zu cases: %d refused by the run check, %d failed; %d hand-overs at the edge of a gap (no step)\n",
              all.size(), refused, failed, gaps);
  printDistribution("steps, all", steps);
  printDistribution("steps, F-R", flatEarth);
  printDistribution("steps, G-R", rays);
  printDistribution("steps, other", others);
  printDistribution("worst row errors", rowErrors);
  printDistribution("F side of F-R - ref", sides[0][0]);
  printDistribution("R side of F-R - ref", sides[0][1]);
  printDistribution("G side of G-R - ref", sides[1][0]);
  printDistribution("R side of G-R - ref", sides[1][1]);
}

// The worst `count` cases by one figure, one line each, and apart from them
// those where the figure cannot be measured (a gap, a missing row).
template <class Key>
void printWorst(const char* what, std::vector<HandOverMeasurement> all, std::size_t count, Key key) {
  std::sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  const auto finite = std::find_if(all.begin(), all.end(), [&](const auto& m) { return std::isfinite(key(m)); });
  std::printf("\n# the %zu worst cases by %s\n", count, what);
  for (auto m = finite; m != all.end() && m - finite < static_cast<long>(count); ++m)
    std::printf("%s\n", m->line().c_str());
  std::printf("# and %ld cases where it cannot be measured\n", finite - all.begin());
  for (auto m = all.begin(); m != finite; ++m) std::printf("%s\n", m->line().c_str());
}

// (a) The second differences of the residue rows of a table at 500 kHz
// between elevated terminals over land, and those of the exact reference at
// the same distances: a kink of the rows shows in theirs alone.
void printKinkTable() {
  terfld::Parameters p;
  p.freq_MHz = 0.5;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.refractivity_N = 0.0;
  p.receiverHeights_m = {2000.0};
  p.transmitterHeights_m = {100.0};
  p.heightPairs = 0;
  p.methods = -1;
  p.logLin = 1;
  p.dmin_km = 90.0;
  p.dstep = 1.005;
  p.dmax_km = 100.0;
  const std::vector<terfld::Row> rows = terfld::compute(p).tables.at(0).rows;
  terfld::test::ReferenceOptions o = terfld::test::handOverReferenceOptions();
  o.minDistance_km = 90.0;
  const terfld::test::ResidueReference ref({0.5, 15.0, 0.005, 1, 2000.0, 100.0, 0.0}, o);
  std::printf("\n# (a) FREQ 0.5 land ANS 0 HRR 2000 HTT 100 IG -1, 90-100 km by 1.005: second differences\n");
  std::printf("# method km row reference row-reference d2(row) d2(reference)\n");
  double worstRow = 0.0, worstRef = 0.0, worstAt = 0.0, worstError = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double E = ref.field(rows[i].distance_km).E_dBuV_per_m;
    double d2row = NAN, d2ref = NAN;
    // Only where the steps on either side are the table's DSTEP (its last
    // row is DMAX).
    if (i > 0 && i + 1 < rows.size() &&
        std::abs(rows[i + 1].distance_km * rows[i - 1].distance_km / (rows[i].distance_km * rows[i].distance_km) -
                 1.0) < 1.0E-9) {
      d2row = rows[i - 1].field_dBuV_per_m - 2.0 * rows[i].field_dBuV_per_m + rows[i + 1].field_dBuV_per_m;
      d2ref = ref.field(rows[i - 1].distance_km).E_dBuV_per_m - 2.0 * E +
              ref.field(rows[i + 1].distance_km).E_dBuV_per_m;
      if (std::abs(d2row) > worstRow) worstRow = std::abs(d2row), worstAt = rows[i].distance_km;
      worstRef = std::max(worstRef, std::abs(d2ref));
    }
    worstError = std::max(worstError, std::abs(rows[i].field_dBuV_per_m - E));
    std::printf("%c %.4f %.4f %.4f %+.4f %+.4f %+.4f\n", rows[i].method, rows[i].distance_km,
                rows[i].field_dBuV_per_m, E, rows[i].field_dBuV_per_m - E, d2row, d2ref);
  }
  std::printf("# max |d2| of the rows %.4f dB at %.4f km; of the reference %.4f dB; max |row - reference| %.4f dB "
              "(%d reference modes)\n",
              worstRow, worstAt, worstRef, worstError, ref.modeCount());
}

// (b) The distances of a 10 kHz table in horizontal polarisation (terminals
// on the sea, the default atmosphere) at which it prints no row.
void printMissingRows() {
  terfld::Parameters p;
  p.freq_MHz = 0.01;
  p.polarisation = 2;
  p.receiverHeights_m = {0.0};
  p.transmitterHeights_m = {0.0};
  p.logLin = 1;
  p.dmin_km = 0.5;
  p.dstep = 1.09;
  p.dmax_km = 2000.0;
  const std::vector<terfld::Row> rows = terfld::compute(p).tables.at(0).rows;
  std::printf("\n# (b) FREQ 0.01 IPOLRN 2 HRR 0 HTT 0, 0.5-2000 km by 1.09 (raised to two wavelengths, %.4g km)\n",
              rows.front().distance_km);
  // The table's distances are its first times powers of DSTEP; the residue
  // series' first row is printed beside them.
  int missing = 0;
  double lastRow = rows.front().distance_km;
  for (double d = rows.front().distance_km; d <= p.dmax_km * (1.0 + 1.0E-9); d *= p.dstep) {
    const bool printed = std::any_of(rows.begin(), rows.end(), [&](const terfld::Row& r) {
      return std::abs(r.distance_km / d - 1.0) < 1.0E-6;
    });
    if (printed) {
      lastRow = d;
      continue;
    }
    ++missing;
    std::printf("no row at %.4f km (the last row before it at %.4f km)\n", d, lastRow);
  }
  std::printf("# %d distances of the table without a row\n", missing);
}

// (c) Every row of a table between high terminals over land, without the
// atmosphere, against the exact two-ray field, from its first distance out
// to where the residue series takes over; and against the exact residue
// series where that converges (at LF and MF the two rays leave out the
// surface wave).
void printAgainstTwoRays(double FREQ, double HTT, double HRR, double dmin) {
  const HandOverMeasurement m = terfld::test::measureHandOvers({FREQ, {"land", 15.0, 0.005}, 1, HRR, HTT, false});
  const auto toResidue = std::find_if(m.handOvers.begin(), m.handOvers.end(), [](const HandOver& h) {
    return h.above == 'R';
  });
  const double residueFrom = toResidue == m.handOvers.end() ? 2000.0 : toResidue->distance_km;
  terfld::Parameters p;
  p.freq_MHz = FREQ;
  p.epsilon = 15.0;
  p.sigma_S_per_m = 0.005;
  p.refractivity_N = 0.0;
  p.receiverHeights_m = {HRR};
  p.transmitterHeights_m = {HTT};
  p.logLin = 1;
  p.dmin_km = dmin;
  p.dstep = 1.05;
  p.dmax_km = residueFrom;
  const std::vector<terfld::Row> rows = terfld::compute(p).tables.at(0).rows;
  std::printf("\n# (c) FREQ %g land ANS 0 HTT %g HRR %g, %g km by 1.05 to the residue series at %.4f km:\n", FREQ, HTT,
              HRR, dmin, residueFrom);
  terfld::test::ReferenceOptions o = terfld::test::handOverReferenceOptions();
  o.minDistance_km = rows.front().distance_km;
  const terfld::test::ResidueReference ref({FREQ, 15.0, 0.005, 1, HRR, HTT, 0.0}, o);
  std::printf("# method km row two-ray row-two-ray row-reference (where it converges, of %d modes)\n",
              ref.modeCount());
  double worst[2] = {0.0, 0.0}, worstAt[2] = {0.0, 0.0};  // F rows, other rows
  double worstExact = 0.0, exactFrom = NAN;
  for (const terfld::Row& r : rows) {
    const auto rays = terfld::test::twoRayField({FREQ, 15.0, 0.005, 1, HTT, HRR, r.distance_km});
    const double difference = r.field_dBuV_per_m - rays.E;
    const terfld::test::ReferenceField exact = ref.field(r.distance_km);
    std::printf("%c %.4f %.3f %.3f %+.3f", r.method, r.distance_km, r.field_dBuV_per_m, rays.E, difference);
    if (exact.status == terfld::test::ReferenceStatus::Converged) {
      std::printf(" %+.3f", r.field_dBuV_per_m - exact.E_dBuV_per_m);
      worstExact = std::max(worstExact, std::abs(r.field_dBuV_per_m - exact.E_dBuV_per_m));
      if (std::isnan(exactFrom)) exactFrom = r.distance_km;
    }
    std::printf("\n");
    const int k = r.method == 'F' ? 0 : 1;
    if (std::abs(difference) > worst[k]) worst[k] = std::abs(difference), worstAt[k] = r.distance_km;
  }
  std::printf("# max |row - two-ray|: F rows %.3f dB at %.4f km, G and R rows %.3f dB at %.4f km; "
              "max |row - reference| %.3f dB from %.4f km on\n",
              worst[0], worstAt[0], worst[1], worstAt[1], worstExact, exactFrom);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 8) : 8;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<HandOverMeasurement> all =
      terfld::test::measureHandOvers(terfld::test::handOverCases(), threads);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("# the hand-overs of %zu cases, %.1f s on %u threads; step = lower side's method - upper side's "
              "(near zone - residue series), rows within 20 %% against the exact references\n",
              all.size(), seconds, threads);
  for (const HandOverMeasurement& m : all) std::printf("%s\n", m.line().c_str());
  printTableDistributions(all);
  printWorst("|step|", all, 30, [](const HandOverMeasurement& m) { return m.worstStep_dB(); });
  printWorst("row error", all, 30, [](const HandOverMeasurement& m) { return m.worstRowError_dB(); });
  printKinkTable();
  printMissingRows();
  printAgainstTwoRays(0.5, 1000.0, 1000.0, 0.6);
  printAgainstTwoRays(1.0, 1000.0, 1000.0, 0.6);
  printAgainstTwoRays(30.0, 100.0, 50.0, 0.02);
  return 0;
}
