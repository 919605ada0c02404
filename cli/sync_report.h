#pragma once
// The report of a sync, as the tool writes it on standard error and the window shows it: counts of
// entries and cards added, changed, deleted and merged, then every conflict kept, every entry
// brought back and every card that could not be read, each on its own line. Titles are data: a
// control character in one is shown as "?", never sent to a terminal as it is.

#include "sync/sync_run.h"

#include <string>
#include <vector>

namespace kalepo::cli {

std::vector<std::string> SyncReportLines(const sync::SyncOutcome& outcome);

// UTF-8 text for one line of a terminal: C0 controls, DEL and the C1 range (which some terminals
// obey as escapes) become "?".
std::string OnOneLine(std::string utf8);

// A title path as one line of text ("Amis/Dupont Jean"), UTF-8, control characters made "?".
std::string TitlePathText(const sync::TitlePathBytes& path);

} // namespace kalepo::cli
