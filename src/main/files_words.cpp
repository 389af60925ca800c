// The words after --list or --copy: the drive, the PATHs (every word after "--" is one),
// and the options of the option table that the command takes; the text of both goes out as
// zonpel's own, as the map's does.
#include "main/files_words.h"

#include <cstring>
#include <string>

#include "main/map_words.h"
#include "main/options.h"
#include "text/own_text.h"
#include "text/translate.h"
#include "volume/name_text.h"

namespace zonpel {

namespace {

class OwnFilesOut : public FilesOut {
 public:
  explicit OwnFilesOut(DosServices& dos) : out_(dos.OwnOutput()), err_(dos.OwnErrors()) {}

  // The lines are gathered and written in pieces of at most kPiece bytes.
  void Write(std::string_view utf8) override {
    if (pending_.size() + utf8.size() > kPiece) Flush();
    if (pending_.capacity() < kPiece) pending_.reserve(kPiece);
    pending_ += utf8;
  }
  void Flush() {
    if (!pending_.empty()) WriteOwnText(out_, pending_);
    pending_.clear();
  }
  void Error(const std::string& line) override { WriteOwnText(err_, "zonpel: " + line + "\n"); }
  void Progress(std::string_view utf8) override { WriteOwnText(err_, utf8); }
  bool Failed() const { return out_.Sink != nullptr && out_.Sink->Failed(); }
  OwnEncoding ErrorEncoding() const { return err_.Encoding; }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  OwnStream out_, err_;
  std::string pending_;
};

// A word of the command line as a line may show it: its controls and the characters that
// reorder or hide text escaped.
std::string Escaped(const char* word) {
  std::string shown;
  AppendEscaped(word, shown, true);
  return shown;
}

}  // namespace

bool ReadFilesRequest(FilesOut& out, int argc, char** argv, FilesRequest& request) {
  const char* command = argv[1];
  request.Copy = std::strcmp(command, "--copy") == 0;
  const CommandSet self = request.Copy ? kCopy : kList;
  auto wrong = [&](const std::string& why) {
    out.Error(Worded(N_("{0}: {1}; see zonpel --help"), {command, why}));
    return false;
  };
  if (argc < 3) return wrong(Worded(N_("a drive is expected (such as A:)")));
  HintDriveAfter([&out](const std::string& line) { out.Error(line); }, argc, argv, "PATH");
  const uint8_t drive = DriveIndexOf(argv[2]);
  request.Drive = drive < kFilesDriveLetters ? drive : kFilesDriveLetters;
  bool said = false;  // the reading stopped at a word that visit said was wrong
  const int stop =
      ForEachCommandWord(argc, argv, self, [&](const char* w, const OptionRow* row, int i) {
        if (row == nullptr) {
          if (!request.Copy && !request.Paths.empty()) {
            said = true;
            return wrong(Worded(N_("one PATH is expected, and {0} is a second"), {Escaped(w)}));
          }
          request.Paths.push_back(w);
        } else if (row->Id == OptionId::All) {
          request.All = true;
        } else if (row->Id == OptionId::File && w[2] == '\0' && i + 1 < argc &&
                   (argv[i + 1][0] != '-' || argv[i + 1][1] == '\0')) {
          // "-F out": the folder was meant, and the copy would land in the current one.
          said = true;
          return wrong(Worded(N_("-F takes the folder right after it, as in -F{0} (-F. for the "
                                 "current folder)"),
                              {Escaped(argv[i + 1])}));
        } else if (row->Id == OptionId::File) {
          request.Folder = w[2] == '\0' ? "." : w + 2;
        }
        return true;
      });
  if (said) return false;
  if (stop != 0) {
    return wrong(Worded(N_("unknown option {0} ({1} are its options)"),
                        {Escaped(argv[stop]), OptionList(self, false)}));
  }
  if (request.Copy && request.Paths.empty()) {
    return wrong(Worded(N_("a PATH to copy is expected after the drive (/ for the whole disk)")));
  }
  return true;
}

int RunFilesWords(RunState& run, int argc, char** argv) {
  ShiftJisCharset charset;
  OwnFilesOut out(run.Dos);
  FilesRequest request;
  int status = 2;  // a wrong command line
  if (ReadFilesRequest(out, argc, argv, request)) {
    if (request.Copy) {
#ifdef _WIN32
      // Windows takes every name as UTF-16, which the host makes of UTF-8.
      const NameEncoding names = NameEncoding::Utf8;
#else
      // The locale's bytes, as standard error is written in them.
      const NameEncoding names = out.ErrorEncoding() == OwnEncoding::ShiftJis
                                     ? NameEncoding::ShiftJis
                                     : NameEncoding::Utf8;
#endif
      if (run.Files == nullptr) {
        out.Error(Worded(N_("--copy: this build of zonpel writes no files")));
      } else {
        status = RunCopy(run.Dos, out, charset, *run.Files, names, request);
      }
    } else {
      status = RunList(run.Dos, out, charset, request);
    }
  }
  out.Flush();
  if (out.Failed() && status == 0) status = 1;
  return status;
}

}  // namespace zonpel
