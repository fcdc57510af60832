// Runs the terfld executable with command-line arguments, for the tests of
// the options: standard output and standard error apart, and the exit
// status; scratch folders for the files the options write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace terfld::test {

struct CommandRun {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status; -1 when killed, 124 when still running after 120 s
};

// Runs TERFLD_EXE with args and deck on standard input, without a shell.
// With path set, PATH is replaced by it in the program's environment.
CommandRun runTerfldWith(const std::vector<std::string>& args, const std::string& deck,
                         const std::optional<std::string>& path = std::nullopt);

// Runs a bash command line, with the deck on its standard input and the
// path of the terfld executable in the variable TERFLD, for the runs that
// need redirections or signals as a user's shell makes them.
CommandRun runShell(const std::string& script, const std::string& deck = "");

// A fresh folder under /tmp, removed with everything in it at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes text to a file, with the execute bits when asked (a stand-in tool).
void writeFile(const std::string& path, const std::string& text, bool executable = false);

bool fileExists(const std::string& path);

}  // namespace terfld::test
