// The Windows side of reading compressed files and archives (archives/archive_reader.h):
// libarchive linked into zonpel.exe, and the image copied into a temporary file that
// Windows deletes when its handle closes, however zonpel ends.
#pragma once

#include <memory>
#include <string>

#include "archives/archive_reader.h"

namespace zonpel {

// libarchive's entry points in zonpel.exe itself.
const ArchiveLibrary* LinkedArchiveLibrary();

// A new temporary file in folder (with its trailing backslash; empty: Windows' temporary
// folder, GetTempPathW's: TMP, else TEMP, else the user's or Windows' folder), opened for
// this process alone and deleted on close. nullptr with reason set when it cannot be made.
std::unique_ptr<ImageCopy> NewTemporaryCopy(const std::wstring& folder, std::string& reason);

}  // namespace zonpel
