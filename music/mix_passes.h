#pragma once
// The mixer's inner passes: one voice's sample read with linear interpolation at fixed-point
// positions, times a gain per side, added into float stereo frames. Every form of pass gives
// exactly the values of the one-frame rule.

#include <cstdint>

namespace vorlane {

// The gains of a run of frames; with a ramp they step by stepLeft and stepRight after each frame.
struct FrameGains {
    float left = 0.0f;
    float right = 0.0f;
    float stepLeft = 0.0f;
    float stepRight = 0.0f;
};

// Adds n frames into out: frame k reads the sample at position q + k x dq (32.32 fixed point),
// value = s0 + t (s1 - s0) with t the top 31 bits of the fraction, and adds value x gain to each
// side; with ramp the gains then step, and `gains` is left at the gains after the last frame.
// Entries before data[0] (only a loop starting at 0 reaches them) read as data[0].
// Returns q + n x dq.
std::int64_t MixFrames(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                       FrameGains& gains, bool ramp);

// As MixFrames with a ramp, but frame k takes gains + k x step, formed at once instead of by k
// rounded additions (tracker mode's ramps): the values differ from the stepped ones in the last bits,
// and many frames' gains come without waiting on each other. `gains` is left at gains + n x step.
std::int64_t MixFramesLinearRamp(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                                 std::int64_t dq, FrameGains& gains);

// Which passes MixFrames uses: the widest the processor has (the default), or the baseline ones
// every x86-64 processor has. Both give the same values; tests compare them.
enum class MixPasses { Widest, Baseline };
void SelectMixPasses(MixPasses passes);

}  // namespace vorlane
