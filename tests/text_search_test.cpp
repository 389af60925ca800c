// The search of --find over sectors in memory, against a plain byte-by-byte search of the
// same bytes: every start of every text, overlapping ones too, found once and in order, at
// the sector and offset where it starts, whatever the text's length and wherever the reads
// and the 16-byte steps of the scan cut the stream.
#include "map/text_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "volume/sector_source.h"

namespace zonpel::testing {
namespace {

using Places = std::vector<std::pair<uint32_t, uint32_t>>;

Places Found(const std::vector<uint8_t>& bytes, uint32_t sectorSize, const std::string& text,
             uint32_t first = 0, uint32_t last = 0xFFFFFFFF) {
  MemorySectorSource source(bytes.data(), bytes.size(), sectorSize);
  Places places;
  SearchSectors(
      source, first, last, text,
      [&](uint32_t sector, uint32_t offset) { places.emplace_back(sector, offset); },
      [](uint32_t, uint32_t) { ADD_FAILURE() << "no sector fails here"; });
  return places;
}

Places Plainly(const std::vector<uint8_t>& bytes, uint32_t sectorSize, const std::string& text) {
  Places places;
  for (size_t at = 0; at + text.size() <= bytes.size(); ++at) {
    if (std::equal(text.begin(), text.end(), bytes.begin() + static_cast<long>(at),
                   [](char t, uint8_t b) { return static_cast<uint8_t>(t) == b; })) {
      places.emplace_back(static_cast<uint32_t>(at / sectorSize),
                          static_cast<uint32_t>(at % sectorSize));
    }
  }
  return places;
}

TEST(TextSearch, FindsWhatAPlainSearchFindsForEveryLengthOfText) {
  // Bytes of three values: texts of them stand often, overlapping, across every edge.
  std::mt19937 random(27);
  std::vector<uint8_t> bytes(64 * 1024 + 2048);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(0x80 + random() % 3);
  for (uint32_t sectorSize : {128u, 512u, 2048u}) {
    for (size_t length = 1; length <= 40; ++length) {
      SCOPED_TRACE(std::to_string(sectorSize) + " " + std::to_string(length));
      const size_t at = random() % (bytes.size() - length);
      const std::string text(bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(at + length));
      const Places found = Found(bytes, sectorSize, text);
      EXPECT_EQ(found, Plainly(bytes, sectorSize, text));
      EXPECT_FALSE(found.empty());
    }
  }
}

TEST(TextSearch, OverlappingStartsAndTheEdgesOfTheStream) {
  struct Case {
    std::string bytes, text;
    Places places;
  } cases[] = {
      {"aaaaa", "aaa", {{0, 0}, {0, 1}, {0, 2}}},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxab", "ab", {{0, 30}}},                 // at the very end
      {"abxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "ab", {{0, 0}}},                  // at the very start
      {"xxxxxxxxxxxxxxxAxxxxxxxxxxxxxxxB", "AxxxxxxxxxxxxxxxB", {{0, 15}}},  // longer than a step
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", {}},  // too long
      {"\x82\xCA\x82\xE9\x82\xCA\x82\xE9\x82\xDB", "\x82\xCA\x82\xE9\x82\xDB", {{0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Found(bytes, static_cast<uint32_t>(bytes.size()), c.text), c.places);
  }
}

}  // namespace
}  // namespace zonpel::testing
