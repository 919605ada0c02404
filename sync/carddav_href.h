#pragma once
// Card addresses (hrefs) in one canonical form. Servers write the same path in several ways
// ("%40" or "@", "%7e" or "~", an absolute URL or a path), and the sync state compares hrefs as
// strings from one run to the next: every href that enters or leaves the client goes through here.

#include <QUrl>

#include <optional>
#include <string>

namespace kalepo::sync {

// The path `href` names (a path, or a URL whose host is then dropped; a relative one taken from
// `base`), percent-encoded the one way: characters a path may hold as they are, every other byte
// as %XX in capitals, and an encoded "/" left encoded. Nothing when it holds a "." or ".."
// segment, which could reach outside the address book.
std::optional<std::string> CanonicalHref(const QUrl& base, const std::string& href);

// Whether `path` (canonical) lies inside the folder `folder` (canonical, ending with "/"), the
// folder itself excluded.
bool IsInside(const std::string& folder, const std::string& path);

} // namespace kalepo::sync
