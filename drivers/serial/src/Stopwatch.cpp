/*
 * Measures time on a clock read through now(); a running watch gives a live value, a stopped one
 * its last span.
 */
#include "drivers/serial/Stopwatch.h"

namespace beacon::serialdrv {

void Stopwatch::Start()
{
    start_ = now();
    elapsed_ = 0;
    running_ = true;
}

void Stopwatch::Stop()
{
    elapsed_ = now() - start_;
    running_ = false;
}

double Stopwatch::Elapsed() const { return running_ ? now() - start_ : elapsed_; }

} // namespace beacon::serialdrv
