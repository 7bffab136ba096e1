// Registration of msg build and msg dump, and what they run.
#include "apps/hvtool/msg/msg_commands.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "apps/hvtool/commands.h"
#include "apps/hvtool/data/definition.h"
#include "platform/replacement_file.h"
#include "screen/message_source.h"

namespace hv::tool {
namespace {

// An empty file is a success and leaves bytes empty: inserting an empty buffer sets failbit on s,
// which nobody looks at, and only the state of in decides the result. Binary mode keeps CR LF
// pairs and code page 437 bytes as they are on disk.
bool ReadWhole(const std::string& path, std::string& bytes) {
  if (IsDirectory(path)) return false;  // it opens, and reads as nothing
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

}  // namespace

// Goes from text to messages to file bytes, all in memory, and touches outFile only as its last
// step, so a source that cannot be read or parsed leaves an existing outFile as it was.
int RunMsgBuild(const std::string& source, const std::string& outFile, std::ostream& out,
                std::ostream& err) {
  std::string text, bytes, error;
  std::vector<MessageText> messages;
  if (!ReadWhole(source, text)) {
    err << "hvtool: msg build: cannot read " << source << "\n";
    return 1;
  }
  // The || stops at the first step that fails, so BuildMessageFile sees only messages that parsed
  // in full, and error is the text of the step that failed.
  if (!ParseMessageSource(text, messages, error) || !BuildMessageFile(messages, bytes, error)) {
    err << "hvtool: msg build: " << source << ": " << error << "\n";
    return 1;
  }
  // Whole or not at all, never through what stands at OUT's temporary name.
  if (const int failed = ReplaceFileContent(outFile, bytes); failed != 0) {
    err << "hvtool: msg build: cannot write " << outFile << " (error " << failed << ")\n";
    return 1;
  }
  out << "built " << outFile << ": " << messages.size() << " messages\n";
  return 0;
}

// The way back of RunMsgBuild, through the same MessageText list. The source is formatted whole
// before the first byte goes to out, so a failure leaves no half dump in a redirected file.
int RunMsgDump(const std::string& file, std::ostream& out, std::ostream& err) {
  std::string bytes, source, error;
  std::vector<MessageText> messages;
  if (!ReadWhole(file, bytes)) {
    err << "hvtool: msg dump: cannot read " << file << "\n";
    return 1;
  }
  if (!ReadMessageFile(bytes, messages, error) || !FormatMessageSource(messages, source, error)) {
    err << "hvtool: msg dump: " << file << ": " << error << "\n";
    return 1;
  }
  out << source;
  return 0;
}

// Nothing runs here: CLI11 calls the callbacks during app.parse. They keep a reference to
// exitCode, which must therefore outlive the parse.
void AddMsgCommands(CLI::App& app, int& exitCode) {
  struct Options {
    std::string source, out, file;
  };
  // The options bind to the strings inside this object, and parsing fills them after this function
  // has returned. The callbacks' copies of the pointer keep it alive until then.
  auto o = std::make_shared<Options>();
  CLI::App* msg = app.add_subcommand("msg", "Build a message file from its text, or dump one");
  msg->require_subcommand(1);
  msg->footer(
      "Examples:\n"
      "  hvtool msg build messages.txt HVHELP.DAT\n"
      "  hvtool msg dump HVHELP.DAT");

  CLI::App* build = msg->add_subcommand(
      "build",
      "Build a message file. In SOURCE a line \"@@ N\" starts message N and the lines up to "
      "the next \"@@ \" line are its lines (at most 80 bytes each, code page 437); text before "
      "the first \"@@ \" line is ignored");
  build->add_option("SOURCE", o->source, "The text source")->required();
  build->add_option("OUT", o->out, "The message file to write")->required();
  build->footer("Example:\n  hvtool msg build messages.txt HVHELP.DAT");
  build->callback(
      [o, &exitCode] { exitCode = RunMsgBuild(o->source, o->out, std::cout, std::cerr); });

  CLI::App* dump =
      msg->add_subcommand("dump", "Write a message file's text source to standard output");
  dump->add_option("FILE", o->file, "The message file")->required();
  dump->footer("Example:\n  hvtool msg dump HVHELP.DAT > messages.txt");
  dump->callback([o, &exitCode] { exitCode = RunMsgDump(o->file, std::cout, std::cerr); });
}

}  // namespace hv::tool
