// For the signal tests only: a library preloaded into hvexport
// (LD_PRELOAD) that holds the process at one moment of its life, so that a
// signal can be sent exactly then, and lets it go on afterwards.
//
// HV_PAUSE_AT names the moment: "start" (the libraries' start-up code,
// before main), "chdir" (the hand-over's change to the home directory, after
// the last file) or "execv" (the hand-over itself). On reaching it the
// process creates HV_PAUSE_DIR/reached and waits, at most 60 s, until
// HV_PAUSE_DIR/go exists. It pauses once: the variable is removed then, so
// that the next program does not pause again.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool PauseWanted(const char* moment) {
  const char* at = std::getenv("HV_PAUSE_AT");
  return at != nullptr && std::strcmp(at, moment) == 0;
}

void Pause() {
  const char* dir = std::getenv("HV_PAUSE_DIR");
  unsetenv("HV_PAUSE_AT");
  if (dir == nullptr) return;
  const std::string reached = std::string(dir) + "/reached";
  const std::string go = std::string(dir) + "/go";
  const int fd = open(reached.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  // A caught signal cuts a sleep short; the wait goes on.
  for (int waited = 0; waited < 60000 && access(go.c_str(), F_OK) != 0; ++waited) {
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
}

[[gnu::constructor]] void PauseAtStart() {
  if (PauseWanted("start")) Pause();
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int chdir(const char* path) {
  static const auto next = Next<int (*)(const char*)>("chdir");
  if (PauseWanted("chdir")) Pause();
  return next(path);
}

extern "C" int execv(const char* path, char* const argv[]) {
  static const auto next = Next<int (*)(const char*, char* const[])>("execv");
  if (PauseWanted("execv")) Pause();
  return next(path, argv);
}
