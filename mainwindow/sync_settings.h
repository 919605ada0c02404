#pragma once
// When the window syncs by itself, kept in the settings file, section [Synchronisation]:
// AuChargement=0/1 (after a directory is loaded), ALaFermeture=0/1 (at the close) and Minutes=N
// (every N minutes; 0: never). All off at first.

#include "platform/ini_profile.h"

namespace kalepo {

struct AutoSync {
    bool afterLoad = false;
    bool atClose = false;
    int minutes = 0;
    bool operator==(const AutoSync&) const = default;
};

// Minutes offered when the periodic sync is switched on, and the bounds of the setting.
inline constexpr int kDefaultSyncMinutes = 15;
inline constexpr int kMostSyncMinutes = 24 * 60;

AutoSync ReadAutoSync(const IniProfile& settings);
IniChanges AutoSyncChanges(const AutoSync& autoSync);

} // namespace kalepo
