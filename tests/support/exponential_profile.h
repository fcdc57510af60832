// Ray integrals in closed form for an atmosphere without refraction, an
// independent reference for the quadratures of the program. With DEL = 0
// the profile term of a ray of parameter P is q(z) = exp(2cz) - 1 + P,
// c = 1.57E-7 per metre (one over the earth radius), and with
// w = s(q(z)), A = P - 1 and x = w / sqrt(A) the integrals of s(q),
// 1/s(q) and 1/s(q)^3 over z have the antiderivatives
//   Phi1(w) = (w - sqrt(A) atanh(x)) / c,
//   Phi2(w) = -atanh(x) / (c sqrt(A)),
//   Phi3(w) = (1/w - atanh(x) / sqrt(A)) / (c A),
// obtained by the substitution w^2 = exp(2cz) + A. Phi1 and Phi2 vanish at
// a turning point (w = 0), and Phi3 there has no finite part, so the
// turning-point integrals of kind K are the coefficient times Phi_K(w(Z)).
// They hold while w stays on one branch and |x| < 1 along the path (here:
// q in the upper half plane or on the positive real axis, |q| well below 1).
#pragma once

#include <complex>

namespace terfld::test {

using cplx = std::complex<double>;

// exp(z) - 1 of a complex z without cancellation near zero.
cplx expm1Complex(const cplx& z);

// q(z) = exp(2cz) - 1 + P, with exp(2cz) - 1 taken without cancellation.
cplx refractionFreeQ(const cplx& P, const cplx& z);

// s(q): the square root of q with argument in (-pi/4, 3pi/4].
cplx rootS(const cplx& q);

// Coefficient of the kind-K integral: i AK, i AK / 2, -i AK / 4.
cplx kindCoefficient(int K, double AK);

// Phi_K at the height z, for the ray parameter P.
cplx antiderivative(int K, const cplx& P, const cplx& z);

// I_K(za -> zb) = coefficient * (Phi_K(zb) - Phi_K(za)).
cplx segmentIntegral(int K, const cplx& P, const cplx& za, const cplx& zb, double AK);

// The kind-K integral from the turning point to z (finite part for K = 3).
cplx fromTurningPoint(int K, const cplx& P, const cplx& z, double AK);

// The turning point: the height where q vanishes, ln(1 - P) / (2c).
cplx refractionFreeTurningPoint(const cplx& P);

}  // namespace terfld::test
