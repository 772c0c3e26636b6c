#include "device/AC2Exception.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The input goes through a real file; it is removed when the run ends.
class ScratchFile {
public:
    ScratchFile() : path_("/tmp/kx9-fuzz-stream-" + std::to_string(getpid())) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& scratchFile()
{
    static const ScratchFile file;
    return file.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new file each run: ext4 writes a truncated file out when it is
    // closed, and that disk wait made the short run of CI take a minute.
    std::remove(scratchFile().c_str());
    std::FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        AC2::ZolFileInputStream in(scratchFile());
        AC2::ZolValue value;
        std::string text;
        for (;;) {
            in >> value >> text;
            std::string line;
            in.readLine(line, '\n');
        }
    } catch (const AC2::AC2Exception&) {
    }

    // The same bytes as a memory stream of values.
    AC2::ZolMemoryStream memory(100);
    memory.writeRaw(data, size);
    try {
        AC2::ZolValue value;
        for (;;)
            memory >> value;
    } catch (const AC2::ZolStreamReadException&) {
    }
    return 0;
}
