/*
 * Evaluates a damped spring from 0 to 1. settleMs gives the time at which its decay envelope has
 * fallen to a thousandth, and from then on progress returns exactly 1.
 */
#include "views/onboarding/OnboardingSpring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double settledRemainder = 0.001;

} // namespace

namespace OnboardingSpring {

double progress(double seconds, double response, double damping)
{
    if (seconds <= 0)
        return 0;
    if (seconds * 1000 >= settleMs(response, damping))
        return 1;
    const double natural = 2 * std::numbers::pi / response;
    const double decay = damping * natural;
    if (damping >= 1)
        return 1 - std::exp(-natural * seconds) * (1 + natural * seconds);
    const double damped = natural * std::sqrt(1 - damping * damping);
    return 1 -
        std::exp(-decay * seconds) *
        (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

int settleMs(double response, double damping)
{
    const double natural = 2 * std::numbers::pi / response;
    const double decay = std::min(damping, 1.0) * natural;
    // ln(1000) divided by the decay rate: response 0.3 and damping 0.825 give a decay of 17.28/s,
    // and 6.908 / 17.28 = 0.3998 s, rounded up to 400 ms.
    return int(std::ceil(std::log(1 / settledRemainder) / decay * 1000));
}

} // namespace OnboardingSpring
