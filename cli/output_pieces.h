#pragma once
// Text gathered and handed out in pieces of a fixed size: a command's output as it is made (the
// text of a deep directory may be far larger than memory), with few writes.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kalepo {

class OutputPieces {
public:
    explicit OutputPieces(const std::function<void(std::string_view)>& write) : write_(write) {}
    OutputPieces& operator+=(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= kPiece)
            flush();
        return *this;
    }
    OutputPieces& operator+=(char c) { return *this += std::string_view(&c, 1); }
    void flush() {
        if (!buffer_.empty())
            write_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;
    const std::function<void(std::string_view)>& write_;
    std::string buffer_;
};

} // namespace kalepo
