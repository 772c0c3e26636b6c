/*
 * Derives base name and version from fullName, which is declared, hence initialised, before them.
 */
#include "wizard/FileRecord.h"

#include "wizard/HdfFileName.h"

#include <utility>

FileRecord::FileRecord(std::string name, int source, int kind)
    : kind(kind), fullName(std::move(name)), baseName(hdfBaseName(fullName)),
      version(hdfVersion(fullName)), source(source)
{
}
