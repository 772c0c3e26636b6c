#include "wizard/TuningLabel.h"

#include "wizard/WizardInfo.h"

#include <tinyxml2.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

std::vector<unsigned char> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    return data;
}

} // namespace

TuningLabel TuningLabel::fromFile(const std::string& path, const std::string& fileName)
{
    return fromData(readWholeFile(path), fileName);
}

TuningLabel TuningLabel::fromData(std::vector<unsigned char> data, const std::string& fileName)
{
    TuningLabel label;
    // The check works on 32-bit lengths; no tuning comes near that size.
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        return label;

    // The check covers exactly the file's bytes, and the parser is told where the
    // payload ends, so nothing after the file is ever read or descrambled.
    int headerLength = 0;
    label.checkPassed = WizardInfo::checkHdfData(
        data.data(), static_cast<std::uint32_t>(data.size()), headerLength, fileName);

    const std::size_t payloadLength = data.size() - static_cast<std::size_t>(headerLength);
    if (payloadLength == 0)
        return label;
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data.data()) + headerLength,
                       payloadLength) != tinyxml2::XML_SUCCESS)
        return label;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr)
        return label;
    if (const char* brand = root->Attribute("Brand"))
        label.brand = brand;
    if (const char* series = root->Attribute("Series"))
        label.series = series;
    return label;
}
