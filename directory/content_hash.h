#pragma once
// A fast 64-bit fingerprint of files' bytes, to tell whether a file still holds what it held
// when it was read, where its size and times cannot tell (coarse clocks, in-place rewrites).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kalepo {

// The fingerprint of the files' bytes one after the other, each with its length, so that bytes
// moving from one file to the next change it. A missing or unreadable file counts as a file with
// no bytes and a mark of its own, so that it differs from an empty file.
std::uint64_t FilesContentHash(std::initializer_list<std::string> paths);

// The same fingerprint of bytes that are not in files yet (what a save would write), fed file by
// file: add() each file's bytes in order, endFile() after each, then digest().
class ContentFingerprint {
public:
    ContentFingerprint();
    ~ContentFingerprint();
    ContentFingerprint(const ContentFingerprint&) = delete;
    ContentFingerprint& operator=(const ContentFingerprint&) = delete;

    void add(const void* bytes, std::size_t size);
    void endFile();
    std::uint64_t digest() const;

private:
    void* state_;
    std::uint64_t length_ = 0;
};

} // namespace kalepo
