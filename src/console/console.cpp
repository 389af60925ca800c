// What every host's console does alike: its output files, the first failure of a sink,
// and the lines that say them.
#include "console/console.h"

#include <utility>

#include "text/error_line.h"
#include "text/translate.h"

namespace zonpel {

// An empty string means that the file may be replaced. A directory is tested before the other
// kinds so that it gets its own wording.
std::string OutputFiles::ReplaceRefusal(const FileFacts& file) const {
  // A WholeFile is --raw's plain image.
  std::string why = Refusal(file, FileWriter::Raw);
  if (!why.empty()) return why;
  if (file.Kind == FileKind::Directory) return Piece(N_("a directory"));
  if (file.Kind != FileKind::Regular) {
    return Piece(N_("not a regular file, and only a regular file is replaced"));
  }
  return "";
}

bool OutputFiles::Refused(const char* name, const FileFacts& file, const OwnStream& errors) const {
  std::string why = Refusal(file);
  if (why.empty()) return false;
  SayCannotCreate(errors, name, why.c_str());
  return true;
}

TextStream* OutputFiles::Add(std::unique_ptr<FileSink> sink) {
  // Each File has its own heap allocation, so the returned stream pointer stays valid while other
  // files are added or closed; closing this one ends it.
  files_.push_back(std::make_unique<File>(std::move(sink)));
  return &files_.back()->Stream;
}

// The stream is flushed before its sink closes, so that buffered text still reaches the sink. The
// sink's result is kept before erase destroys both. A stream that is not in the list counts as
// closed and gives true.
bool OutputFiles::Close(TextStream* stream) {
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (&(*it)->Stream != stream) continue;
    (*it)->Stream.Flush();
    bool ok = (*it)->Sink->Close();
    files_.erase(it);
    return ok;
  }
  return true;
}

bool OutputFiles::CloseAll() {
  bool ok = true;
  while (!files_.empty()) {
    // Close removes the entry, which is what ends this loop. A failure is remembered but does not
    // stop the remaining files from being closed.
    if (!Close(&files_.back()->Stream)) ok = false;
  }
  return ok;
}

void ReportingSink::Fail(int64_t error, bool closedPipe, const std::string& why) {
  // The error is stored even when nothing is said: a closed pipe on standard output is silent,
  // while on a named file it is still reported.
  error_ = error;
  if (standardOutput_ && closedPipe) return;
  SayCannotWrite(errors_, standardOutput_ ? nullptr : name_.c_str(), why.c_str());
}

void SayCannotCreate(const OwnStream& errors, const char* name, const char* why) {
  ErrorLine(errors)
      .Say(N_("{0}: cannot create the output file: {1}"), {Arg::Shown(name), Arg::Shown(why)})
      .Send();
}

void SayCannotWrite(const OwnStream& errors, const char* name, const char* why) {
  ErrorLine line(errors);
  if (name == nullptr) {
    line.Say(N_("standard output: cannot write: {0}"), {Arg::Shown(why)});
  } else {
    line.Say(N_("{0}: cannot write: {1}"), {Arg::Shown(name), Arg::Shown(why)});
  }
  line.Send();
}

}  // namespace zonpel
