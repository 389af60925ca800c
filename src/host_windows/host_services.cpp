// The Windows host's drives and console, joined, and its command line in UTF-8.
#include "host_windows/host_services.h"

#include "host_windows/console.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"

namespace zonpel {

HostServices::HostServices() : JoinedServices(MakeHostDrives(), MakeHostConsole()) {}

bool HostServices::NamesFile(const char* word) {
  DWORD attributes = GetFileAttributesW(WideFromUtf8(word).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

char** HostServices::Arguments(int& argc) {
  words_ = CommandLineUtf8();
  argv_.clear();
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
  argc = static_cast<int>(words_.size());
  return argv_.data();
}

}  // namespace zonpel
