#include "maintenance/PresetFile.h"

#include "device/AC2Exception.h"
#include "device/AtomicFileWriter.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolFileOutputStream.h"
#include "maintenance/PresetStore.h"
#include "maintenance/Scene.h"

#include <filesystem>
#include <utility>

namespace {

constexpr std::int32_t kPresetVersionKey = 10;
constexpr std::int32_t kStringEncoding = 2;
// The string encodings a preset file may use: UTF-8, UTF-16, UTF-8 again.
constexpr std::int32_t kFirstEncoding = 0;
constexpr std::int32_t kLastEncoding = 2;
// What a preset made from nothing is called and numbered until renamed.
const char kBlankSceneName[] = "test";
constexpr std::uint16_t kBlankSceneNumber = 1;

// Reads the header text and the scene of a preset file.
void readPreset(AC2::ZolFileInputStream& in, std::string& header, AC2Temp::Scene& scene)
{
    // In an encoding of no known form the texts would be skipped unread and
    // everything after them misread: such a file is refused.
    const std::int32_t encoding = in.property(AC2::ZolStream::kEncodingKey);
    if (encoding < kFirstEncoding || encoding > kLastEncoding)
        throw AC2::ZolStreamVersionException();
    in.readString(header);
    scene.read(in);
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

} // namespace

void rewritePresetFile(std::string sourcePath, std::string name, std::string destinationPath)
{
    std::string header;
    AC2Temp::Scene scene(kBlankSceneName, kBlankSceneNumber);
    if (std::filesystem::exists(sourcePath)) {
        // Read in the source's own string encoding; written in encoding 2.
        AC2::ZolFileInputStream in(sourcePath);
        readPreset(in, header, scene);
    }
    scene.name = std::move(name);

    AC2::AtomicFileWriter file(destinationPath);
    {
        AC2::ZolFileOutputStream out(file.temporaryPath(),
                                     AC2::ZolStreamProperties{{kPresetVersionKey, presetStore.presetVersion},
                                                              {AC2::ZolStream::kEncodingKey, kStringEncoding}});
        out.writeString(header);
        scene.write(out);
        out.flush();
        out.close();
    }
    file.commit();

    // A second text for the same file (a "./" more, say) must not remove what was just written.
    if (sourcePath != destinationPath && !sameFile(sourcePath, destinationPath))
        std::filesystem::remove(sourcePath);
}

bool isWholePresetFile(const std::string& path) noexcept
{
    try {
        AC2::ZolFileInputStream in(path);
        std::string header;
        AC2Temp::Scene scene(kBlankSceneName, kBlankSceneNumber);
        readPreset(in, header, scene);
        // A whole preset ends with its last entry: no byte follows.
        try {
            in.readUByte();
        } catch (const AC2::ZolStreamReadException&) {
            return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}
