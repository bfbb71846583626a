// The drain-current laws of the junction FET and the GaAs MESFET in closed
// form, which their tests check the devices against.
#pragma once

#include <cmath>

namespace fetlaw {

// Junction FET: the quadratic law with doping tail b (bfac = (1 - b) / (pb -
// vto)) and channel-length modulation; mirrored for vds < 0.
inline double jfet(double vgs, double vds, double beta, double vto, double lambda, double b,
                   double bfac)
{
    if (vds < 0) return -jfet(vgs - vds, -vds, beta, vto, lambda, b, bfac);
    double vgst = vgs - vto;
    if (vgst <= 0) return 0;
    double betap = beta * (1 + lambda * vds);
    if (vgst >= vds)
        return betap * vds * (vds * (bfac * vds - b) + vgst * (2 * b + 3 * bfac * (vgst - vds)));
    return betap * vgst * vgst * (b + vgst * bfac);
}

// MESFET: beta (1 + lambda vds) vgst^2 / (1 + b vgst) times the knee
// 1 - (1 - alpha vds / 3)^3 below 3 / alpha; mirrored for vds < 0.
inline double mes(double vgs, double vds, double beta, double vto, double alpha, double lambda,
                  double b)
{
    if (vds < 0) return -mes(vgs - vds, -vds, beta, vto, alpha, lambda, b);
    double vgst = vgs - vto;
    if (vgst <= 0) return 0;
    double knee = vds < 3 / alpha ? 1 - std::pow(1 - alpha * vds / 3, 3) : 1;
    return beta * (1 + lambda * vds) * vgst * vgst / (1 + b * vgst) * knee;
}

} // namespace fetlaw
