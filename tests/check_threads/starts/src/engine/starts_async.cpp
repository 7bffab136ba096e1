// The thread check's fixture: a task run outside platform.
#include <future>

int StartsTask() {
  return std::async([] { return 1; }).get();
}
