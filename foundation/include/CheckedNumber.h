// Numbers from outside data (server replies, files) converted to integers
// without undefined behaviour.
#pragma once

#include <cmath>
#include <limits>

// The number truncated toward zero, or 0 when it is not a number or does not
// fit the integer type.
template <typename Integer>
Integer TruncatedOrZero(double value) {
  const double truncated = std::trunc(value);
  const double upper = std::ldexp(1.0, std::numeric_limits<Integer>::digits);
  const double lower = std::numeric_limits<Integer>::is_signed ? -upper : 0.0;
  if (!(truncated >= lower && truncated < upper)) return 0;
  return static_cast<Integer>(truncated);
}
