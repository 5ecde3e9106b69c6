// A private directory under /tmp for tests that read files, removed with everything in it when
// the object goes away.
#ifndef ZRX_TESTS_SUPPORT_TEMPDIR_H
#define ZRX_TESTS_SUPPORT_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class TempDir {
    std::filesystem::path dir;

public:
    explicit TempDir(const char* prefix = "zrx_test")
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary directory");
        dir = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return dir.string(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Writes the file (creating the directories on its way) and returns its full name.
    std::string write(const std::string& name, const std::string& content) const
    {
        std::filesystem::path p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
};

#endif
