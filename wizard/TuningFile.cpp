#include "wizard/TuningFile.h"

TuningFile::TuningFile(int kind) : kind(kind) {}
