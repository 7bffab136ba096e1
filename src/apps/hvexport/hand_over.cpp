/*
 * Copies the hand-over values from and to the shell's environment, with one table of names driving
 * both directions.
 */
#include "apps/hvexport/hand_over.h"

namespace hv {

void ReceiveHandOver(Shell& shell, HandOver& handOver) {
  for (const auto& v : kHandOverVariables) handOver.*v.value = shell.GetEnv(v.name);
}

void PassHandOver(Shell& shell, const HandOver& handOver) {
  for (const auto& v : kHandOverVariables) shell.SetEnv(v.name, handOver.*v.value);
}

}  // namespace hv
