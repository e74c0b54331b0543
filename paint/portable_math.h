#pragma once
// Elementary functions built from + - * / and sqrt only, so that hashed pixel paths give the
// same bits with every C library (glibc and the Windows runtime round sin, pow and atan2
// differently in the last place). Accurate to a few ulp of double over the ranges we use.

#include <cmath>

namespace velmo::portable {

inline constexpr double kPi = 3.14159265358979323846;

// e^x for |x| below about 700.
inline double Exp(double x) {
  if (x > 700.0) x = 700.0;
  if (x < -700.0) return 0.0;
  const double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  const double k = std::floor(x * 1.44269504088896338700 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2
  double term = 1.0, sum = 1.0;
  for (int i = 1; i < 22; ++i) {
    term *= r / i;
    sum += term;
  }
  return std::ldexp(sum, int(k));
}

// Natural logarithm for x > 0 (returns -745 for x <= 0 so callers never see a NaN).
inline double Log(double x) {
  if (!(x > 0.0)) return -745.0;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;  // |s| < 0.172
  double term = s, sum = 0.0;
  for (int k = 0; k < 16; ++k) {
    sum += term / (2 * k + 1);
    term *= s2;
  }
  return 2.0 * sum + e * 0.69314718055994530942;
}

// x^y for x >= 0; whole exponents up to 64 multiply exactly the way a person would by hand.
inline double Pow(double x, double y) {
  if (x <= 0.0) return y == 0.0 ? 1.0 : 0.0;
  if (y == std::floor(y) && y >= 0.0 && y <= 64.0) {
    double r = 1.0, b = x;
    for (int n = int(y); n > 0; n >>= 1) {
      if (n & 1) r *= b;
      b *= b;
    }
    return r;
  }
  return Exp(y * Log(x));
}

namespace detail {
// sin and cos of r with |r| <= pi / 4.
inline double SinSmall(double r) {
  const double r2 = r * r;
  double term = r, sum = r;
  for (int i = 1; i < 12; ++i) {
    term *= -r2 / ((2 * i) * (2 * i + 1));
    sum += term;
  }
  return sum;
}
inline double CosSmall(double r) {
  const double r2 = r * r;
  double term = 1.0, sum = 1.0;
  for (int i = 1; i < 12; ++i) {
    term *= -r2 / ((2 * i - 1) * (2 * i));
    sum += term;
  }
  return sum;
}
// Splits x into a quarter-turn count and a remainder in [-pi/4, pi/4].
inline double Reduce(double x, int& quadrant) {
  const double kHalfPiHi = 1.57079632673412561417e+00, kHalfPiLo = 6.07710050650619224932e-11;
  const double q = std::floor(x * 0.63661977236758134308 + 0.5);
  quadrant = int(std::fmod(q, 4.0));
  if (quadrant < 0) quadrant += 4;
  return (x - q * kHalfPiHi) - q * kHalfPiLo;
}
}  // namespace detail

// For |x| up to about 1e6.
inline double Sin(double x) {
  int q = 0;
  const double r = detail::Reduce(x, q);
  switch (q) {
    case 0: return detail::SinSmall(r);
    case 1: return detail::CosSmall(r);
    case 2: return -detail::SinSmall(r);
    default: return -detail::CosSmall(r);
  }
}
inline double Cos(double x) {
  int q = 0;
  const double r = detail::Reduce(x, q);
  switch (q) {
    case 0: return detail::CosSmall(r);
    case 1: return -detail::SinSmall(r);
    case 2: return -detail::CosSmall(r);
    default: return detail::SinSmall(r);
  }
}

inline double Atan(double x) {
  const bool negative = x < 0.0;
  if (negative) x = -x;
  const bool inverted = x > 1.0;
  if (inverted) x = 1.0 / x;
  // Two half-angle steps bring x below tan(pi/16), where the series converges quickly.
  x = x / (1.0 + std::sqrt(1.0 + x * x));
  x = x / (1.0 + std::sqrt(1.0 + x * x));
  const double x2 = x * x;
  double term = x, sum = 0.0;
  for (int k = 0; k < 14; ++k) {
    sum += term / (2 * k + 1);
    term *= -x2;
  }
  double a = 4.0 * sum;
  if (inverted) a = kPi / 2 - a;
  return negative ? -a : a;
}

inline double Atan2(double y, double x) {
  if (x > 0.0) return Atan(y / x);
  if (x < 0.0) return y >= 0.0 ? Atan(y / x) + kPi : Atan(y / x) - kPi;
  if (y > 0.0) return kPi / 2;
  if (y < 0.0) return -kPi / 2;
  return 0.0;
}

}  // namespace velmo::portable
