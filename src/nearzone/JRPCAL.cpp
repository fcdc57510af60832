#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

const Layout JCALC_1763{R"L((" JRP HAS NOT CONVERGED", " JCALC-1763"))L"};
const Layout JCALC_1781{R"L((" JRP=", 8E15.7, /, (5X, 8E15.7), /, " JCALC-1781"))L"};

// Below this |h|^2 the tails are summed as series about Y; above it the
// differences of J values lose little.
constexpr double seriesLimit = 0.16;

// Row 2 of JRP from differences: JRP(2, 1) = f(X), then each tail divided
// by h is (previous tail - JY(i)) / h. Row 1 gets the J values at Y.
void tailsByDifferences(const cplx& X, const cplx& Y, const cplx& h, F2<cplx, 4, 7>& JRP) {
  F1<cplx, 17> JY;
  JCALC(2, X, JY);
  JRP(2, 1) = JY(2);
  JCALC(7, Y, JY);
  for (int4 i = 1; i <= 7; ++i) JRP(1, i) = JY(i);
  const cplx R = 1.0 / h;
  for (int4 i = 2; i <= 6; ++i) JRP(2, i) = (JRP(2, i - 1) - JY(i)) * R;
}

// Row 2 of JRP from the Taylor series about Y: JRP(2, 6) = sum over K >= 7
// of JY(K) h^(K-7), summed until a term is below 1.0E-5 of the sum (in
// squared modulus), then JRP(2, i) = JY(i+1) + h JRP(2, i+1) down to i = 1.
// Ten terms beyond JY(7) without that end the program.
void tailsBySeries(const cplx& Y, const cplx& h, F2<cplx, 4, 7>& JRP) {
  F1<cplx, 17> JY;
  JCALC(17, Y, JY);
  for (int4 i = 1; i <= 7; ++i) JRP(1, i) = JY(i);
  JRP(2, 6) = JY(7);
  cplx HP(1.0, 0.0);
  for (int4 K = 8;; ++K) {
    if (K > 17) {
      if (RUNCOM.IDEBUG >= 1) WRITE(JCALC_1763);
      stopProgram("JRP HAS NOT CONVERGED (JCALC-1763)");
    }
    HP = HP * h;
    const cplx T = JY(K) * HP;
    JRP(2, 6) = JRP(2, 6) + T;
    if (quotientBelow(T, JRP(2, 6), 1.0E-10)) break;
  }
  for (int4 i = 5; i >= 1; --i) JRP(2, i) = JY(i + 1) + h * JRP(2, i + 1);
}

}  // namespace

// JRPCAL: the table JRP of the surface-wave series for the arguments X and
// Y, with h = X - Y and JY the J values at Y: JRP(1, i) = JY(i); JRP(2, i)
// = sum over K >= i+1 of JY(K) h^(K-i-1), the tails of the Taylor series of
// f about Y (so JRP(2, 1) = f(X)), and JRP(2, 7) = 1 + h f(X); JRP(3, 2..5)
// and JRP(4, 4) are the combinations of the tails that the higher terms of
// the surface wave need. Every other element is zero. For |h| >= 0.4 the
// tails come from differences of J values, below that from the series.
// Each division by h in the differences multiplies the error of the J
// values by 1/|h|: at |h| = 0.4 JRP(2, 6) keeps about 1e-3 of its size
// where JRP(2, 1) keeps 1e-6, which the small powers of U that multiply
// the higher tails absorb. At print level 2 rows 2 to 4 are printed.
void JRPCAL(const cplx& X, const cplx& Y, F2<cplx, 4, 7>& JRP) {
  // Rows 1 and 2 are written in full below, row 3 at 2..5 and row 4 at 4.
  for (int4 i = 1; i <= 7; ++i) {
    if (i < 2 || i > 5) JRP(3, i) = cplx(0.0, 0.0);
    if (i != 4) JRP(4, i) = cplx(0.0, 0.0);
  }
  const cplx h = X - Y;
  if (CABSQ(h) < seriesLimit) {
    tailsBySeries(Y, h, JRP);
  } else {
    tailsByDifferences(X, Y, h, JRP);
  }
  for (int4 i = 2; i <= 5; ++i) {
    JRP(3, i) = -2.0 * JRP(2, i - 1) - 2.0 * (Y * JRP(2, i)) -
                static_cast<double>(i - 1) * JRP(2, i + 1);
  }
  JRP(4, 4) = -JRP(3, 3) - Y * JRP(3, 4) - 1.5 * JRP(3, 5);
  JRP(2, 7) = JRP(1, 1) + h * JRP(2, 1);
  if (RUNCOM.IDEBUG == 2) {
    WRITE(JCALC_1781, JRP(2, 1), JRP(2, 2), JRP(2, 3), JRP(2, 4), JRP(2, 5), JRP(2, 6), JRP(2, 7),
          JRP(3, 2), JRP(3, 3), JRP(3, 4), JRP(3, 5), JRP(4, 4));
  }
}

}  // namespace terfld
