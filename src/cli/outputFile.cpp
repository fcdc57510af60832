/*
 * Writes output files through a temporary file that is renamed over its target, and keeps the
 * names of open temporaries where a signal handler can remove them. targetRefusal must come first,
 * since it fills the target that sameTarget, openTemporary and commitOutput read. openTemporary
 * then creates and records the temporary, and commitOutput or discardOutput ends it and clears its
 * record. Failures come back as message strings, empty on success.
 */
#include "cli/outputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/commandLine.h"

namespace terfld {

namespace {

// The temporary files open at any moment, for the signal handler: a name is
// written before its flag is raised, and the handler reads only raised ones.
struct PendingTemporary {
  char name[PATH_MAX + 1] = {};
  volatile sig_atomic_t active = 0;
};
std::array<PendingTemporary, 2> pending;

void remember(const std::string& name) {
  for (PendingTemporary& slot : pending) {
    // A name longer than PATH_MAX, or one that finds both slots taken, goes unrecorded, so the
    // handler will not remove that file.
    if (slot.active || name.size() > PATH_MAX) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.active = 1;
    return;
  }
}

void forget(const std::string& name) {
  for (PendingTemporary& slot : pending)
    if (slot.active && name == slot.name) slot.active = 0;
}

// Runs once (SA_RESETHAND): the signal, raised again, then ends the program
// by its default action.
void removeTemporariesAndEnd(int signal) {
  for (PendingTemporary& slot : pending)
    if (slot.active) unlink(slot.name);
  // The signal stays blocked while its handler runs, so the raised one is delivered on return,
  // when the default action is back in force.
  raise(signal);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isDescriptor(int fd, const struct stat& file) {
  struct stat open;
  return fstat(fd, &open) == 0 && sameFile(open, file);
}

// The file the path names once its links are followed; a new name stands in
// the folder its folder part resolves to.
std::string resolvedTarget(const std::string& path, bool exists) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (exists) {
    // The error_code overload keeps a failed lookup from throwing; the path then stands as given.
    const fs::path file = fs::canonical(path, error);
    return error ? path : file.string();
  }
  const fs::path name(path);
  // A bare name such as rows.csv has no folder part, so the current folder is resolved instead.
  const fs::path folder = fs::canonical(name.has_parent_path() ? name.parent_path() : ".", error);
  return error ? path : (folder / name.filename()).string();
}

mode_t newFilePermissions() {
  // The mask can be read only by setting it, hence the second call to restore it. A mask of 022
  // gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void openStandardDescriptors() {
  // Ascending order matters: open returns the lowest free number, which is then normally fd
  // itself.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

std::string describe(const OutputFile& file) {
  if (file.path == "-") return std::string(file.what) + " on standard output";
  return std::string(file.what) + " '" + printable(file.path) + "'";
}

std::string targetRefusal(OutputFile& file) {
  struct stat info;
  const bool exists = stat(file.path.c_str(), &info) == 0;
  file.target = resolvedTarget(file.path, exists);
  if (!exists) return "";
  // Device and inode are compared, so a file that the shell redirected output to is recognised
  // under any name.
  if (isDescriptor(STDOUT_FILENO, info))
    return "terfld: the " + describe(file) + " is standard output, where the listing goes";
  if (isDescriptor(STDIN_FILENO, info))
    return "terfld: the " + describe(file) + " is the deck being read";
  if (!S_ISREG(info.st_mode)) return "terfld: the " + describe(file) + " is not a regular file";
  return "";
}

bool sameTarget(const OutputFile& a, const OutputFile& b) {
  // Equal names settle files that do not exist yet, where stat fails; the inode comparison below
  // catches hard links.
  if (a.target == b.target) return true;
  struct stat sa, sb;
  return stat(a.target.c_str(), &sa) == 0 && stat(b.target.c_str(), &sb) == 0 && sameFile(sa, sb);
}

std::string openTemporary(OutputFile& file) {
  const std::filesystem::path target(file.target);
  std::string name =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  struct stat existing;
  const mode_t permissions = stat(file.target.c_str(), &existing) == 0 ? existing.st_mode & 07777
                                                                       : newFilePermissions();
  // Replaces the six X in name with a unique suffix and creates the file with mode 0600, which is
  // why fchmod follows.
  file.fd = mkostemp(name.data(), O_CLOEXEC);
  if (file.fd < 0) return "terfld: cannot write the " + describe(file) + ": " + std::strerror(errno);
  file.temporary = name;
  remember(name);
  (void)fchmod(file.fd, permissions);
  return "";
}

std::string commitOutput(OutputFile& file) {
  if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    // Built before discardOutput, whose close and unlink may change errno.
    const std::string message =
        "terfld: cannot write the " + describe(file) + ": " + std::strerror(errno);
    discardOutput(file);
    return message;
  }
  forget(file.temporary);
  file.temporary.clear();
  return "";
}

void discardOutput(OutputFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.temporary.empty()) return;
  // Unlinked before it is forgotten, so a signal in between still finds the name; a second unlink
  // merely fails.
  unlink(file.temporary.c_str());
  forget(file.temporary);
  file.temporary.clear();
}

void removeTemporariesOnSignals() {
  for (const int signal : {SIGPIPE, SIGINT, SIGHUP, SIGTERM}) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = removeTemporariesAndEnd;
    handler.sa_flags = SA_RESETHAND;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
}

}  // namespace terfld
