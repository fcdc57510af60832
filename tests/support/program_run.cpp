#include "support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace terfld::test {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun runTerfld(const std::string& deck) {
  const std::string exePath = TERFLD_EXE;
  char deckPath[] = "/tmp/terfld-deck-XXXXXX";
  const int fd = mkstemp(deckPath);
  if (fd < 0) throw std::runtime_error("cannot make a temporary deck");
  const bool written = write(fd, deck.data(), deck.size()) == static_cast<ssize_t>(deck.size());
  close(fd);
  if (!written) throw std::runtime_error("cannot write the temporary deck");
  const std::string command = "timeout 120 '" + exePath + "' < '" + deckPath + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + exePath);
  ProgramRun run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.listing.append(buffer, n);
  const int status = pclose(pipe);
  unlink(deckPath);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace terfld::test
