/*
 * Writes text to standard output and turns a short write into a StandardOutputFailed exception.
 */
#include "standard_output.h"

#include <cstdio>

namespace kalepo {

void WriteToStandardOutput(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        throw StandardOutputFailed();
}

} // namespace kalepo
