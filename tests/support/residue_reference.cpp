#include "support/residue_reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "support/airy.h"
#include "support/exponential_profile.h"

namespace terfld::test {

namespace {

constexpr double kInvA = 1.57E-7;  // one over the earth radius of the profile term, per metre
constexpr int kOrder = 32;         // of the Taylor series of a step
constexpr double kStartScales = 10.0;  // WKB start, in Airy lengths beyond the turning point
constexpr double kLn10 = 2.302585092994045684;

static_assert(SGL(2.0E-6F) == 1.9999999949504854e-06);
static_assert(SGL(2.028345E13F) == 20283450720256.0);

// The profile of one eigenvalue.
struct Profile {
  double k, DEL, SC;
  cplx P0;
};

using Series = std::array<cplx, kOrder + 1>;

// The Taylor coefficients of q about z0 in the scaled variable w = (z - z0)/h,
// Q[j] = q^(j)(z0) h^j / j!, j = 0..n (the rest negligible: below 1E-18 of
// the first two). exp(z/a) and exp(2z/a) have them in closed form; the
// refractivity factor exp(g), g = -2 SC (exp(z/a) - 1), by j F_j = sum i G_i F_(j-i).
int profileSeries(const Profile& p, const cplx& z0, const cplx& h, Series& Q) {
  const cplx X1 = expm1Complex(z0 * kInvA);  // exp(z0/a) - 1
  const cplx e1 = 1.0 + X1;
  const cplx r = h * kInvA;
  // Terms beyond J are below 1E-18 of the first: (2 SC + 2) |r| bounds the
  // growth rate of every series here.
  const double rate = (2.0 * p.SC * (p.DEL == 0.0 ? 0.0 : 1.0) + 2.0) * std::abs(r) * std::max(1.0, std::abs(e1));
  int J = 1;
  for (double t = rate; J < kOrder && t > 1.0E-18; t *= rate / (J + 1)) ++J;
  Series E{}, P{};  // exp(z/a) and exp(2z/a)
  E[0] = e1;
  P[0] = e1 * e1;
  for (int j = 1; j <= J; ++j) {
    E[j] = E[j - 1] * r / static_cast<double>(j);
    P[j] = P[j - 1] * (2.0 * r) / static_cast<double>(j);
  }
  const cplx G0 = -2.0 * p.SC * X1;
  // Far above the ground the refractivity factor is nothing (below 1E-30).
  if (p.DEL == 0.0 || G0.real() < -69.0) {
    Q[0] = X1 * (X1 + 2.0) - p.DEL + p.P0;
    for (int j = 1; j <= J; ++j) Q[j] = P[j];
  } else {
    Series F{};
    F[0] = std::exp(G0);
    for (int j = 1; j <= J; ++j) {
      cplx s(0.0, 0.0);
      for (int i = 1; i <= j; ++i) s += static_cast<double>(i) * (-2.0 * p.SC * E[i]) * F[j - i];
      F[j] = s / static_cast<double>(j);
    }
    Q[0] = X1 * (X1 + 2.0) * (1.0 + p.DEL * F[0]) + p.DEL * expm1Complex(G0) + p.P0;
    for (int j = 1; j <= J; ++j) {
      cplx s(0.0, 0.0);
      for (int i = 0; i <= j; ++i) s += F[i] * P[j - i];
      Q[j] = P[j] + p.DEL * s;
    }
  }
  const double scale = std::abs(Q[0]) + std::abs(Q[1]);
  int n = 1;
  for (int j = 1; j <= J; ++j) {
    if (std::abs(Q[j]) > 1.0E-18 * scale) n = j;
  }
  return n;
}

// q and q' at z.
void profileAt(const Profile& p, const cplx& z, cplx& q, cplx& dq) {
  Series Q;
  profileSeries(p, z, cplx(1.0, 0.0), Q);
  q = Q[0];
  dq = Q[1];
}

// A solution u of the height equation with v = du/dP0, as
// exp(lnScale) (u, du, v, dv); the scale keeps the carried values near 1.
struct Carried {
  cplx u, du, v, dv;
  double lnScale = 0.0;
};

// Carries s from za to zb by Taylor steps. With derivative false, v is left alone.
class Stepper {
 public:
  Stepper(const Profile& p, double tol, bool derivative) : p_(p), tol_(tol), derivative_(derivative) {}

  void carry(Carried& s, const cplx& za, const cplx& zb, double firstStep) {
    const double length = std::abs(zb - za);
    if (length == 0.0) return;
    const cplx dir = (zb - za) / length;
    double done = 0.0, step = std::min(firstStep, length);
    int steps = 0;
    while (done < length) {
      if (++steps > 200000) throw std::runtime_error("residue reference: Taylor steps do not end");
      step = std::min(step, length - done);
      const cplx z0 = za + done * dir;
      const double grow = attempt(s, z0, step * dir);
      if (grow < 1.0) {  // rejected: retry shorter
        step *= std::max(0.2, 0.8 * grow);
        continue;
      }
      done = step >= length - done ? length : done + step;
      step *= std::min(2.0, 0.8 * grow);
    }
  }

 private:
  // One step of h from z0: returns the factor by which the step could grow
  // (below 1: rejected, s unchanged).
  double attempt(Carried& s, const cplx& z0, const cplx& h) {
    Series Q, U, V;
    const int nq = profileSeries(p_, z0, h, Q);
    const cplx kh2 = -(p_.k * p_.k) * h * h;
    U[0] = s.u;
    U[1] = h * s.du;
    V[0] = s.v;
    V[1] = h * s.dv;
    for (int j = 0; j + 2 <= kOrder; ++j) {
      cplx cu(0.0, 0.0), cv(0.0, 0.0);
      const int top = std::min(j, nq);
      for (int i = 0; i <= top; ++i) cu += Q[i] * U[j - i];
      if (derivative_) {
        for (int i = 0; i <= top; ++i) cv += Q[i] * V[j - i];
        cv += U[j];
      }
      const double f = 1.0 / static_cast<double>((j + 1) * (j + 2));
      U[j + 2] = kh2 * cu * f;
      V[j + 2] = derivative_ ? kh2 * cv * f : cplx(0.0, 0.0);
    }
    cplx u(0.0, 0.0), hdu(0.0, 0.0), v(0.0, 0.0), hdv(0.0, 0.0);
    for (int j = kOrder; j >= 0; --j) {
      u += U[j];
      hdu += static_cast<double>(j) * U[j];
      v += V[j];
      hdv += static_cast<double>(j) * V[j];
    }
    double ratio = (std::abs(U[kOrder]) + std::abs(U[kOrder - 1])) * kOrder /
                   (tol_ * (std::abs(u) + std::abs(hdu)));
    if (derivative_) {
      const double rv = (std::abs(V[kOrder]) + std::abs(V[kOrder - 1])) * kOrder /
                        (tol_ * (std::abs(v) + std::abs(hdv) + std::abs(u) + std::abs(hdu)));
      ratio = std::max(ratio, rv);
    }
    const double grow = ratio > 0.0 ? std::pow(ratio, -1.0 / (kOrder - 1)) : 2.0;
    if (ratio > 1.0) return std::min(grow, 0.99);
    const double norm = std::abs(u) + std::abs(hdu);
    s.u = u / norm;
    s.du = hdu / (h * norm);
    s.v = v / norm;
    s.dv = hdv / (h * norm);
    s.lnScale += std::log(norm);
    return std::max(grow, 1.0);
  }

  const Profile& p_;
  double tol_;
  bool derivative_;
};

// The length over which the Airy function of the profile's local slope
// changes, (k^2 |q'|)^(-1/3).
double airyLength(double k, const cplx& dq) { return std::cbrt(1.0 / (k * k * std::abs(dq))); }

// The zero of q nearest `guess`, by Newton's method.
cplx turningPoint(const Profile& p, cplx z) {
  for (int iter = 0; iter < 100; ++iter) {
    cplx q, dq;
    profileAt(p, z, q, dq);
    const cplx step = q / dq;
    z -= step;
    if (std::abs(step) <= 1.0E-12 * (std::abs(z) + 1.0)) return z;
  }
  throw std::runtime_error("residue reference: no turning point");
}

// A path from the turning point H1 to the ground along which the solutions
// of the height equation neither grow nor decay against each other: the
// anti-Stokes line on which the phase integral k int_H1^z sqrt(q) dz stays
// real, followed in steps of about three radians of phase (steered back
// where the imaginary part drifts), until it passes closest to the ground,
// then straight to it. A straight path from H1 is such a line only for a
// linear profile: for high modes at low frequencies, where the turning
// point lies a large part of the earth radius out, the imaginary phase
// along it reaches 11 and the other solution swamps the wanted one by
// exp(22). Where the line does not come near the ground (within a tenth of
// |H1|), the straight path is taken.
std::vector<cplx> groundPath(const Profile& p, const cplx& H1, const cplx& dq1, double L) {
  const std::vector<cplx> straight{H1, cplx(0.0, 0.0)};
  if (std::abs(H1) < 2.0 * L) return straight;
  // Leave H1 on the one of its three anti-Stokes lines, arg(z - H1) =
  // -arg(q'(H1))/3 + 2 pi n/3, that points most nearly at the ground.
  cplx dir;
  double best = -2.0;
  for (int n = 0; n < 3; ++n) {
    const cplx d = std::polar(1.0, -std::arg(dq1) / 3.0 + 2.0 * std::numbers::pi * n / 3.0);
    const double toward = (d * std::conj(-H1)).real() / std::abs(H1);
    if (toward > best) best = toward, dir = d;
  }
  std::vector<cplx> path{H1};
  cplx z = H1 + L * dir;
  cplx q, dq;
  profileAt(p, z, q, dq);
  cplx root = principalSqrt(q);
  // The phase from H1 to z by its Airy form, and the sense (sign of the real
  // phase increment) that continues the first step.
  cplx phase = (2.0 / 3.0) * p.k * principalSqrt(dq1) * (L * dir) * principalSqrt(L * dir);
  const double sense = (p.k * root * dir).real() >= 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 100000; ++i) {
    path.push_back(z);
    cplx dz = (sense * 3.0 - cplx(0.0, 0.5) * phase.imag()) / (p.k * root);
    if (std::abs(dz) > L) dz *= L / std::abs(dz);
    const cplx next = z + dz;
    if (std::abs(next) >= std::abs(z)) break;
    profileAt(p, next, q, dq);
    cplx nextRoot = principalSqrt(q);
    if ((nextRoot * std::conj(root)).real() < 0.0) nextRoot = -nextRoot;
    phase += 0.5 * p.k * (root + nextRoot) * dz;
    z = next;
    root = nextRoot;
  }
  if (std::abs(z) > 0.1 * std::abs(H1)) return straight;
  path.push_back(cplx(0.0, 0.0));
  return path;
}

// The outgoing solution at the ground with its P0 derivative.
struct AtGround {
  Carried s;
  cplx H1;
};
AtGround outgoing(const Profile& p, const cplx& H1guess, double tol) {
  const cplx H1 = turningPoint(p, H1guess);
  cplx q, dq;
  profileAt(p, H1, q, dq);
  const double L = airyLength(p.k, dq);
  // The ray from H1 on which the outgoing solution decays: (z - H1)^3 k^2 q'
  // negative real with z - H1 at arg(q')/-3 - pi/3.
  const cplx dir = std::polar(1.0, -std::arg(dq) / 3.0 - std::numbers::pi / 3.0);
  const cplx start = H1 + kStartScales * L * dir;
  profileAt(p, start, q, dq);
  const cplx root = principalSqrt(q);
  const cplx ik(0.0, p.k);
  Carried s;
  s.u = 1.0;
  s.du = -ik * root - dq / (4.0 * q);
  s.v = 0.0;
  s.dv = -ik / (2.0 * root) + dq / (4.0 * q * q);
  Stepper stepper(p, tol, true);
  stepper.carry(s, start, H1, L / 4.0);
  profileAt(p, H1, q, dq);
  const std::vector<cplx> path = groundPath(p, H1, dq, L);
  for (std::size_t i = 1; i < path.size(); ++i) stepper.carry(s, path[i - 1], path[i], L / 4.0);
  return {s, H1};
}

// The root tau of Ai'(tau) = XI Ai(tau) that continues the m-th zero of Ai'
// (small XI) or of Ai (large XI, then Ai(tau) - Ai'(tau)/XI = 0), followed
// in ten steps of the impedance from zero.
cplx airyImpedanceRoot(int m, const cplx& XI) {
  const bool small = std::abs(XI) <= 1.0;
  cplx tau = small ? kAiPrimeZeros[m - 1] : kAiZeros[m - 1];
  for (int step = 1; step <= 10; ++step) {
    const double s = step / 10.0;
    const cplx x = small ? XI * s : s / XI;
    for (int iter = 0; iter < 30; ++iter) {
      const AiryValues a = airy(tau);
      const cplx f = small ? a.aip - x * a.ai : a.ai - x * a.aip;
      const cplx df = small ? tau * a.ai - x * a.aip : a.aip - x * tau * a.ai;
      const cplx d = f / df;
      tau -= d;
      if (std::abs(d) < 1.0E-14 * std::abs(tau)) break;
    }
  }
  return tau;
}

// The starting value of mode m (eigenvalue and turning point) from the
// modes found below it.
struct Guess {
  cplx P0, H1;
};
Guess guessMode(int m, const std::vector<ReferenceModeValues>& below, double slope0, const cplx& lambda,
                const cplx& XI) {
  const std::size_t n = below.size();
  if (m <= 2) {
    const cplx P0 = slope0 * lambda * airyImpedanceRoot(m, XI);
    return {P0, -P0 / slope0};
  }
  if (m == 3) {
    return {2.0 * below[n - 1].P0 - below[n - 2].P0, 2.0 * below[n - 1].H1 - below[n - 2].H1};
  }
  return {3.0 * below[n - 1].P0 - 3.0 * below[n - 2].P0 + below[n - 3].P0,
          3.0 * below[n - 1].H1 - 3.0 * below[n - 2].H1 + below[n - 3].H1};
}

// Newton's method on the ground condition u'(0) = Y u(0) from the guess;
// false when the steps do not fall below 1E-13 of P0, or below 1E-8 where
// they stop falling (the floor the integration's error sets for high modes
// at low frequencies, whose paths are long).
bool newtonMode(Profile& p, const Guess& guess, const cplx& Y, const cplx& PSI0, double tol,
                ReferenceModeValues& mode) {
  // Where u(0) is nearly zero, the mismatch u/u' - 1/Y in place of u'/u - Y.
  const bool dirichletLike = std::abs(PSI0) > std::abs(principalSqrt(guess.P0));
  p.P0 = guess.P0;
  cplx H1 = guess.H1;
  double lastStep = std::numeric_limits<double>::infinity();
  for (int iter = 1; iter <= 30; ++iter) {
    const AtGround g = outgoing(p, H1, tol);
    H1 = g.H1;
    const Carried& s = g.s;
    const cplx f = dirichletLike ? s.u / s.du - 1.0 / Y : s.du / s.u - Y;
    const cplx df = dirichletLike ? (s.v * s.du - s.u * s.dv) / (s.du * s.du)
                                  : (s.dv * s.u - s.du * s.v) / (s.u * s.u);
    const cplx step = -f / df;
    p.P0 += step;
    const double size = std::abs(step) / std::abs(p.P0);
    mode = {p.P0, (s.dv * s.u - s.du * s.v) / (s.u * s.u), H1, 0.0, 0.0, iter, size};
    if (size <= 1.0E-13 || (size <= 1.0E-8 && (size > 0.25 * lastStep || iter >= 12))) return true;
    lastStep = size;
  }
  return false;
}

// ln h at the heights lo <= hi (m on the flattened earth, 0 on the ground):
// u(0) = 1, u'(0) = Y carried up the real axis.
std::array<cplx, 2> lnHeightGains(const Profile& p, const cplx& Y, double lo, double hi, double tol) {
  Stepper up(p, tol, false);
  cplx q, dq;
  profileAt(p, 0.0, q, dq);
  const double L = airyLength(p.k, dq);
  Carried s;
  s.u = 1.0;
  s.du = Y;
  s.v = s.dv = 0.0;
  std::array<cplx, 2> ln{};
  if (lo > 0.0) {
    up.carry(s, 0.0, lo, L / 4.0);
    ln[0] = s.lnScale + principalLog(s.u);
  }
  if (hi > 0.0) {
    up.carry(s, lo, hi, L / 4.0);
    ln[1] = s.lnScale + principalLog(s.u);
  }
  return ln;
}

}  // namespace

ResidueReference::ResidueReference(const ReferenceCase& c, const ReferenceOptions& o)
    : case_(c), options_(o) {
  AK_ = 0.02094395 * c.FREQ_MHz;
  DEL_ = SGL(2.0E-6F) * c.ANS_N;
  SC_ = 3185.0 / c.HSCALE_km;
  const cplx NES(c.EPSLON, -(18000.0 * c.SIGMA_S_per_m / c.FREQ_MHz));
  PSI0_ = principalSqrt(NES - 1.0);
  if (c.IPOLRN == 1) {
    // The vertical correction of the surface term and of DEL, with the
    // uncorrected DEL in the first.
    PSI0_ = PSI0_ / NES + (DEL_ * SC_) / (cplx(0.0, 1.0) * 6370000.0 * AK_ * (1.0 + DEL_));
    DEL_ = DEL_ * (1.0 + SC_ * SC_ / (AK_ * AK_ * SGL(2.028345E13F)));
  }
  const double slope0 = 2.0 * kInvA * (1.0 + DEL_ * (1.0 - SC_));  // q'(0)
  if (!(slope0 > 0.0)) throw std::invalid_argument("residue reference: a ducting ground layer");

  const double zr = std::log1p(c.hr_m * kInvA) / kInvA, zt = std::log1p(c.ht_m * kInvA) / kInvA;
  const cplx ik(0.0, AK_);
  const cplx Y = ik * PSI0_;
  // Airy scale of the ground slope: P0 = slope0 lambda tau, XI = i k lambda PSI0.
  const cplx lambda = std::cbrt(1.0 / (AK_ * AK_ * slope0)) * std::polar(1.0, -std::numbers::pi / 3.0);
  const cplx XI = ik * lambda * PSI0_;

  for (int m = 1; m <= o.maxModes; ++m) {
    const Guess guess = guessMode(m, modes_, slope0, lambda, XI);
    Profile p{AK_, DEL_, SC_, guess.P0};
    ReferenceModeValues mode;
    const bool found = newtonMode(p, guess, Y, PSI0_, o.stepTolerance, mode);
    // Nearer the mode below than the extrapolated value: a mode skipped or
    // found twice.
    if (!found || (m >= 3 && std::abs(mode.P0 - guess.P0) > 0.5 * std::abs(guess.P0 - modes_.back().P0))) {
      searchFailed_ = true;
      break;
    }
    const std::array<cplx, 2> ln = lnHeightGains(p, Y, std::min(zr, zt), std::max(zr, zt), o.stepTolerance);
    mode.lnhR = zr <= zt ? ln[0] : ln[1];
    mode.lnhT = zr <= zt ? ln[1] : ln[0];
    modes_.push_back(mode);

    const cplx S = principalSqrt(1.0 + DEL_ - mode.P0);
    SM1_.push_back(ik * (DEL_ - mode.P0) / (1.0 + S));
    DENLG_.push_back(principalLog(-2.0 * S * mode.FID));
    if (m >= 8 && field(o.minDistance_km).tail < 0.1 * o.tolerance) break;
  }
}

void ResidueReference::termLogs(double d_km, int n, std::vector<cplx>& out) const {
  const double CNORM = 0.5 * std::log(case_.E0sq * kResidueSpreading * AK_ * AK_ * AK_);
  out.resize(static_cast<std::size_t>(n));
  for (std::size_t m = 0; m < out.size(); ++m) {
    out[m] = -1000.0 * d_km * SM1_[m] + modes_[m].lnhR + modes_[m].lnhT - DENLG_[m] + CNORM;
  }
}

ReferenceField ResidueReference::field(double d_km) const { return field(d_km, modeCount()); }

ReferenceField ResidueReference::field(double d_km, int n) const {
  n = std::min(n, modeCount());
  if (n == 0) return {std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<double>::infinity(),
                      0.0, ReferenceStatus::TooFewModes};
  std::vector<cplx> x;
  termLogs(d_km, n, x);
  double top = -std::numeric_limits<double>::infinity();
  for (const cplx& t : x) top = std::max(top, t.real());
  cplx sum(0.0, 0.0);
  for (const cplx& t : x) sum += std::exp(t - top);
  const double absSum = std::abs(sum);
  ReferenceField f{};
  f.modes = n;
  f.E_dBuV_per_m = (20.0 / kLn10) * (top + std::log(absSum)) - 10.0 * std::log10(std::sin(d_km * 0.000157));
  f.cancellation = 1.0 / absSum;
  // The tail: the envelope of the last five terms, continued as a geometric
  // series with the ratio of the last two modes' attenuation over d.
  if (n < 6) {
    f.tail = std::numeric_limits<double>::infinity();
  } else {
    double envelope = 0.0;
    for (int m = n - 5; m < n; ++m) envelope = std::max(envelope, std::exp(x[static_cast<std::size_t>(m)].real() - top));
    const double ratio = std::exp(-1000.0 * d_km * (SM1_[n - 1] - SM1_[n - 2]).real());
    f.tail = ratio < 1.0 ? envelope * ratio / (1.0 - ratio) / absSum : std::numeric_limits<double>::infinity();
  }
  // Each term carries about 2E-11 of relative error, the rounding of its long
  // complex paths (steps a thousand times finer do not lower it), so a sum
  // smaller than its terms by C is good to about 2E-11 C; 1E-10 C is allowed.
  f.status = f.tail >= options_.tolerance                    ? ReferenceStatus::TooFewModes
             : f.cancellation * 1.0E-10 > options_.tolerance ? ReferenceStatus::Cancellation
                                                             : ReferenceStatus::Converged;
  return f;
}

std::vector<ReferenceField> ResidueReference::fields(std::span<const double> d_km) const {
  std::vector<ReferenceField> out;
  out.reserve(d_km.size());
  for (double d : d_km) out.push_back(field(d));
  return out;
}

double ResidueReference::validFrom_km() const {
  // Down from far out in steps of 1 %, to the first distance that is not
  // Converged (the tail grows toward the source, and so, between elevated
  // terminals, does the cancellation of the terms).
  double d = 20000.0;
  if (field(d).status != ReferenceStatus::Converged) return std::numeric_limits<double>::infinity();
  while (d > 1.0E-3 && field(d / 1.01).status == ReferenceStatus::Converged) d /= 1.01;
  return d;
}

}  // namespace terfld::test
