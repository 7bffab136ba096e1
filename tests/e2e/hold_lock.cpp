// For the fault tests only: holds a data file locked, as another program in
// the middle of a write would. Opens the file's database, takes an exclusive
// lock (exclusive locking mode, a write transaction with one change), says
// "locked" on standard output and keeps the lock until its standard input
// ends; then undoes the change, so the file is as it was.
// Usage: hold_lock FILE
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hold_lock FILE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "hold_lock: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_busy_timeout(db, 10000);
  char* error = nullptr;
  if (sqlite3_exec(db,
                   "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                   " UPDATE counts SET n = n WHERE k = -1;",
                   nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "hold_lock: %s\n", error);
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::printf("released\n");
  return 0;
}
