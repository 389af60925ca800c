// A fake DOS behind the services interface: a disk of scripted sectors that records every
// read, a drive-space result, counted key waits, and streams captured in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"
#include "core/services.h"

namespace zonpel::testing {

struct MemorySink : ByteSink {
  std::string bytes;
  // Once bytes holds failAfter bytes, the sink takes nothing more and has failed.
  size_t failAfter = SIZE_MAX;
  // The size of bytes after each Put: where the stream cut what it handed on.
  std::vector<size_t> putEnds;
  void Put(const uint8_t* data, size_t size) override {
    if (bytes.size() + size > failAfter) size = failAfter - bytes.size(), failed = true;
    bytes.append(reinterpret_cast<const char*>(data), size);
    putEnds.push_back(bytes.size());
  }
  bool Failed() const override { return failed; }
  bool failed = false;
};

// One scripted sector: the bytes it delivers (possibly fewer than a whole sector, or none)
// and whether the read returns success.
struct FakeSector {
  std::vector<uint8_t> data;
  bool ok = true;
};

struct ReadCall {
  uint8_t drive;
  uint16_t first;
  uint16_t count;
  size_t bufferSize;
};

class FakeDos : public DosServices {
 public:
  // The drive index that the disk serves; reads of any other drive fail untouched.
  uint8_t diskDrive = 0;
  // Sectors not in the map fail and deliver nothing, unless reader is set.
  std::map<uint16_t, FakeSector> sectors;
  // When set, serves every read instead of the map: fills buffer, returns 0 or 1.
  std::function<int(uint16_t first, uint8_t* buffer, size_t bufferSize)> reader;
  std::vector<ReadCall> reads;

  DriveSpace space{kNoSuchDrive, 0, 0, 0};
  std::vector<uint8_t> spaceQueries;  // drive numbers asked

  int keyWaits = 0;
  // Console bytes at each key wait, so a test can see what stood on screen.
  std::vector<std::string> consoleAtKeyWait;

  bool failOpen = false;
  size_t fileFailsAfter = SIZE_MAX;  // bytes that an opened file takes before it fails
  std::vector<std::string> openedNames;
  std::map<std::string, std::unique_ptr<MemorySink>> files;  // by name, what was written
  std::vector<std::string> closedNames;

  // What the pass told the services about refusals and early ends.
  struct Refused {
    uint8_t drive;
    Refusal why;
    uint16_t bytesPerSector;
  };
  std::vector<Refused> refusals;
  std::vector<std::pair<uint8_t, uint16_t>> endsOfDump;  // drive, sector

  MemorySink consoleSink;
  TextStream console{consoleSink};

  // Everything written to standard output so far (flushed first).
  const std::string& ConsoleBytes() {
    console.Flush();
    return consoleSink.bytes;
  }
  // Everything written to the named file so far (flushed first); empty when never opened.
  std::string FileBytes(const std::string& name) {
    for (auto& s : streams_)
      if (s.name == name) s.stream->Flush();
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second->bytes;
  }

  // A sector of size bytes, all of them value, returning success.
  void AddSector(uint16_t number, size_t size, uint8_t value, bool ok = true) {
    sectors[number] = FakeSector{std::vector<uint8_t>(size, value), ok};
  }

  int AbsoluteDiskRead(uint8_t drive, uint16_t first, uint16_t count, uint8_t* buffer,
                       size_t bufferSize) override {
    reads.push_back({drive, first, count, bufferSize});
    if (drive != diskDrive) return 1;
    if (reader) return reader(first, buffer, bufferSize);
    auto it = sectors.find(first);
    if (it == sectors.end()) return 1;
    size_t n = it->second.data.size();
    if (n > bufferSize) n = bufferSize;
    if (n > 0) std::memcpy(buffer, it->second.data.data(), n);
    return it->second.ok ? 0 : 1;
  }

  DriveSpace QueryDriveSpace(uint8_t driveNumber) override {
    spaceQueries.push_back(driveNumber);
    return space;
  }

  void WaitKey() override {
    ++keyWaits;
    consoleAtKeyWait.push_back(ConsoleBytes());
  }

  TextStream& Console() override { return console; }

  void ExplainRefusal(uint8_t drive, Refusal why, uint16_t bytesPerSector) override {
    refusals.push_back({drive, why, bytesPerSector});
  }
  void ExplainEndOfDump(uint8_t drive, uint16_t sector) override {
    endsOfDump.emplace_back(drive, sector);
  }

  TextStream* OpenOutputFile(const char* name) override {
    openedNames.push_back(name);
    if (failOpen) return nullptr;
    auto& sink = files[name];
    sink = std::make_unique<MemorySink>();  // "w": created or emptied
    sink->failAfter = fileFailsAfter;
    streams_.push_back({name, std::make_unique<TextStream>(*sink)});
    return streams_.back().stream.get();
  }

  bool CloseOutputFile(TextStream* stream) override {
    for (auto& s : streams_)
      if (s.stream.get() == stream) {
        s.stream->Flush();
        closedNames.push_back(s.name);
      }
    return !stream->Failed();
  }

 private:
  struct OpenStream {
    std::string name;
    std::unique_ptr<TextStream> stream;
  };
  std::vector<OpenStream> streams_;
};

}  // namespace zonpel::testing
