/*
 * Splits a file name into three fields, clearing each first so that nothing of an earlier name
 * remains.
 */
#include "wizard/AmplifierInfo.h"

#include <cstddef>

AmplifierInfo::AmplifierInfo() = default;

AmplifierInfo::~AmplifierInfo() = default;

void AmplifierInfo::parseFileName(const std::string& baseName)
{
    std::string* const fields[] = {&Brand, &Series, &Model};
    std::size_t begin = 0;
    for (std::string* field : fields) {
        field->clear();
        if (begin > baseName.size())
            continue;
        std::size_t end = baseName.find('_', begin);
        if (end == std::string::npos)
            end = baseName.size();
        *field = baseName.substr(begin, end - begin);
        // After the last part this is size() + 1, so the check above skips the remaining fields.
        begin = end + 1;
    }
}
