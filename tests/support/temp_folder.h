#pragma once
// Test helpers for real files: a temporary folder, whole-file reads and writes, and a way to make
// permission failures real even when the tests run as root.

#include <filesystem>
#include <string>
#include <string_view>

namespace kalepo::testing {

// A fresh folder, open to every user, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// While it lives, the process works as an ordinary user when it runs as root, so that read-only
// files and folders refuse it as they would refuse the real user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

} // namespace kalepo::testing
