#pragma once
// Where a program keeps its own version of a directory beside another program's, when the user
// wants both: "NOM (Kalepo 2026-12-13 10-15).kxt" beside "NOM.kxt", a name that sorts next to
// the original, tells who made it and when, and holds no character a file system refuses.

#include <ctime>
#include <string>

namespace kalepo {

// Whose files a side pair holds: the window's own version ("Kalepo"), or the files that were on
// disk before a save that had to replace them ("conservé").
enum class SideOrigin { Kalepo, FormerFiles };

// The outline path of the side pair for `outlinePath` made at `localTime`; when a file of that
// pair already exists, " 2", " 3"... is added inside the brackets until neither file exists.
std::string SidePairPath(const std::string& outlinePath, const std::tm& localTime,
                         SideOrigin origin = SideOrigin::Kalepo);

// The local time now, for SidePairPath.
std::tm LocalTimeNow();

} // namespace kalepo
