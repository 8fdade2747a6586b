// A folder of the test's own in the system's temporary folder, removed with everything in it when
// the object goes.
#pragma once

#include "BmpBuilder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        do
            path_ = base / ("zandrel-test-" + std::to_string(random()));
        while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    // Writes a file of these bytes and gives its path. A longer length goes on with zeros that
    // the file system stores as a hole, so that a file of hundreds of megabytes costs no disk and
    // no time to write.
    std::string Write(const std::string& name, const bmp::Bytes& bytes,
                      std::uint64_t length = 0) const
    {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (length > bytes.size())
            std::filesystem::resize_file(path, length);
        return path;
    }

private:
    std::filesystem::path path_;
};
