// A scratch directory for tests that read and write files: created under the system's temporary
// directory, removed with everything in it when the object goes.
#ifndef ZRX_TESTS_SUPPORT_TEMPDIR_H
#define ZRX_TESTS_SUPPORT_TEMPDIR_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
    std::string dir;

public:
    explicit TempDir(const char* prefix = "zrxtest")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            abort();
        dir = std::filesystem::canonical(pattern).string();
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return dir; }
    std::string path(const std::string& name) const { return *this / name; }
    // The absolute name of something inside.
    std::string operator/(const std::string& name) const { return dir + "/" + name; }

    // Writes a file (creating the directories on its way); returns its absolute name.
    std::string write(const std::string& name, const std::string& content) const
    {
        std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    std::string mkdir(const std::string& name) const
    {
        std::string full = *this / name;
        std::filesystem::create_directories(full);
        return full;
    }
};

#endif
