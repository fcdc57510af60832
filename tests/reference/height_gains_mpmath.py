#!/usr/bin/env python3
"""ln h of the height-gain tests' cases, from the height equation
h'' + AK^2 q(z) h = 0 without atmosphere, q(z) = exp(2 z 1.57E-7) - 1 + P0,
h(0) = 1, h'(0) = i AK PSI0, solved by mpmath's Taylor-series integrator in
30 digits straight up the real axis (below the turning point the wanted
solution grows upward, above it neither solution grows against the other).

    python3 tests/reference/height_gains_mpmath.py     (mpmath: Debian's python3-mpmath)

AK and PSI0 are the run's (0.02094395 FREQ, and sqrt(NES - 1) in horizontal,
sqrt(NES - 1)/NES in vertical polarisation, NES = EPSLON - i 18000 SIGMA/FREQ);
the eigenvalues P0 are of the size the runs have, the heights z those of
the flattened earth.
"""
import mpmath as mp

mp.mp.dps = 30

# FREQ (MHz), EPSLON, SIGMA, polarisation (1 V, 2 H), P0, z (m)
CASES = [
    (10.0, 70.0, 5.0, 2, (-0.00015311419966979173, 0.00026525243020959836), 1999.6860657260045),
    (10.0, 70.0, 5.0, 2, (-0.00044438918341478434, 0.00077007607813859452), 1999.6860657260045),
    (10.0, 70.0, 5.0, 2, (-0.00078143025330035059, 0.001354611239239025), 1999.6860657260045),
    (1.0, 70.0, 1.0e5, 2, (-0.00071053314494123334, 0.001231610716354613), 49.999803751024125),
    (300.0, 70.0, 5.0, 1, (-1.6405066281893615e-05, 2.6781474390181621e-05), 999.92150821516759),
    (300.0, 70.0, 5.0, 1, (-5.4432921938296088e-05, 9.2646652770167096e-05), 999.92150821516759),
]


def surface_term(freq, epsilon, sigma, polarisation):
    nes = mp.mpc(epsilon, -18000 * sigma / freq)
    psi = mp.sqrt(nes - 1)
    return psi if polarisation == 2 else psi / nes


def ln_height_gain(freq, epsilon, sigma, polarisation, p0, z):
    ak = mp.mpf(0.02094395) * freq
    psi = surface_term(freq, epsilon, sigma, polarisation)
    p0 = mp.mpc(*p0)
    inv_a = mp.mpf(1.57e-7)

    def slope(x, y):  # in x = height / z, so that the interval is [0, 1]
        q = mp.exp(2 * x * z * inv_a) - 1 + p0
        return [y[1] * z, -ak**2 * q * y[0] * z]

    u = mp.odefun(slope, 0, [mp.mpc(1), 1j * ak * psi])(1)[0]
    return mp.log(u)


if __name__ == "__main__":
    for case in CASES:
        lnh = ln_height_gain(*case)
        print(f"{case[0]:g} MHz, {case[2]:g} S/m, P0 {case[4]}: ln h = "
              f"{float(lnh.real):.12f} {float(lnh.imag):+.12f}i (mod 2 pi i)")
