// Floating-point helpers: binary exponent and power-of-two scaling for the
// determinant of the sparse package, and the complementary error function.
#include <cmath>

#include "simutil.h"

namespace sim {

double logb(double x)
{
    if (x == 0.0) return 0.0;
    double y = 0.0;
    double a = std::fabs(x);
    // Bounded loops: a non-finite argument must not spin forever.
    while (a > 2.0 && std::isfinite(a)) {
        a /= 2.0;
        y += 1.0;
    }
    while (a < 1.0 && a > 0.0) {
        a *= 2.0;
        y -= 1.0;
    }
    return y;
}

double scalb(double x, int n)
{
    if (x == 0.0) return 0.0;
    double factor = n < 0 ? 0.5 : 2.0;
    long k = n < 0 ? -static_cast<long>(n) : n;
    double result = 1.0;
    while (k != 0) {
        if (k & 1) result *= factor;
        factor *= factor;
        k >>= 1;
    }
    return x * result;
}

double erfc(double x)
{
    double t = 1.0 / (1.0 + 0.3275911 * x);
    return t *
           (0.254829592 +
            t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) *
           std::exp(-x * x);
}

} // namespace sim

int truncateToInt(double value)
{
    if (value != value) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}
