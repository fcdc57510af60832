/*
 * Starts a child process with its standard streams tied to files in a scratch folder, so neither
 * side can block on a full pipe. The direct run and the bash run differ only in the program,
 * arguments and environment they pass to one shared routine. That routine writes the deck, spawns,
 * polls until the child ends or its time is up, and reads the output files back before the folder
 * is removed on return.
 */
#include "support/command_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/program_run.h"

extern char** environ;

namespace terfld::test {

namespace {

// A scratch file holding text (the deck) or receiving output.
std::string scratchFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  writeFile(path, text);
  return path;
}

// Copies the parent's entries, dropping the old PATH only when a new one is given, so the child
// never sees two. An empty string still counts as given and yields "PATH=".
std::vector<std::string> environmentWith(const std::optional<std::string>& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (path && entry.starts_with("PATH=")) continue;
    env.push_back(entry);
  }
  if (path) env.push_back("PATH=" + *path);
  return env;
}

// The pointers lead into the caller's strings, so texts must outlive the spawn and stay unmodified
// until then. The closing null marks the end of the array for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for the child, killing it after 120 s (then 124, as timeout(1) says).
int waitWithLimit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal has no exit code and gives -1.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // A blocking wait after the kill reaps the child, so no zombie is left behind.
      waitpid(pid, &status, 0);
      return 124;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs program with argv and the environment env, the deck on standard
// input, and collects what it writes.
CommandRun runCollecting(const std::string& program, std::vector<std::string> argv,
                         std::vector<std::string> env, const std::string& deck) {
  const ScratchDir io;
  const std::string in = scratchFile(io.path(), "deck", deck);
  // Both output files must exist before the spawn, because the open actions below do not pass
  // O_CREAT.
  const std::string out = scratchFile(io.path(), "out", "");
  const std::string err = scratchFile(io.path(), "err", "");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envPointers = pointersTo(env);
  pid_t pid = 0;
  // posix_spawn returns an error number, and it takes program as a path without searching PATH, so
  // a replaced PATH affects only what the child itself looks up.
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot run " + program);
  CommandRun run;
  run.status = waitWithLimit(pid);
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

}  // namespace

CommandRun runTerfldWith(const std::vector<std::string>& args, const std::string& deck,
                         const std::optional<std::string>& path) {
  std::vector<std::string> argv{TERFLD_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCollecting(TERFLD_EXE, argv, environmentWith(path), deck);
}

CommandRun runShell(const std::string& script, const std::string& deck) {
  std::vector<std::string> env = environmentWith(std::nullopt);
  env.push_back("TERFLD=" TERFLD_EXE);
  return runCollecting("/bin/bash", {"bash", "-c", script}, env, deck);
}

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the X's in place, so this has to be a writable array.
  char name[] = "/tmp/terfld-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = name;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& text, bool executable) {
  {
    // The inner block closes the file before its mode changes, so a script can be executed as soon
    // as this returns.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!(file << text)) throw std::runtime_error("cannot write " + path);
  }
  if (executable) chmod(path.c_str(), 0755);
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace terfld::test
