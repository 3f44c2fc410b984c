// Files the tools write, written so that nothing half-done is ever left under a
// name the user gave, whatever signal arrives.
//
// A new file is written under a temporary name of its own beside its target:
// created exclusively (a name planted there is never followed or reused), with
// the permissions an ordinary new file gets, and renamed into place only once it
// is complete. The stop signals remove every temporary still open (see
// tool_process.h). Only a regular file, or a symbolic link (the link itself, never
// what it points to), is ever replaced, and only the one seen at the move itself.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

// "-" as a name to write: standard output. Its file is written in the system's
// temporary folder ($TMPDIR, else /tmp) and copied to standard output only once
// complete, so that a run cut short sends nothing on.
bool isStandardOutput(const std::string& path);
// The name as messages show it: "standard output" for "-".
std::string outputName(const std::string& path);

// Whether `path` may take a new file: nothing is there, or `replace` is set and it
// is a regular file or a symbolic link; for "-", standard output is open for
// writing and no terminal. Otherwise false, with one line saying why ("NAME
// exists (--force replaces it)", "cannot write NAME: it is a folder", ...).
bool checkTarget(const std::string& path, bool replace, std::string& error);

// Whether a new file can be made in the folder that holds `path`: tries it with a
// temporary file that is removed at once. The reason names `path`.
bool checkFolder(const std::string& path, std::string& error);

// How moveIntoPlace went: not at all; not at all, and what now has the name
// `from` is not the new file but what a race swapped in (it is not the caller's
// to remove); onto a name where nothing was; over the file or link there, which
// now has the name `from` (the caller removes it or puts it back); over the file
// or link there, which is gone (a file system that cannot exchange two names).
enum class Placed { no, overtaken, intoEmptyName, exchanged, replaced };

// Moves the complete file at `from` to `target`, where only nothing at all, or
// with `replace` a regular file or a link, may stand at the moment of the move:
// whatever came to stand there after any earlier look is never replaced. On
// failure says why in one line ("NAME exists (--force replaces it)", "cannot
// write NAME: it is a FIFO", ...).
Placed moveIntoPlace(const std::string& from, const std::string& target, bool replace,
                     std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an unfinished file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file beside `target`.
  bool open(const std::string& target, std::string& error);
  // Appends bytes; a failure is kept and reported by close() as well.
  bool write(const void* bytes, size_t count, std::string& error);
  // Ends the writing (with `durable`, on the disk itself); the file stays under
  // its temporary name.
  bool close(bool durable, std::string& error);
  // Closes and moves the file into place: over an existing regular file or link
  // with `replace`, never over anything else.
  bool commit(bool replace, std::string& error);
  // Removes the temporary file, finished or not.
  void abandon();
  // Forgets the temporary name without removing what is there now (the caller
  // has moved it, or will remove it itself).
  void release();

  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  int descriptor() const { return descriptor_; }
  uint64_t size() const { return size_; }

 private:
  bool copyToStandardOutput(std::string& error);

  std::string target_, temporary_;
  int descriptor_ = -1;
  int slot_ = -1;
  uint64_t size_ = 0;
  bool failed_ = false;
  std::string failure_;
};

// Holds the stop signals back on this thread while it lives: a step
// that must not be cut in two (moving a pair of files into place) runs under it,
// and a signal that came meanwhile takes effect after it.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace tool
