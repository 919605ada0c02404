#pragma once
// How far a long piece of vCard work has come, for a caller that shows it and may stop it (the
// window's progress box). The tool passes nothing and the work runs through.

#include <cstddef>
#include <functional>

namespace kalepo::vcard {

// Told `done` of `total` steps now and then; answering false stops the work, which then throws
// Cancelled and leaves nothing half-made for the caller.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// The work was stopped by its Progress.
struct Cancelled {};

} // namespace kalepo::vcard
