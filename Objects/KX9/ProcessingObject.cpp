/*
 * Looks up an attribute with find, so a missing name adds no entry.
 */
#include "Objects/KX9/ProcessingObject.h"

AC2::ZolValue ProcessingObject::attribute(const std::string& name, const AC2::ZolValue& defaultValue) const
{
    const auto it = attributes.find(name);
    return it != attributes.end() ? it->second : defaultValue;
}
