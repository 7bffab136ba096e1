// The thread check's fixture: a thread started by a file on the list.
#include <thread>

void StartsListedThread() {
  std::thread([] {}).join();
}
