// For the end-to-end tests only: holds a program in the middle of writing
// an output. Watches the descriptors of process PID until one is open on a
// file whose path starts with PREFIX and that holds at least BYTES bytes,
// then stops the process (SIGSTOP) and prints that file's path. The test
// lets it go on with SIGCONT. Without a race, the test starts the program
// stopped (a shell that stops itself, then replaces itself with the
// program): this helper lets it go on (SIGCONT) only once it is watching,
// and then watches without sleeping. Exit status 1 when the process ended,
// or never held such a file within SECONDS (default 60).
// Usage: stop_mid_write PID PREFIX BYTES [SECONDS]
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The path of a descriptor of the process open on a file of the prefix
// holding at least `bytes`; empty when none is.
std::string HeldFile(const std::string& fds, const std::string& prefix, long long bytes) {
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string fd = fds + e->d_name;
    char target[4096];
    const ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    struct stat info {};
    if (std::string(target).rfind(prefix, 0) == 0 && stat(fd.c_str(), &info) == 0 &&
        info.st_size >= bytes) {
      found = target;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Whether the process is still running (not ended, nor a zombie waiting
// for its parent).
bool Running(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (f == nullptr) return false;
  char line[512] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* close = read ? std::strrchr(line, ')') : nullptr;
  return close != nullptr && close[1] == ' ' && close[2] != 'Z' && close[2] != 'X';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: stop_mid_write PID PREFIX BYTES [SECONDS]\n");
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
  const std::string prefix = argv[2];
  const long long bytes = std::atoll(argv[3]);
  const double seconds = argc > 4 ? std::atof(argv[4]) : 60.0;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (bool first = true;; first = false) {
    const std::string held = HeldFile(fds, prefix, bytes);
    if (!held.empty()) {
      kill(pid, SIGSTOP);
      std::printf("%s\n", held.c_str());
      return 0;
    }
    if (first) kill(pid, SIGCONT);
    if (!Running(pid)) return 1;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (static_cast<double>(now.tv_sec - start.tv_sec) > seconds) return 1;
    sched_yield();
  }
}
