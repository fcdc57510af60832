/*
 * Pins down the ascending sort of a height list together with the permutation that leads back to
 * the unsorted one. A table of short lists fixes the order of ties as well as of distinct heights,
 * then an empty count and a full array cover the two ends of the range of N. Results are compared
 * exactly, since sorting only moves values and never computes new ones.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "residue/residue.h"

namespace terfld {
namespace {

F1<double, 20> heights(std::initializer_list<double> h) {
  F1<double, 20> a;
  int j = 1;
  for (const double v : h) a(j++) = v;
  return a;
}

// The three lists of a row have equal length: N comes from h alone, and hs and ix are read up to
// it. They count from 0, the F1 arrays from 1.
struct SortCase {
  std::vector<double> h;
  std::vector<double> hs;
  std::vector<int4> ix;
  const char* source;
};

// Each expected permutation is traced by hand through the passes of the
// selection sort (copy, then per pass: strictly smaller candidate, exchange).
const SortCase kSorts[] = {
    {{5, 5, 1}, {1, 5, 5}, {3, 2, 1},
     "design example: the first exchange moves the first 5 behind the second"},
    {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, "design example: sorted input keeps IX(j) = j"},
    {{7, 7, 7}, {7, 7, 7}, {1, 2, 3}, "hand: no entry is strictly smaller, so nothing moves"},
    {{3, 1, 2}, {1, 2, 3}, {2, 3, 1},
     "hand: pass 1 swaps 1 and 3 -> (1,3,2), IX (2,1,3); pass 2 swaps 3 and 2 -> IX (2,3,1)"},
    {{2, 1, 1}, {1, 1, 2}, {2, 3, 1},
     "hand: pass 1 takes the first 1 (the second is not smaller) -> (1,2,1), IX (2,1,3); "
     "pass 2 swaps -> (1,1,2), IX (2,3,1)"},
    {{-4, 0, -4.5}, {-4.5, -4, 0}, {3, 1, 2},
     "hand: negative heights order like any others; pass 1 -> (-4.5,0,-4), IX (3,2,1); "
     "pass 2 -> IX (3,1,2)"},
    {{9}, {9}, {1}, "hand: a single height"},
};

TEST(HSORT, OrderAndPermutationTable) {
  for (const auto& c : kSorts) {
    SCOPED_TRACE(c.source);
    F1<double, 20> H;
    for (std::size_t j = 0; j < c.h.size(); ++j) H(static_cast<int>(j + 1)) = c.h[j];
    F1<double, 20> HS;
    F1<int4, 20> IX;
    const int4 N = static_cast<int4>(c.h.size());
    HSORT(H, HS, IX, N);
    for (int4 j = 1; j <= N; ++j) {
      EXPECT_EQ(HS(j), c.hs[j - 1]) << "j = " << j;
      // With ties HS(j) = H(IX(j)) does not settle IX: for {5, 5, 1} both (3, 2, 1) and (3, 1, 2)
      // satisfy it, so the permutation is compared by itself.
      EXPECT_EQ(IX(j), c.ix[j - 1]) << "j = " << j;
      EXPECT_EQ(H(IX(j)), HS(j)) << "HS(j) = H(IX(j)), j = " << j;
      EXPECT_EQ(H(j), c.h[j - 1]) << "the input is not changed, j = " << j;
    }
  }
}

TEST(HSORT, NoHeightsLeavesTheOutputsUntouched) {
  const F1<double, 20> H = heights({3, 2, 1});
  for (const int4 N : {0, -1}) {
    SCOPED_TRACE(N);
    F1<double, 20> HS = heights({-7, -8, -9});
    F1<int4, 20> IX;
    // The marks 41 to 60 lie outside the indices 1 to 20, so even an identity permutation written
    // by mistake would show.
    for (int j = 1; j <= 20; ++j) IX(j) = 40 + j;
    HSORT(H, HS, IX, N);
    EXPECT_EQ(HS(1), -7.0);
    EXPECT_EQ(HS(3), -9.0);
    EXPECT_EQ(IX(1), 41);
    EXPECT_EQ(IX(20), 60);
  }
}

TEST(HSORT, FullListOfTwentyDescending) {
  // Hand: a reversed list is put right by exchanging the ends inward, so
  // HS(j) = j and IX(j) = 21 - j; entries beyond N are never touched.
  F1<double, 20> H;
  // Pass 1 exchanges H(1) = 20 with H(20) = 1, pass 10 the middle pair 11 and 10; later passes
  // find nothing smaller.
  for (int j = 1; j <= 20; ++j) H(j) = 21 - j;
  F1<double, 20> HS;
  F1<int4, 20> IX;
  HSORT(H, HS, IX, 20);
  for (int j = 1; j <= 20; ++j) {
    EXPECT_EQ(HS(j), static_cast<double>(j));
    EXPECT_EQ(IX(j), 21 - j);
  }
}

}  // namespace
}  // namespace terfld
