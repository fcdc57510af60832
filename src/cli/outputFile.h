// The files the options write besides the listing (the CSV file and the
// chart). Each is written under a temporary name in the folder of the file
// it is to become, and renamed over that file only when it is complete: a
// run that fails, or is killed, leaves the file that was there before, or
// none.
#pragma once

#include <string>
#include <utility>

namespace terfld {

// Opens each of the descriptors 0 to 2 that is closed on /dev/null, before
// any file is opened, so that no file of the run can take one of their
// numbers. Standard output is opened for reading only: writing the listing
// into it then fails and is reported, instead of vanishing.
void openStandardDescriptors();

struct OutputFile {
  OutputFile(const char* what_, std::string path_) : what(what_), path(std::move(path_)) {}

  const char* what;  // "CSV file" or "chart", in messages
  std::string path;       // as given; empty when the option was not given
  std::string target;     // the file renamed over at the end: path, its links followed
  std::string temporary;  // the file written during the run; empty when none is open
  int fd = -1;            // open on temporary
};

// "CSV file 'rows.csv'" (or "CSV on standard output" for the path "-"), for
// messages.
std::string describe(const OutputFile& file);

// Why the file cannot be written, checked without opening it (so that a
// FIFO cannot hold the run up): it is the deck or the listing (standard
// input or output), or it exists and is no regular file. Sets target.
// Empty when the file may be written.
std::string targetRefusal(OutputFile& file);

// Whether two checked files would end as the same file.
bool sameTarget(const OutputFile& a, const OutputFile& b);

// Makes the temporary file beside the target, with the target's
// permissions (a new file's: 0666 less the umask). Empty, or the message.
std::string openTemporary(OutputFile& file);

// Renames the complete temporary file over the target. Empty, or the message.
std::string commitOutput(OutputFile& file);

// Closes and removes the temporary file; the target stays as it was.
void discardOutput(OutputFile& file);

// From now on, a signal that ends the program (a broken pipe, an interrupt,
// a hang-up, a termination) first removes the temporary files that are
// open; the program then ends by that signal as it would have. A signal
// ignored when the program started stays ignored.
void removeTemporariesOnSignals();

}  // namespace terfld
