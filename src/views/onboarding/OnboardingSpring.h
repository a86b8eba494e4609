#pragma once

// A damped spring from 0 to 1, given as the time it takes to swing once (response) and how
// strongly it is damped (damping fraction, below 1: it overshoots a little and settles).
namespace OnboardingSpring {

// Where the spring is after the given seconds; 1 once it has settled.
double progress(double seconds, double response, double damping);
// How long it takes to settle within a thousandth of its travel, in milliseconds.
int settleMs(double response, double damping);

} // namespace OnboardingSpring
