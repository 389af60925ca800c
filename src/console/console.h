// The console seam: standard output, output files, the key wait and the end of the run,
// which each host fills with its system calls, and what every host's console does alike
// (the sinks that keep their first failure, the output files and their check).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_facts.h"
#include "core/services.h"
#include "core/text_stream.h"

namespace zonpel {

// Standard output, output files, the key wait and the end of the run: the console seam
// that each host fills with its system calls.
class HostConsole {
 public:
  virtual ~HostConsole() = default;
  // Standard output as a text stream.
  virtual TextStream& Console() = 0;
  // Creates or empties the file of the name; returns nullptr, and says why on standard
  // error, when it cannot. Bytes go to it exactly. A file that the check set by
  // ForbidOutputFiles refuses (a block device, a drive's image) is never emptied.
  virtual TextStream* OpenOutputFile(const char* name) = 0;
  // What else an output file may not be: check returns why not (empty: it may be) for the
  // file as the host finds it and what would write it. It is asked before anything is
  // emptied.
  using OutputFileCheck = std::function<std::string(const FileFacts& file, FileWriter writer)>;
  virtual void ForbidOutputFiles(OutputFileCheck check) = 0;
  // Flushes and closes a stream that OpenOutputFile gave. Returns false when its bytes did
  // not all reach the file (standard error has said why).
  virtual bool CloseOutputFile(TextStream* stream) = 0;
  // The output file name as a file that takes its name only when whole (see WholeFile);
  // nullptr, said on standard error, when it cannot be made or name may not be replaced:
  // what the check set by ForbidOutputFiles refuses, a directory, or anything else but a
  // regular file.
  virtual std::unique_ptr<WholeFile> CreateWholeFile(const char* name) = 0;
  // Flushes standard output, then waits for one key on standard input.
  virtual void WaitKey() = 0;
  // The normal end: flushes standard output, flushes and closes open files, puts the
  // terminal or console back. Returns false when some output failed to go out.
  virtual bool Finish() = 0;
  // Standard output for zonpel's own text (flushed first), and standard error.
  virtual OwnStream OwnOutput() = 0;
  virtual OwnStream OwnErrors() = 0;
  // The width in columns of the terminal or console that standard output is; 0 when it is
  // none (a file, a pipe).
  virtual int TerminalColumns() = 0;
  // Standard output's bytes exactly (flushed first), and whether standard error is a
  // terminal or console.
  virtual ByteSink* OutputBytes() = 0;
  virtual bool ErrorsAtTerminal() = 0;
  // See DosServices::ErrorColumns.
  virtual int ErrorColumns() { return 80; }
  // See DosServices::ScreenTerminal.
  virtual Terminal* ScreenTerminal() { return nullptr; }
};

// The sink of an output file, which Close ends.
class FileSink : public ByteSink {
 public:
  // Closes the file; false (standard error has said why) when its bytes did not all reach
  // it.
  virtual bool Close() = 0;
};

// What a sink of standard output or of an output file does alike on every host: it keeps
// its first failure, takes nothing after it, and says it on standard error, except a closed
// pipe on standard output, which is no news (a filter just ends).
class ReportingSink : public FileSink {
 public:
  // name: the output file's path for the line on standard error, or nullptr for standard
  // output. errors: where that line goes.
  ReportingSink(const char* name, OwnStream errors)
      : name_(name == nullptr ? "" : name), standardOutput_(name == nullptr), errors_(errors) {}

  bool Failed() const override { return error_ != 0; }
  // Where the line on a failure goes, once standard error is there.
  void SayFailuresOn(const OwnStream& errors) { errors_ = errors; }

 protected:
  // Takes the first failure: the host's error number (not 0), whether it is a closed pipe,
  // and the host's message for it.
  void Fail(int64_t error, bool closedPipe, const std::string& why);
  int64_t Error() const { return error_; }

 private:
  std::string name_;
  bool standardOutput_;
  OwnStream errors_;
  int64_t error_ = 0;
};

// What every console does with its output files: the check that refuses some, said in the
// same words on every host, and the files open, each a sink of the host's and its stream.
class OutputFiles {
 public:
  void Forbid(HostConsole::OutputFileCheck check) { check_ = std::move(check); }
  // Whether the check refuses file as the output file name; says why on errors when it does.
  bool Refused(const char* name, const FileFacts& file, const OwnStream& errors) const;
  // Why the check refuses file, "" when it does not.
  std::string Refusal(const FileFacts& file, FileWriter writer = FileWriter::Dump) const {
    return check_ ? check_(file, writer) : std::string();
  }
  // Why an existing file may not be replaced by a WholeFile, "" when it may: what the check
  // refuses, a directory, anything else but a regular file (a device, a FIFO).
  std::string ReplaceRefusal(const FileFacts& file) const;
  // Keeps the sink of a file just opened, and gives its stream.
  TextStream* Add(std::unique_ptr<FileSink> sink);
  // Flushes and closes the stream that Add gave; false when its bytes did not all go out.
  bool Close(TextStream* stream);
  // Closes every file still open; false when one lost bytes.
  bool CloseAll();

 private:
  struct File {
    explicit File(std::unique_ptr<FileSink> sink) : Sink(std::move(sink)), Stream(*Sink) {}
    std::unique_ptr<FileSink> Sink;
    TextStream Stream;
  };
  HostConsole::OutputFileCheck check_;
  std::vector<std::unique_ptr<File>> files_;
};

// A console that keeps its output files in OutputFiles, as both hosts' consoles do.
class FileKeepingConsole : public HostConsole {
 public:
  void ForbidOutputFiles(OutputFileCheck check) override { files_.Forbid(std::move(check)); }
  bool CloseOutputFile(TextStream* stream) override { return files_.Close(stream); }

 protected:
  OutputFiles files_;
};

// Says on errors that the output file name cannot be created, and why: the one wording of
// every host.
void SayCannotCreate(const OwnStream& errors, const char* name, const char* why);
// Says on errors that a write to the output file name (nullptr: standard output) failed, and
// why.
void SayCannotWrite(const OwnStream& errors, const char* name, const char* why);

}  // namespace zonpel
