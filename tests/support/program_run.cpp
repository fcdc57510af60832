/*
 * Loads decks and expected listings whole from the source tree, and passes a deck to the general
 * command runner, keeping its output and exit status.
 */
#include "support/program_run.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/command_run.h"

namespace terfld::test {

std::string readFile(const std::string& path) {
  // Binary mode leaves carriage returns and line feeds as stored, for comparisons byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string exampleDeck(const std::string& name) {
  return readFile(std::string(TERFLD_SOURCE_DIR) + "/examples/" + name + ".deck");
}

std::string reviewedListing(const std::string& name) {
  return readFile(std::string(TERFLD_SOURCE_DIR) + "/tests/optics/expected/" + name + ".lst");
}

ProgramRun runTerfld(const std::string& deck) {
  CommandRun run = runTerfldWith({}, deck);
  return {std::move(run.out), run.status};
}

}  // namespace terfld::test
