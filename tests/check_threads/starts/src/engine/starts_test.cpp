// The thread check's fixture: a test may start threads of its own.
#include <thread>

void TestStartsThread() {
  std::thread([] {}).join();
}
