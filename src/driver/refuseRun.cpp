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

// The most distances a table may hold: a million rows take a second or two
// and some 70 MB of listing; more is a slip of DSTEP.
constexpr double maxDistances = 1000000.0;

// The count of distances of a table from the first distance D1 to DMAX with
// the step, as the table forms them (at least one).
double distanceCount(const double& D1, const double& DSTEP, const double& DMAX,
                     const int4& LOGLIN) {
  if (DMAX <= D1) return 1.0;
  if (LOGLIN == 0) return std::ceil((DMAX - D1) / DSTEP) + 1.0;
  return std::ceil(std::log(DMAX / D1) / std::log(DSTEP)) + 1.0;
}

// The range of frequencies over which the program's fields have been
// measured against independent solutions. At 0.01 MHz the residue series
// meets an independent mode sum to 0.005 dB over sea (over land to 0.02 dB
// at 0.015 MHz); at 0.005 MHz the two part by 15.6 dB. The rays meet the
// exact two-ray field over the sphere up to 300 MHz, and from 450 MHz the
// iteration of a ray's P0 fails near the end of the line of sight at
// ordinary heights.
constexpr double lowestFrequency_MHz = 0.01, highestFrequency_MHz = 300.0;
// The exponential refractivity profile and the mapping of the sphere onto
// the flat earth are those of the lower atmosphere: from 50 km up the
// iteration of the direct ray's P0 fails.
constexpr double highestTerminal_m = 30000.0;
// No ground has a relative permittivity near this (water has 81); the
// header prints it in F10.3.
constexpr double highestEpsilon = 1.0E5;
// Below |NES| = 2 a thinner ground makes the ground term smaller, so that
// the ground looks more like a perfect conductor the more it looks like
// air (EPSLON 1, SIGMA 0 gives the perfect conductor's field, and EPSLON
// 1.0001 that of EPSLON 1E4): the model of the ground holds only where it
// is clearly denser than air.
constexpr double lowestPermittivityModulus = 2.0;
// The header's fields: ANS in F6.2, HSCALE in F6.3; a geometric DSTEP in
// F10.3. Surface refractivities lie between 250 and 450 N-units, scale
// heights between 4 and 10 km; tables of a useful length have factors of 2
// at most.
constexpr double highestANS = 999.99, highestHSCALE_km = 99.999, highestFactor = 1.0E5;

// One line per refused run: the keyword, its value in a 13-column field and
// the reason. Integers and non-finite values have their own field.
const Layout refusedReal{R"L(("0*** RUN NOT MADE: ", A, " =", 1P, E13.5, 2X, A))L"};
const Layout refusedInteger{R"L(("0*** RUN NOT MADE: ", A, " =", I13, 2X, A))L"};
const Layout refusedText{R"L(("0*** RUN NOT MADE: ", A, " =", A13, 2X, A))L"};
// DMAX below a first distance that GO has raised to two wavelengths: the
// raised DMIN is what the user did not write, so the line gives it.
const Layout refusedBelowRaisedDmin{
    R"L(("0*** RUN NOT MADE: DMAX =", 1P, E13.5, "  IS BELOW THE FIRST DISTANCE OF THE TABLE: DMIN IS RAISED TO TWO WAVELENGTHS,", E12.5, " KM"))L"};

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

// The first height of a list that is negative, above the top of the
// atmosphere model or not finite, refused under the name of the list and
// its index, e.g. HRR(3).
bool refuseHeights(const char* name, const F1<double, 20>& heights, const int4& count) {
  for (int4 j = 1; j <= count; ++j) {
    const std::string entry = std::string(name) + "(" + std::to_string(j) + ")";
    if (refuseReal(entry, heights(j), heights(j) < 0.0, "IS NEGATIVE") ||
        refuseReal(entry, heights(j), heights(j) > highestTerminal_m,
                   "IS ABOVE 30000 M, THE TOP OF THE ATMOSPHERE MODEL"))
      return true;
  }
  return false;
}

// A ground that the model cannot take at this frequency: one too close to
// air. The line names the value under epsilonName. FREQ has passed its
// check.
bool refuseGround(std::string_view epsilonName, const double& FREQ, const double& EPSLON,
                  const double& SIGMA) {
  const double NES = std::abs(cplx(EPSLON, -(18000.0 * SIGMA / FREQ)));
  return refuseReal(epsilonName, EPSLON, NES < lowestPermittivityModulus,
                    "WITH THIS SIGMA MAKES A GROUND TOO CLOSE TO AIR: |EPSLON - I 60 SIGMA "
                    "LAMBDA| IS BELOW 2");
}

// 1 + DEL (1 - SC), the denominator of the earth-radius factor K0, with DEL
// and SC formed as the atmosphere constants form them.
double radiusFactorDenominator(const double& DEL, const double& SC) {
  return 1.0 + DEL * (1.0 - SC);
}

// The limits of the run check on a ground, shared by a path's sections.
bool epsilonRefused(const double& EPSLON) { return !std::isfinite(EPSLON) || EPSLON < 1.0; }
bool sigmaRefused(const double& SIGMA) { return !std::isfinite(SIGMA) || SIGMA < 0.0; }
bool epsilonTooLarge(const double& EPSLON) { return EPSLON > highestEpsilon; }

}  // namespace

// A path's sections: each of a finite length above 0 km and a ground that
// the run check takes for EPSLON and SIGMA; a section that is not the last
// may not end beyond the antipode (the last runs on whatever its length).
PathFault pathFault(const GroundPath& PATH) {
  double end_km = 0.0;
  for (int4 k = 1; k <= PATH.count; ++k) {
    const PathSection& section = PATH.sections(k);
    const int4 first = 3 * k - 2;  // the section's length in the list
    if (!(std::isfinite(section.length_km) && section.length_km > 0.0))
      return {first, "A SECTION LENGTH IS NOT ABOVE 0"};
    if (epsilonRefused(section.EPSLON)) return {first + 1, "A SECTION'S EPSLON IS BELOW 1"};
    if (epsilonTooLarge(section.EPSLON)) return {first + 1, "A SECTION'S EPSLON IS ABOVE 1.0E5"};
    if (sigmaRefused(section.SIGMA)) return {first + 2, "A SECTION'S SIGMA IS NEGATIVE"};
    end_km = end_km + section.length_km;
    if (k < PATH.count && end_km > antipode_km)
      return {first, "A SECTION ENDS BEYOND THE ANTIPODE, 20010.14 KM"};
  }
  return {};
}

bool refusePower(const double& POWER) {
  return refuseReal("POWER", POWER, POWER <= 0.0, "IS NOT ABOVE 0");
}

RunGround runGround(const GroundPath& PATH, const double& EPSLON, const double& SIGMA) {
  if (PATH.count >= 1) return {PATH.sections(1).EPSLON, PATH.sections(1).SIGMA};
  return {EPSLON, SIGMA};
}

bool refuseGo(const int4& IDEBUG, const int4& IG, const int4& IPOLRN, const int4& LOGLIN,
              const double& FREQ, const double& EPSLON, const double& SIGMA, const double& DMIN,
              const double& DSTEP, const double& DMAX, const int4& JR, const int4& JT,
              const int4& JHT, const F1<double, 20>& HRR, const F1<double, 20>& HTT,
              const double& ANS, const double& HSCALE, const GroundPath& PATH,
              const std::optional<double>& POWER) {
  const RunGround ground = runGround(PATH, EPSLON, SIGMA);
  return refuseRun(IDEBUG, IG, IPOLRN, LOGLIN, FREQ, ground.EPSLON, ground.SIGMA, DMIN, DSTEP,
                   DMAX, JR, JT, JHT, HRR, HTT, ANS, HSCALE) ||
         refusePathGrounds(FREQ, PATH) ||
         (POWER && refusePower(*POWER));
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
// meaningless, endless, numerically undefined or beyond the range where its
// fields are right is not made: one line names the first such keyword (in
// the order of the keyword table) with its value, and the deck goes on; the
// input error count is not touched. Refused are IPOLRN other than 1 and 2
// (which the deck reader already takes as an input error; the library's
// runs come here alone); LOGLIN other than 0 and 1;
// FREQ outside 0.01 to 300 MHz; EPSLON below 1 or above 1E5; SIGMA below 0;
// a ground with |EPSLON - i 60 SIGMA lambda| below 2; a DSTEP that does not
// advance the distance (not above 0 for arithmetic steps, not above 1 for
// geometric ones), an arithmetic one beyond the antipode or a geometric one
// above 1E5, one too small to change DMAX (it then advances no distance
// near DMAX) or one that gives a table of more than a million distances; DMAX below DMIN as raised to two wavelengths (the line then
// gives the raised DMIN) or beyond the antipode; ANS below 0 or above
// 999.99; HSCALE not above 0 or above 99.999 km; an atmosphere whose
// earth-radius factor is infinite (1 + DEL (1 - SC) exactly 0 with the
// constants of PROF, or, for vertical polarisation, with the DEL that
// MODIFY forms); a receiver or transmitter height below 0 or above 30000 m;
// and any value that is not a finite number. Not refused: a ducting
// atmosphere with 1 + DEL (1 - SC) < 0, JR or JT 0. Every division is made
// only after its divisor has passed its check.
bool refuseRun(const int4& /*IDEBUG*/, const int4& /*IG*/, const int4& IPOLRN,
               const int4& LOGLIN, const double& FREQ, const double& EPSLON,
               const double& SIGMA, const double& DMIN, const double& DSTEP,
               const double& DMAX, const int4& JR, const int4& JT, const int4& /*JHT*/,
               const F1<double, 20>& HRR, const F1<double, 20>& HTT, const double& ANS,
               const double& HSCALE) {
  if (IPOLRN != 1 && IPOLRN != 2) return refuse("IPOLRN", IPOLRN, "IS NEITHER 1 NOR 2");
  if (LOGLIN != 0 && LOGLIN != 1) return refuse("LOGLIN", LOGLIN, "IS NEITHER 0 NOR 1");
  if (refuseReal("FREQ", FREQ, FREQ <= 0.0, "IS NOT ABOVE 0") ||
      refuseReal("FREQ", FREQ, FREQ < lowestFrequency_MHz,
                 "IS BELOW 0.01 MHZ, THE LOWEST FREQUENCY OF THE METHOD") ||
      refuseReal("FREQ", FREQ, FREQ > highestFrequency_MHz,
                 "IS ABOVE 300 MHZ, THE HIGHEST FREQUENCY OF THE METHOD") ||
      refuseReal("EPSLON", EPSLON, epsilonRefused(EPSLON), "IS BELOW 1") ||
      refuseReal("EPSLON", EPSLON, epsilonTooLarge(EPSLON), "IS ABOVE 1.0E5") ||
      refuseReal("SIGMA", SIGMA, sigmaRefused(SIGMA), "IS NEGATIVE") ||
      refuseReal("DMIN", DMIN, false, "") ||
      refuseReal("DSTEP", DSTEP, DSTEP <= (LOGLIN == 0 ? 0.0 : 1.0),
                 "DOES NOT ADVANCE THE DISTANCE") ||
      refuseReal("DSTEP", DSTEP, LOGLIN == 0 && DSTEP > antipode_km,
                 "IS BEYOND THE ANTIPODE, 20010.14 KM") ||
      refuseReal("DSTEP", DSTEP, LOGLIN == 1 && DSTEP > highestFactor, "IS ABOVE 1.0E5"))
    return true;
  double firstDistance = DMIN;  // as GO raises it for a run that is made
  raiseDminToTwoWavelengths(FREQ, firstDistance);
  if (std::isfinite(DMAX) && DMAX < firstDistance && firstDistance != DMIN) {
    WRITE(refusedBelowRaisedDmin, DMAX, firstDistance);
    return true;
  }
  if (refuseReal("DMAX", DMAX, DMAX < firstDistance, "IS BELOW THE FIRST DISTANCE OF THE TABLE") ||
      refuseReal("DMAX", DMAX, DMAX > antipode_km, "IS BEYOND THE ANTIPODE, 20010.14 KM") ||
      refuseReal("DSTEP", DSTEP, (LOGLIN == 0 ? DMAX + DSTEP : DMAX * DSTEP) == DMAX,
                 "DOES NOT ADVANCE THE DISTANCE AT DMAX") ||
      refuseReal("DSTEP", DSTEP, distanceCount(firstDistance, DSTEP, DMAX, LOGLIN) > maxDistances,
                 "GIVES MORE THAN 1000000 DISTANCES") ||
      refuseReal("ANS", ANS, ANS < 0.0, "IS NEGATIVE") ||
      refuseReal("ANS", ANS, ANS > highestANS, "IS ABOVE 999.99 N-UNITS") ||
      refuseReal("HSCALE", HSCALE, HSCALE <= 0.0, "IS NOT ABOVE 0") ||
      refuseReal("HSCALE", HSCALE, HSCALE > highestHSCALE_km, "IS ABOVE 99.999 KM"))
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
  return refuseHeights("HRR", HRR, JR) || refuseHeights("HTT", HTT, JT) ||
         refuseGround("EPSLON", FREQ, EPSLON, SIGMA);
}

// The sections after the first (whose ground the run check takes for
// EPSLON and SIGMA) under the ground check that depends on the frequency.
bool refusePathGrounds(const double& FREQ, const GroundPath& PATH) {
  for (int4 k = 2; k <= PATH.count; ++k) {
    const std::string section = " OF SECTION " + std::to_string(k);
    if (refuseGround("EPSLON" + section, FREQ, PATH.sections(k).EPSLON, PATH.sections(k).SIGMA))
      return true;
  }
  return false;
}

}  // namespace terfld
