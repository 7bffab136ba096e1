/*
 * Turns what a salvage counted into a loss figure, an exit status and the text of the report.
 * Report takes its last line from ExitStatus and its loss from Found, and both work from the
 * fields as they stand, so the tally has to be complete before it is asked. A fatal reason
 * outranks every count.
 */
#include "apps/hvtool/data/salvage_tally.h"

namespace hv::tool {
namespace {

void List(std::string& out, const std::string& word, const std::vector<DamagedPlace>& places) {
  for (const DamagedPlace& p : places)
    out += "  at " + word + " " + std::to_string(p.offset) + ": " + p.why +
           (p.pages > 1 ? " (" + std::to_string(p.pages) + " pages)" : "") + "\n";
}

// Adds up pages, not places, since one place can stand for a run: places of 1 and 3 pages make 4.
uint64_t Pages(const std::vector<DamagedPlace>& places) {
  uint64_t n = 0;
  for (const DamagedPlace& p : places) n += p.pages;
  return n;
}

}  // namespace

// Kept doubtful records are already in recovered, so adding them again would hide a loss.
uint64_t SalvageTally::Found() const {
  return recovered + setApart.size() + (doubtfulKept ? 0 : doubtful.size());
}

int SalvageTally::ExitStatus() const {
  if (!fatal.empty()) return 2;
  // Doubtful records spoil the result even when kept, and so does a count that is unknown or old,
  // because completeness cannot then be shown.
  const bool whole = skippedPages.empty() && doubtful.empty() && brokenChains.empty() &&
                     setApart.empty() && countKnown && countCurrent && recovered == claimed;
  return whole ? 0 : 1;
}

std::string SalvageTally::Report() const {
  std::string out = "salvage of " + source + " into " + destination + "\n";
  if (!what.empty()) out += "file: " + what + "\n";
  for (const std::string& n : notes) out += "note: " + n + "\n";
  if (!fatal.empty()) {
    out += "not readable: " + fatal + "\nno new file was written\nexit status: 2\n";
    return out;
  }
  if (pagesKnown) {
    out += "pages read: " + std::to_string(pagesRead) + "\n";
    out += "pages skipped: " + std::to_string(Pages(skippedPages)) + "\n";
    List(out, placeWord, skippedPages);
  }
  out += "records recovered: " + std::to_string(recovered) + "\n";
  const std::string claim = countKnown ? std::to_string(claimed) : "unknown";
  out += "records the file claims: " + claim +
         (countKnown && !countCurrent ? " (from an older copy of its control record)" : "") + "\n";
  // The counts are unsigned: with 100 claimed and 103 found, a plain subtraction would wrap, so
  // the loss is given as 0.
  if (!countKnown)
    out += "records lost: unknown\n";
  else
    out += "records lost: " + std::to_string(claimed > Found() ? claimed - Found() : 0) + "\n";
  out += "records in doubt: " + std::to_string(doubtful.size()) +
         (doubtful.empty() ? ""
          : doubtfulKept   ? " (kept)"
                           : " (left out; --keep-doubtful keeps them)") +
         "\n";
  List(out, placeWord, doubtful);
  out += "records with a broken variable part: " + std::to_string(brokenChains.size()) +
         (brokenChains.empty() ? "" : " (their fixed parts kept)") + "\n";
  List(out, placeWord, brokenChains);
  out += "records set apart: " + std::to_string(setApart.size()) +
         (setApart.empty() ? "" : " (in " + duplicatesPath + ")") + "\n";
  List(out, placeWord, setApart);
  const int status = ExitStatus();
  out += "exit status: " + std::to_string(status) +
         (status == 0 ? " (nothing lost)\n" : " (records lost or in doubt)\n");
  return out;
}

}  // namespace hv::tool
