// The drive as the view walks it: its sectors read one at a time (32-bit numbers), and,
// on a FAT volume, what each sector is and whose, worked out once, when first asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "map/map_runs.h"
#include "volume/name_text.h"
#include "volume/sector_source.h"
#include "volume/volume.h"

namespace zonpel {

// What a sector is, as the top line says it: "file", "/DOCS/README.TXT", cluster 3.
struct SectorRole {
  std::string Role = "-";  // the map's word ("fat1", "file", ...), "-" without a FAT
  std::string Owner;       // the path (escaped), "" for none
  uint32_t Cluster = 0;    // 0 outside the data area
};

class ViewDisk {
 public:
  ViewDisk(DosServices& dos, uint8_t drive, Charset& charset);

  // Reads the drive's size and its boot sector. False when the drive is refused (standard
  // error has said why, as for a dump).
  bool Open();

  uint8_t Drive() const { return drive_; }
  uint32_t LastSector() const { return last_; }
  uint16_t SectorSize() const { return sectorSize_; }
  bool HasFat() const { return fat_; }
  // The faults the volume's walk met (the map names them).
  size_t Faults() const { return faults_; }
  // Sectors read so far.
  uint64_t Reads() const { return reads_; }

  // Reads sector into buffer (room for SectorSize bytes, zeros where the read delivers
  // nothing). False with why (a sentence) when it cannot be read.
  bool Read(uint32_t sector, uint8_t* buffer, std::string& why);

  // The volume, built on the first call; nullptr on a drive without a FAT file system.
  const Volume* Tree();
  SectorRole RoleOf(uint32_t sector);

  // The first sector of cluster; false with why when the volume has no such cluster.
  bool ClusterSector(uint32_t cluster, uint32_t& sector, std::string& why);
  // The first sector of the file or directory at path; false with why.
  bool PathSector(const std::string& path, uint32_t& sector, std::string& why);
  // The names in path's directory that start as its last word does, directories with a
  // "/" after them, in directory order.
  std::vector<std::string> Completions(const std::string& path);

  // The first match of pattern at or after byte offset of sector (forward), or the last one
  // before it, into sector and offset; false when there is none.
  bool Find(const std::string& pattern, bool forward, uint32_t& sector, uint32_t& offset);

  // The map's runs, worked out once.
  const std::vector<MapRun>& Runs();
  // A run as --map writes its line, without the line end.
  std::string RunLine(const MapRun& run);

 private:
  DosServices& dos_;
  uint8_t drive_;
  Charset& charset_;
  DriveSectorSource source_;
  uint32_t last_ = 0;
  uint16_t sectorSize_ = 0;
  bool fat_ = false;
  bool built_ = false;
  size_t faults_ = 0;
  uint64_t reads_ = 0;
  std::unique_ptr<Volume> volume_;
  std::vector<MapRun> runs_;
  bool runsMade_ = false;
};

}  // namespace zonpel
