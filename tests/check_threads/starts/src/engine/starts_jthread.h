// The thread check's fixture: a thread kept outside platform.
#pragma once

#include <thread>

struct KeepsThread {
  std::jthread worker;
};
