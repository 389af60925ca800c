// The file systems that zonpel reads, tried in order on a disk's first sector: a new file
// system is its volume's files and one line in each function here.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "volume/fat_volume.h"
#include "volume/volume.h"

namespace zonpel {

std::unique_ptr<Volume> ReadVolume(SectorSource& source, Charset& charset,
                                   const VolumeReport& report) {
  auto fat = std::make_unique<FatVolume>();
  const FatVolume& read = *fat;
  const FaultReport each = [&](const VolumeFault& fault) { report(read, fault); };
  if (fat->Build(source, charset, each)) return fat;
  return nullptr;
}

std::vector<std::string> PathWords(std::string_view path) {
  std::vector<std::string> words;
  std::string word;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool ProbeVolume(const uint8_t* sector0, size_t size, VolumeShape& shape) {
  FatLayout layout;
  if (!ReadFatLayout(sector0, size, layout)) return false;
  shape = FatShape(layout);
  return true;
}

}  // namespace zonpel
