// The thread check's fixture: platform starts threads.
#include <thread>

void PoolStartsThread() {
  std::thread([] {}).join();
}
