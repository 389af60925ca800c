// Where --copy writes: directories and files made under a host folder, each file under no
// name (or a temporary one) until it is whole, then given its name only when nothing of that
// name is there. Hosts give codes and error numbers; the copy words them. Tests put a fake
// behind it that fails where they want.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zonpel {

// What one step of writing did.
enum class HostWrite : uint8_t {
  Ok,
  Exists,   // something of that name is there already (it is left as it is)
  Full,     // no room left on the host's disk (or over quota)
  Refused,  // the name may not be written: the drive's own image or what lies behind it
  Failed,   // anything else; Error holds the host's error number
};

struct HostResult {
  HostWrite What = HostWrite::Ok;
  int Error = 0;
  bool Ok() const { return What == HostWrite::Ok; }
};

// A time as a DOS entry keeps it: local time with no zone, to the second.
struct LocalTime {
  int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// A file being written. Destroyed before Commit succeeds (or on any way out of the process,
// SIGINT included), it leaves nothing under any name.
class NewHostFile {
 public:
  virtual ~NewHostFile() = default;
  // Appends size bytes.
  virtual HostResult Write(const uint8_t* bytes, size_t size) = 0;
  // Sets the file's modification time (when time is given) and makes it read-only (when
  // readOnly), then gives it its name, never replacing anything of that name.
  virtual HostResult Commit(const LocalTime* time, bool readOnly) = 0;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // The character that joins a directory and a name in the host's paths.
  virtual char Separator() const = 0;
  // Why path may not be written, "" when it may: the drive's own image, what lies behind a
  // drive, a block device (the -F rule of the dump, for every file a command writes).
  virtual std::string Refusal(const std::string& path) = 0;
  // Whether path names a directory that exists (through links).
  virtual bool IsDirectory(const std::string& path) = 0;
  // Whether path is itself a directory, not a link to one (nor a junction): a directory
  // that a copy may go on into without leaving its folder.
  virtual bool IsPlainDirectory(const std::string& path) = 0;
  // Makes directory path; Exists when anything of that name is there already.
  virtual HostResult MakeDirectory(const std::string& path) = 0;
  // Sets the modification time of directory path.
  virtual HostResult SetDirectoryTime(const std::string& path, const LocalTime& time) = 0;
  // Starts a file that is to be named path (its directory exists). nullptr, with result
  // set, when it cannot be started (path exists, is refused, or the host failed).
  virtual std::unique_ptr<NewHostFile> Create(const std::string& path, HostResult& result) = 0;
  // Writes bytes to standard output exactly as they are.
  virtual HostResult WriteStandardOutput(const uint8_t* bytes, size_t size) = 0;
  // Whether standard error is a terminal, where a progress line may be drawn.
  virtual bool ErrorsAtTerminal() = 0;
  // The columns of the terminal that standard error is (80 where it does not tell): a
  // progress line narrower than that never wraps.
  virtual int ErrorColumns() { return 80; }
  // Milliseconds from any fixed moment, for the progress line.
  virtual uint64_t NowMs() = 0;
  // The host's text for an error number.
  virtual std::string ErrorText(int error) = 0;
  // Whether the host's names are the same for letters of either case (Windows): two names
  // that differ only so are one.
  virtual bool FoldsCase() const = 0;
  // Whether the host takes the names Windows takes (no reserved device names, no trailing
  // dot or blank, none of :*?"<>|).
  virtual bool WindowsNames() const = 0;
};

}  // namespace zonpel
