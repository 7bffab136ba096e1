// The thread check's fixture: a POSIX thread started outside platform.
#include <pthread.h>

void StartsPosixThread(pthread_t* thread, void* (*run)(void*)) {
  pthread_create(thread, nullptr, run, nullptr);
}
