// The thread check's fixture: names that start no thread.
#include <thread>

// A comment may name std::thread.
unsigned Cores() { return std::thread::hardware_concurrency(); }
std::thread::id Me() { return std::this_thread::get_id(); }
