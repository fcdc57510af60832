#include "common/areas.h"
#include "listing/listing.h"
#include "modes/modes.h"
#include "nearzone/nearzone.h"

namespace terfld {

namespace {

const Layout YCALC_1819{R"L(("0AI =", 6E15.7, /, 5X, 6E15.7, /, " YCALC-1819"))L"};
const Layout YCALC_1831{R"L(("0ALP=", 6E15.7, /, 5X, 8E15.7, /, " YCALC-1831"))L"};
const Layout YCALC_1842{R"L(("0BET=", 8E15.7, /, " YCALC-1842"))L"};
const Layout YCALC_1852{R"L(("0GAM=", 8E15.7, /, (5X, 8E15.7), /, " YCALC-1852"))L"};
const Layout YCALC_1861{R"L(("0A  =", 8E15.7, /, " YCALC-1861"))L"};
const Layout YCALC_1884{
    R"L(("0", 14X, "YD(N)", 27X, "YR(1,N)", 26X, "YR(2,N)", 26X, "YR(3,N)", /, 4(2X, "(", E14.7, ",", E14.7, ")"), /, " YCALC-1884"))L"};

// Column L of a 3 x 2 or 7 x 2 work array, for the debug records.
template <int N1>
std::span<const cplx> column(const F2<cplx, N1, 2>& a, int4 L) {
  return std::span<const cplx>(a.a.data() + N1 * (L - 1), N1);
}

bool debugLevel2() { return RUNCOM.IDEBUG == 2; }

// AI(K, L) = 0.0004 i AK times the integral of G^K, G = 3125000 q, over
// interval L by the 16-point rule, K = 1..3. Interval 1 runs from HHI to
// HLO (the direct ray), interval 2 from HLO to the ground and is then
// turned into minus the sum of the integrals from the ground to both
// terminals (the reflected ray).
void heightIntegrals(const cplx& HLO, const cplx& HHI, const int4 NL, F2<cplx, 3, 2>& AI) {
  F1<cplx, 2> MID, HALF;
  MID(1) = (HLO + HHI) * 0.5;
  HALF(1) = MID(1) - HHI;
  MID(2) = HLO * 0.5;
  HALF(2) = -MID(2);
  for (int4 L = 1; L <= NL; ++L) {
    for (int4 K = 1; K <= 3; ++K) AI(K, L) = cplx(0.0, 0.0);
    for (int4 q = 1; q <= 16; ++q) {
      const cplx z = HALF(L) * GAUSS16.X(q) + MID(L);
      QPROF(0, z);
      cplx T(0.0004 * GAUSS16.W(q), 0.0);
      for (int4 K = 1; K <= 3; ++K) {
        T = QDERIV.Q * T * 3125000.0;
        AI(K, L) = AI(K, L) + T;
      }
    }
    for (int4 K = 1; K <= 3; ++K) {
      AI(K, L) = (HALF(L) * RUNCOM.IAK) * AI(K, L);
      if (L == 2) AI(K, 2) = 2.0 * AI(K, 2) + AI(K, 1);
    }
  }
  if (debugLevel2()) WRITE(YCALC_1819, column(AI, 1), column(AI, 2));
}

// ALP(., L): the power series of exp(AI(1) x - AI(2) x^3/2 + AI(3) x^5/2)
// up to x^6.
void exponentialSeries(const F2<cplx, 3, 2>& AI, const int4 NL, F2<cplx, 7, 2>& ALP) {
  for (int4 L = 1; L <= NL; ++L) {
    ALP(1, L) = cplx(1.0, 0.0);
    for (int4 K = 2; K <= 7; ++K) {
      ALP(K, L) = (AI(1, L) * ALP(K - 1, L)) / static_cast<double>(K - 1);
    }
    ALP(4, L) = ALP(4, L) - 0.5 * AI(2, L);
    ALP(5, L) = ALP(5, L) - 0.5 * (AI(2, L) * AI(1, L));
    ALP(6, L) = ALP(6, L) - 0.5 * (AI(2, L) * ALP(3, L)) + 0.5 * AI(3, L);
    ALP(7, L) = ALP(7, L) - (0.125 * AI(2, L) + 0.5 * ALP(4, L)) * AI(2, L) +
                0.5 * (AI(1, L) * AI(3, L));
  }
  if (debugLevel2()) WRITE(YCALC_1831, column(ALP, 1), column(ALP, 2));
}

// BET: the series in x^2 built from G = 6250000 q at the two terminals.
void endHeightSeries(const cplx& HLO, const cplx& HHI, F1<cplx, 4>& BET) {
  QPROF(0, HLO);
  const cplx G1 = 6250000.0 * QDERIV.Q;
  QPROF(0, HHI);
  const cplx G2 = 6250000.0 * QDERIV.Q;
  BET(1) = cplx(1.0, 0.0);
  BET(2) = -(G1 + G2) * 0.25;
  BET(3) = (5.0 * (G2 * G2 + G1 * G1) + 2.0 * (G1 * G2)) / 32.0;
  BET(4) = -((3.0 * G2 + G1) * (G2 * G2) + (3.0 * G1 + G2) * (G1 * G1)) / 25.6;
  if (debugLevel2()) WRITE(YCALC_1842, BET.span(1, 4));
}

// GAM(., L): the product of the ALP and BET series, truncated after x^6.
void seriesProducts(const F2<cplx, 7, 2>& ALP, const F1<cplx, 4>& BET, const int4 NL,
                    F2<cplx, 7, 2>& GAM) {
  for (int4 L = 1; L <= NL; ++L) {
    for (int4 K = 1; K <= 7; ++K) {
      GAM(K, L) = cplx(0.0, 0.0);
      for (int4 J = 1; J <= (K - 1) / 2 + 1; ++J) {
        GAM(K, L) = GAM(K, L) + ALP(K - 2 * J + 2, L) * BET(J);
      }
    }
  }
  if (debugLevel2()) WRITE(YCALC_1852, column(GAM, 1), column(GAM, 2));
}

// A(K) = 3125000 (1250/(i AK))^K q^(K)(0), K = 1..4. Each A(K) enters the
// surface wave with U^(K+2), so that the scale 0.0004 of U cancels in every
// term; a further term 2.5 A(1)^2 in A(3), which the series once carried,
// would enter with U^5 and leave a factor 1/0.0004 behind. It made the field
// rise with distance (75 dB at 80 km to 102 dB at 1000 km at 1 MHz) and
// put the near zone 0.5 to 1 dB above the residue series where both hold;
// without it the two agree to about 0.1 dB.
void groundDerivatives(F1<cplx, 4>& A) {
  QPROF(4, cplx(0.0, 0.0));
  const F1<cplx, 4> derivative{{QDERIV.Q1, QDERIV.Q2, QDERIV.Q3, QDERIV.Q4}};
  cplx T(3125000.0, 0.0);
  for (int4 K = 1; K <= 4; ++K) {
    T = (T * 1250.0) / RUNCOM.IAK;
    A(K) = derivative(K) * T;
  }
  if (debugLevel2()) WRITE(YCALC_1861, A.span(1, 4));
}

}  // namespace

// YCALC: the height coefficients of the near-zone series for the terminal
// heights HLO <= HHI (m, imaginary parts zero): YD(1..7) of the direct wave,
// YR(1, 1..7) of the reflected wave, YR(2, 1..4) and YR(3, 1) of the higher
// surface-wave terms; every other element is zero. They depend on the
// heights and the atmosphere only, through the profile term q(z) = m^2(z) -
// m^2(0), which QPROF gives for mode 1 with P0(1) = 0 (both set here): the
// integrals of powers of q along the direct and reflected rays, q at the
// terminals and the derivatives of q at the ground. With the lower terminal
// on the ground the two rays share one interval and YD equals YR(1, .);
// with both on the ground no integral is needed and YD = (1, 0, ...). At
// print level 2 every stage is printed (zeros in the second columns when
// only one interval is used).
void YCALC(const cplx& HLO, const cplx& HHI, F1<cplx, 7>& YD, F2<cplx, 3, 7>& YR) {
  RUNCOM.M = 1;
  MODES.P0(1) = cplx(0.0, 0.0);
  const bool ZERO1 = HLO.real() == 0.0;
  const bool ZERO2 = HHI.real() == 0.0;
  F2<cplx, 7, 2> GAM;
  const int4 NL = ZERO1 ? 1 : 2;
  if (!ZERO2) {
    F2<cplx, 3, 2> AI;
    heightIntegrals(HLO, HHI, NL, AI);
    F2<cplx, 7, 2> ALP;
    exponentialSeries(AI, NL, ALP);
    F1<cplx, 4> BET;
    endHeightSeries(HLO, HHI, BET);
    seriesProducts(ALP, BET, NL, GAM);
  }
  F1<cplx, 4> A;
  groundDerivatives(A);

  YD = F1<cplx, 7>{};
  YR = F2<cplx, 3, 7>{};
  if (ZERO2) {
    YD(1) = cplx(1.0, 0.0);
    YR(1, 1) = cplx(1.0, 0.0);
    for (int4 n = 1; n <= 4; ++n) YR(2, n) = A(n);
    YR(3, 1) = A(1) * A(1);
  } else {
    for (int4 n = 1; n <= 7; ++n) {
      YD(n) = GAM(n, 1);
      YR(1, n) = GAM(n, NL);
    }
    for (int4 n = 1; n <= 4; ++n) {
      for (int4 m = 1; m <= n; ++m) YR(2, n) = YR(2, n) + A(m) * YR(1, n - m + 1);
    }
    YR(3, 1) = YR(2, 1) * A(1);
  }
  if (debugLevel2()) {
    F1<cplx, 28> rows;
    for (int4 n = 1; n <= 7; ++n) {
      rows(4 * n - 3) = YD(n);
      for (int4 j = 1; j <= 3; ++j) rows(4 * n - 3 + j) = YR(j, n);
    }
    WRITE(YCALC_1884, rows.span(1, 28));
  }
}

}  // namespace terfld
