// What zonpel knows of a file as stat(2) shows it, on every POSIX host.
#pragma once

#include <sys/stat.h>

#include "core/file_facts.h"

namespace zonpel {

// The kind, identity (device and inode), size and modification time of st.
FileFacts FactsOf(const struct stat& st);

}  // namespace zonpel
