#include "directory/content_hash.h"

#include "directory/file_io.h"

#include <memory>
#include <new>
#include <vector>

// XXH3 from Debian's libxxhash-dev, compiled in here: fast enough that fingerprinting a pair
// costs a fraction of loading it, and no library is needed at run time.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace kalepo {

namespace {

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

// Feeds the file's bytes, then its length (or a mark for a file that could not be read).
void AddFile(XXH3_state_t& state, const std::string& path, std::vector<char>& buffer) {
    std::uint64_t length = 0;
    fileio::File file;
    if (fileio::OpenExisting(path, fileio::OpenMode::ReadOnly, file)) {
        for (;;) {
            std::size_t got = 0;
            if (!fileio::ReadUpTo(file, buffer.data(), buffer.size(), got)) {
                length = ~std::uint64_t{0};
                break;
            }
            XXH3_64bits_update(&state, buffer.data(), got);
            length += got;
            if (got < buffer.size())
                break;
        }
    } else {
        length = ~std::uint64_t{0} - 1;
    }
    XXH3_64bits_update(&state, &length, sizeof length);
}

} // namespace

ContentFingerprint::ContentFingerprint() : state_(XXH3_createState()) {
    if (!state_)
        throw std::bad_alloc();
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(state_));
}

ContentFingerprint::~ContentFingerprint() {
    XXH3_freeState(static_cast<XXH3_state_t*>(state_));
}

void ContentFingerprint::add(const void* bytes, std::size_t size) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), bytes, size);
    length_ += size;
}

void ContentFingerprint::endFile() {
    // As AddFile ends a file that could be read: with its length.
    XXH3_64bits_update(static_cast<XXH3_state_t*>(state_), &length_, sizeof length_);
    length_ = 0;
}

std::uint64_t ContentFingerprint::digest() const {
    return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(state_));
}

std::uint64_t FilesContentHash(std::initializer_list<std::string> paths) {
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state)
        throw std::bad_alloc();
    XXH3_64bits_reset(state.get());
    std::vector<char> buffer(1 << 20);
    for (const std::string& path : paths)
        AddFile(*state, path, buffer);
    return XXH3_64bits_digest(state.get());
}

} // namespace kalepo
