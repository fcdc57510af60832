#include <cmath>
#include <numbers>
#include <string>

#include "driver/driver.h"
#include "listing/listing.h"

namespace terfld {

namespace {

static_assert(SGL(2.0E-6F) == 1.9999999949504854e-06);
static_assert(SGL(2.028345E13F) == 20283450720256.0);

// Half the circumference of the program's earth, whose radius is 1/0.000157
// km: beyond it the residue series' sine of the distance angle turns
// negative and the field has no meaning.
constexpr double antipode_km = std::numbers::pi / 0.000157;

// One line per refused run: the keyword, its value in a 13-column field and
// the reason. Integers and non-finite values have their own field.
const Layout refusedReal{R"L(("0*** RUN NOT MADE: ", A, " =", 1P, E13.5, 2X, A))L"};
const Layout refusedInteger{R"L(("0*** RUN NOT MADE: ", A, " =", I13, 2X, A))L"};
const Layout refusedText{R"L(("0*** RUN NOT MADE: ", A, " =", A13, 2X, A))L"};

// Prints the refusal line; always true, so that a check can return it.
bool refuse(std::string_view keyword, double value, std::string_view reason) {
  if (std::isfinite(value)) {
    WRITE(refusedReal, keyword, value, reason);
  } else {
    WRITE(refusedText, keyword, std::isnan(value) ? "NAN" : value > 0 ? "INFINITY" : "-INFINITY",
          reason);
  }
  return true;
}

bool refuse(std::string_view keyword, int4 value, std::string_view reason) {
  WRITE(refusedInteger, keyword, value, reason);
  return true;
}

// A real parameter that is not a finite number, or for which `bad` holds,
// is refused with `reason`.
bool refuseReal(std::string_view keyword, double value, bool bad, std::string_view reason) {
  if (!std::isfinite(value)) return refuse(keyword, value, "IS NOT A FINITE NUMBER");
  return bad && refuse(keyword, value, reason);
}

// The first height of a list that is negative or not finite, refused under
// the name of the list and its index, e.g. HRR(3).
bool refuseHeights(const char* name, const F1<double, 20>& heights, const int4& count) {
  for (int4 j = 1; j <= count; ++j) {
    const std::string entry = std::string(name) + "(" + std::to_string(j) + ")";
    if (refuseReal(entry, heights(j), heights(j) < 0.0, "IS NEGATIVE")) return true;
  }
  return false;
}

// 1 + DEL (1 - SC), the denominator of the earth-radius factor K0, with DEL
// and SC formed as the atmosphere constants form them.
double radiusFactorDenominator(const double& DEL, const double& SC) {
  return 1.0 + DEL * (1.0 - SC);
}

// The limits of the run check on a ground, shared by a path's sections.
bool epsilonRefused(const double& EPSLON) { return !std::isfinite(EPSLON) || EPSLON < 1.0; }
bool sigmaRefused(const double& SIGMA) { return !std::isfinite(SIGMA) || SIGMA < 0.0; }

}  // namespace

// A section of a PATH list: a finite length above 0 km, and a ground that
// the run check takes for EPSLON and SIGMA.
bool pathSectionAccepted(const PathSection& section) {
  return std::isfinite(section.length_km) && section.length_km > 0.0 &&
         !epsilonRefused(section.EPSLON) && !sigmaRefused(section.SIGMA);
}

bool refusePower(const double& POWER) {
  return refuseReal("POWER", POWER, POWER <= 0.0, "IS NOT ABOVE 0");
}

bool refuseRunAfterInputErrors(const int4& NERR) {
  return refuse("INPUT ERRORS", NERR, "BEFORE THIS GO: LATER VALUES WERE NOT STORED");
}

void raiseDminToTwoWavelengths(const double& FREQ, double& DMIN) {
  static_assert(SGL(0.3F) == 0.30000001192092896);
  const double wavelength_km = SGL(0.3F) / FREQ;
  if (DMIN <= 2.0 * wavelength_km) DMIN = 2.0 * wavelength_km;
}

// refuseRun: the check made at every GO before anything else, even before
// DMIN is raised to two wavelengths. A run whose parameters would make it
// meaningless, endless or numerically undefined is not made: one line names
// the first such keyword (in the order of the keyword table) with its value,
// and the deck goes on; the input error count is not touched. Refused are
// LOGLIN other than 0 and 1; FREQ not above 0; EPSLON below 1; SIGMA below 0;
// a DSTEP that does not advance the distance (not above 0 for arithmetic
// steps, not above 1 for geometric ones); DMAX below DMIN as raised to two
// wavelengths or beyond the antipode; ANS below 0; HSCALE not above 0; an
// atmosphere whose earth-radius factor is infinite (1 + DEL (1 - SC)
// exactly 0 with the constants of PROF, or, for vertical polarisation, with
// the DEL that MODIFY forms);
// a negative receiver or transmitter height; and any value that is not a
// finite number. Not refused: an IPOLRN other than 1 and 2 (treated as
// horizontal), a ducting atmosphere with 1 + DEL (1 - SC) < 0, JR or JT 0.
// Every division is made only after its divisor has passed its check.
bool refuseRun(const int4& /*IDEBUG*/, const int4& /*IG*/, const int4& IPOLRN,
               const int4& LOGLIN, const double& FREQ, const double& EPSLON,
               const double& SIGMA, const double& DMIN, const double& DSTEP,
               const double& DMAX, const int4& JR, const int4& JT, const int4& /*JHT*/,
               const F1<double, 20>& HRR, const F1<double, 20>& HTT, const double& ANS,
               const double& HSCALE) {
  if (LOGLIN != 0 && LOGLIN != 1) return refuse("LOGLIN", LOGLIN, "IS NEITHER 0 NOR 1");
  if (refuseReal("FREQ", FREQ, FREQ <= 0.0, "IS NOT ABOVE 0") ||
      refuseReal("EPSLON", EPSLON, epsilonRefused(EPSLON), "IS BELOW 1") ||
      refuseReal("SIGMA", SIGMA, sigmaRefused(SIGMA), "IS NEGATIVE") ||
      refuseReal("DMIN", DMIN, false, "") ||
      refuseReal("DSTEP", DSTEP, DSTEP <= (LOGLIN == 0 ? 0.0 : 1.0),
                 "DOES NOT ADVANCE THE DISTANCE"))
    return true;
  double firstDistance = DMIN;  // as GO raises it for a run that is made
  raiseDminToTwoWavelengths(FREQ, firstDistance);
  if (refuseReal("DMAX", DMAX, DMAX < firstDistance, "IS BELOW THE FIRST DISTANCE OF THE TABLE") ||
      refuseReal("DMAX", DMAX, DMAX > antipode_km, "IS BEYOND THE ANTIPODE, 20010.14 KM") ||
      refuseReal("ANS", ANS, ANS < 0.0, "IS NEGATIVE") ||
      refuseReal("HSCALE", HSCALE, HSCALE <= 0.0, "IS NOT ABOVE 0"))
    return true;

  const double DEL = ANS * SGL(2.0E-6F);
  const double SC = 3185.0 / HSCALE;
  if (radiusFactorDenominator(DEL, SC) == 0.0)
    return refuse("HSCALE", HSCALE, "MAKES THE EARTH-RADIUS FACTOR INFINITE WITH THIS ANS");
  if (IPOLRN == 1) {
    const double AK = 0.02094395 * FREQ;
    const double AK2 = AK * AK;
    const double verticalDEL = DEL * (1.0 + SC * SC / (AK2 * SGL(2.028345E13F)));
    if (radiusFactorDenominator(verticalDEL, SC) == 0.0)
      return refuse("HSCALE", HSCALE,
                    "MAKES THE EARTH-RADIUS FACTOR INFINITE FOR VERTICAL POLARISATION");
  }
  return refuseHeights("HRR", HRR, JR) || refuseHeights("HTT", HTT, JT);
}

}  // namespace terfld
