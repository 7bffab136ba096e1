/*
 * Recovers records from one of the engine's SQLite files without touching the original. The source
 * is copied into a work folder, stretched to the length its header claims, and passed through the
 * sqlite3 program's recovery into a second database. From that come first the layout, then the
 * claimed count, and then the records, which are checked against their keys and handed to the
 * output. If the recovery fails for a reason other than a missing program, WalkEngineCopy reads
 * the same copy instead. Fatal errors and notes collect in the tally.
 */
#include "apps/hvtool/data/salvage_engine.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "apps/hvtool/data/salvage_output.h"
#include "engine/key_codec.h"
#include "engine/sqlite_util.h"

// Handed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace hv::tool {
namespace {

// A folder of its own beside the new file, removed with everything in it.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& destination) {
    std::filesystem::path parent = std::filesystem::path(destination).parent_path();
    std::string pattern =
        (parent.empty() ? std::string(".") : parent.string()) + "/.salvage-XXXXXX";
    // mkdtemp fills in the X's in place. When it fails, path_ stays empty, which is the sign
    // SalvageEngine tests for.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~WorkFolder() {
    // The error code form is used because a destructor must not throw; a folder that cannot be
    // removed is left behind quietly.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// True only when the source was read to its end and every byte was written. The target must not
// exist yet, and a failed copy can leave a partial file there for the work folder's removal.
bool CopyFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool done = out >= 0;
  std::vector<char> buffer(1 << 20);
  while (done) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    // An interrupted read is repeated; otherwise 0 is the end of the file and a negative count a
    // failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      done = n == 0;
      break;
    }
    done = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
  }
  ::close(in);
  // Closing can be the first moment a delayed write error shows, so it counts towards the result.
  if (out >= 0 && ::close(out) != 0) done = false;
  return done;
}

// A copy cut short is made as long as its header says, the missing pages
// zeros, so that SQLite reads them as damaged pages instead of refusing
// every table whose root lay in them.
void RestoreLength(const std::string& copy, SalvageTally& tally) {
  const int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  unsigned char head[32] = {};
  struct stat st {};
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
      ::fstat(fd, &st) == 0) {
    // The header stores the page size in two bytes, high byte first; 65536 does not fit and is
    // stored as 1.
    const uint64_t pageSize = head[16] == 0 && head[17] == 1 ? 65536 : (head[16] << 8) | head[17];
    // Four bytes from offset 28, high byte first, give the database's length in pages.
    const uint64_t pages = (uint64_t{head[28]} << 24) | (uint64_t{head[29]} << 16) |
                           (uint64_t{head[30]} << 8) | head[31];
    const uint64_t want = pageSize * pages, have = static_cast<uint64_t>(st.st_size);
    // The count comes from a damaged file, so growth is limited to less than 16 GiB. A part of a
    // page counts as a whole one in the note: 10 pages of 16384 bytes make 163840, and a file of
    // 150000 is reported as 1 page early.
    if (pageSize >= 512 && want > have && want - have < (uint64_t{1} << 34) &&
        ::ftruncate(fd, static_cast<off_t>(want)) == 0)
      tally.notes.push_back("the file ends " +
                            std::to_string((want - have + pageSize - 1) / pageSize) +
                            " pages early: the missing pages are read as damaged ones");
  }
  ::close(fd);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Runs sqlite3 twice: .recover of the copy to SQL text, and the text into
// a new database. Empty, or why it failed.
std::string Recover(const std::string& work, std::string& recovered, bool& missing) {
  const std::string copy = work + "/damaged.db", sql = work + "/recovered.sql";
  const std::string errors = work + "/sqlite3.err";
  recovered = work + "/recovered.db";
  int startError = 0;
  // Pages on the free list are left out, so rows that had been deleted are not brought back from
  // them.
  int rc = RunWithFiles({"sqlite3", copy, ".recover --ignore-freelist"}, "/dev/null", sql, errors,
                        startError);
  // A missing program is told apart because the caller ends there, while other failures send it to
  // its second way of reading.
  missing = rc < 0 && startError == ENOENT;
  if (missing)
    return "the sqlite3 program is missing: the engine's own files are salvaged with its "
           ".recover (Debian's sqlite3 package: apt-get install sqlite3)";
  if (rc < 0)
    return std::string("the sqlite3 program cannot be started: ") + std::strerror(startError);
  if (rc != 0) return "sqlite3 .recover failed: " + FirstLine(errors);
  // The SQL text becomes the standard input of the second run, which creates the new database as
  // it executes it.
  rc = RunWithFiles({"sqlite3", recovered}, sql, "/dev/null", errors, startError);
  if (rc != 0) return "sqlite3 could not build the recovered database: " + FirstLine(errors);
  return {};
}

bool HasTable(sqlite3* db, const std::string& name) {
  engine::Statement s;
  if (s.Prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1") != SQLITE_OK)
    return false;
  sqlite3_bind_text(s.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
  return s.Step() == SQLITE_ROW;
}

}  // namespace

// The layout stored in the file is preferred; the definition steps in when the table, its row or a
// parsable text is lacking. Without either the salvage ends, since records cannot be checked
// without a layout.
bool RecoveredLayout(sqlite3* db, const engine::FileLayout* definition, engine::FileLayout& layout,
                     SalvageTally& tally) {
  engine::Statement s;
  if (HasTable(db, "structure") &&
      s.Prepare(db, "SELECT spec FROM structure WHERE id = 1") == SQLITE_OK &&
      s.Step() == SQLITE_ROW) {
    size_t size = 0;
    const char* spec = s.Blob(0, size);
    if (spec != nullptr && engine::ParseCreateStructure(spec, size, layout) == 0) return true;
  }
  if (definition == nullptr) {
    tally.fatal =
        "its structure cannot be recovered: give its definition (--dictionary, "
        "--definition)";
    return false;
  }
  tally.notes.push_back("its structure cannot be recovered: the definition's layout is used");
  layout = *definition;
  return true;
}

void ReadClaim(sqlite3* db, SalvageTally& tally) {
  engine::Statement s;
  // The type is checked too, because a recovered row can hold something other than a number.
  // Losing the count costs only a note, not the salvage.
  if (HasTable(db, "counts") && s.Prepare(db, "SELECT n FROM counts WHERE k = -1") == SQLITE_OK &&
      s.Step() == SQLITE_ROW && sqlite3_column_type(s.get(), 0) == SQLITE_INTEGER) {
    tally.countKnown = tally.countCurrent = true;
    tally.claimed = static_cast<uint64_t>(s.Int(0));
  } else {
    tally.notes.push_back("its record count cannot be recovered");
  }
}

bool IsRecordRow(const engine::FileLayout& layout, const char* key, size_t keySize,
                 const std::string& data, std::string& scratch) {
  const bool variable = (layout.fileFlags & engine::fileflag::kVariableLength) != 0;
  // The length is tested before the key is built, because the key's parts are read from the
  // record's bytes. A variable-length record may be longer than the fixed part but not shorter.
  if (variable ? data.size() < layout.recordLength : data.size() != layout.recordLength)
    return false;
  scratch.clear();
  // With no keys, or when encoding fails, scratch stays empty and the row passes only if its
  // stored key is empty as well.
  if (!layout.keys.empty() && !engine::EncodeRecordKey(layout.keys[0], data.data(), scratch))
    scratch.clear();
  return scratch.size() == keySize &&
         (keySize == 0 || std::memcmp(scratch.data(), key, keySize) == 0);
}

namespace {

// Every recovered record, in the order of its address: the record table's
// rows, then those of pages no table holds any longer (the lost-and-found
// table's rows of three fields that are records of the layout).
void ReadRecords(sqlite3* db, const engine::FileLayout& layout, bool keepDoubtful,
                 SalvageOutput& output, SalvageTally& tally) {
  std::string sql;
  // The fourth column marks where a row came from: 0 for the record table, 1 for the
  // lost-and-found table.
  if (HasTable(db, "k0")) sql = "SELECT key, id, data, 0 FROM k0";
  if (HasTable(db, "lost_and_found"))
    sql += std::string(sql.empty() ? "" : " UNION ALL ") +
           "SELECT c0, c1, c2, 1 FROM lost_and_found WHERE nfield = 3";
  engine::Statement s;
  // Sorting by address and then by origin puts the record table's row ahead of a stray copy, so
  // the loop can find repeats by looking at the last record kept.
  if (sql.empty() || s.Prepare(db, sql + " ORDER BY 2, 4") != SQLITE_OK) {
    tally.fatal = "no table of its records can be recovered";
    return;
  }
  std::string data, previous, scratch;
  int64_t last = 0;
  uint64_t orphans = 0;
  while (s.Step() == SQLITE_ROW) {
    sqlite3_stmt* row = s.get();
    const bool lost = s.Int(3) != 0;
    size_t keySize = 0, dataSize = 0;
    const char* key = s.Blob(0, keySize);
    const char* bytes = s.Blob(2, dataSize);
    const int64_t id = s.Int(1);
    // A usable row has a positive integer address and a blob of data. Anything else is given empty
    // data below and cannot pass as a record.
    const bool shaped = sqlite3_column_type(row, 1) == SQLITE_INTEGER && id > 0 &&
                        sqlite3_column_type(row, 2) == SQLITE_BLOB;
    data.assign(bytes != nullptr ? bytes : "", shaped ? dataSize : 0);
    const bool record = shaped && IsRecordRow(layout, key, keySize, data, scratch);
    if (lost && !record) continue;  // a row of another table
    std::string doubt = record ? "" : "its key does not match its bytes";
    // An identical copy is dropped without a word. The same address with different bytes is in
    // doubt, because only one of the two can be current.
    if (id == last && data == previous) continue;  // the same record once more
    if (id == last && doubt.empty()) doubt = "a second record with this address";
    if (!doubt.empty()) {
      tally.doubtful.push_back({static_cast<uint64_t>(id), doubt});
      // A row without a usable address or data is listed as doubtful but not written, even when
      // doubtful records are kept.
      if (!keepDoubtful || !shaped) continue;
    }
    orphans += lost ? 1 : 0;
    // Updated only for records that are kept, so later rows are compared with what was actually
    // written.
    last = id;
    previous = data;
    output.Add(static_cast<uint64_t>(id), data);
  }
  if (orphans > 0)
    tally.notes.push_back(std::to_string(orphans) +
                          " records came back from pages that no table held any longer");
}

}  // namespace

void SalvageEngine(const std::string& source, const std::string& destination,
                   const engine::FileLayout* definition, bool keepDoubtful, SalvageTally& tally) {
  tally.what = "the engine's own file (SQLite)";
  tally.placeWord = "address";
  tally.doubtfulKept = keepDoubtful;
  const WorkFolder work(destination);
  std::string recovered;
  if (work.path().empty()) {
    tally.fatal = "cannot make a work folder beside " + destination;
    return;
  }
  std::error_code ec;
  // A write-ahead log beside the source holds changes not yet in the main file. It is copied under
  // the matching name so that SQLite finds it with the copy; a source without one is normal.
  if (!CopyFile(source, work.path() + "/damaged.db") ||
      (std::filesystem::exists(source + "-wal", ec) &&
       !CopyFile(source + "-wal", work.path() + "/damaged.db-wal"))) {
    tally.fatal = "cannot copy " + source + " to salvage it";
    return;
  }
  // Has to happen before the recovery, which reads the lengthened copy.
  RestoreLength(work.path() + "/damaged.db", tally);
  bool missing = false;
  if (std::string why = Recover(work.path(), recovered, missing); !why.empty()) {
    if (missing) {
      tally.fatal = why;
      return;
    }
    tally.notes.push_back(why + "; the file is read through SQLite's own reads instead");
    WalkEngineCopy(work.path() + "/damaged.db", work.path(), definition, keepDoubtful, tally);
    return;
  }
  sqlite3* db = nullptr;
  if (engine::OpenConnection(recovered, SQLITE_OPEN_READONLY, &db) != SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, so it is closed here too; closing
    // a null one does nothing.
    sqlite3_close(db);
    tally.fatal = "the recovered database cannot be opened";
    return;
  }
  engine::FileLayout layout;
  if (RecoveredLayout(db, definition, layout, tally)) {
    ReadClaim(db, tally);
    SalvageOutput output(destination, tally);
    if (output.Begin(layout)) {
      ReadRecords(db, layout, keepDoubtful, output, tally);
      // When no record table could be read, Finish is skipped, so the output is not completed.
      if (tally.fatal.empty()) output.Finish();
    }
  }
  sqlite3_close(db);
}

// Returns the program's exit code, 128 plus the signal number if a signal ended it (137 for signal
// 9), or -1 if it could not be started or waited for. startError is nonzero only in the first of
// those two.
int RunWithFiles(const std::vector<std::string>& args, const std::string& in,
                 const std::string& out, const std::string& err, int& startError) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Both runs of the recovery use the same error file; emptying it on opening keeps the first
  // run's text out of the second's message.
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into args, which must stay unchanged until the spawn. The interface asks for
  // non-const pointers and a null at the end.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The program is looked up along PATH, and the error number is the return value, not errno.
  startError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (startError != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so the wait is resumed.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace hv::tool
