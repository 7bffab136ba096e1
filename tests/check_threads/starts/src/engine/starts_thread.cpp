// The thread check's fixture: a thread started outside platform.
#include <thread>

void StartsThread() {
  std::thread([] {}).join();
}
