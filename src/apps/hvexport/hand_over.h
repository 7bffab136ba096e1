// The hand-over values: received from the calling program in environment
// variables, and handed on to the next program the same way.
#pragma once

#include <array>
#include <string>

#include "environment/run_env.h"

namespace hv {

struct HandOverVariable {
  const char* name;
  std::string HandOver::*value;
};

// The seven variables and the value each carries.
inline constexpr std::array<HandOverVariable, 7> kHandOverVariables{{
    {"HV_HOME_DIR", &HandOver::homeDir},
    {"HV_RETURN_DIR", &HandOver::returnDir},
    {"HV_RETURN_PROGRAM", &HandOver::returnProgram},
    {"HV_PROGRAM_TITLE", &HandOver::programTitle},
    {"HV_PROGRAM_PATH", &HandOver::programPath},
    {"HV_DRIVER_NAME", &HandOver::driverName},
    {"HV_DEVICE_NAME", &HandOver::deviceName},
}};

// Every value from its variable; an unset variable gives an empty value.
void ReceiveHandOver(Shell& shell, HandOver& handOver);
// Every variable set to its value, for the program that runs next.
void PassHandOver(Shell& shell, const HandOver& handOver);

}  // namespace hv
