/*
 * Each lookup reads the installed pointer afresh and falls back to one shared empty library while
 * that pointer is null.
 */
#include "widgets/TuningLibrary.h"

namespace {

const TuningLibrary*& installedLibrary()
{
    static const TuningLibrary* library = nullptr;
    return library;
}

} // namespace

const TuningLibrary& tuningLibrary()
{
    static const TuningLibrary empty;
    const TuningLibrary* library = installedLibrary();
    return library ? *library : empty;
}

void setTuningLibrary(const TuningLibrary* library)
{
    installedLibrary() = library;
}
