// The passthru file: the run's numbered parameters, left by the program that
// started this one.
//
// Each line holds one value between double quotes (only the text between the
// first two quotes counts). Line 1 gives the range "L,F" or "L" (F is then
// 0); the lines after it are parameters F to L. The list PassParams runs
// from F - 20 to L, every parameter without a line being empty, so that the
// device lists below F (-11, -10 - n) exist when F is 0.
#pragma once

#include <cstdint>
#include <string>

#include "environment/run_env.h"

namespace hv {

// The name of the file the program reads.
inline constexpr const char* kPassthruFileName = "HVPASS";

// Reads the passthru file into run.pass (replacing an earlier list) and sets
// run.pass.optionLevel from the first character of parameter 2; returns L,
// the number of the last parameter.
//
// Any failure (the file missing or empty, a quote left open, a range
// outside 16-bit numbers, parameter 2 outside the list) shows
// "Passthru file unusable: " and the name, then "  Error#:" and the error
// number, and ends the program at once (ImmediateEnd, exit status 2).
int16_t ReadPassthru(RunEnv& run, const std::string& fileName);

// The number of a range item of line 1: blanks anywhere are ignored, the
// leading number is read and rounded half to even. A value outside 16 bits
// is error 6.
int16_t PassthruRangeNumber(const std::string& text);

}  // namespace hv
