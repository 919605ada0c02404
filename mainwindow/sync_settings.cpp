#include "mainwindow/sync_settings.h"

#include <algorithm>

namespace kalepo {

namespace {

const QString kSection = QStringLiteral("Synchronisation");
const QString kAfterLoad = QStringLiteral("AuChargement");
const QString kAtClose = QStringLiteral("ALaFermeture");
const QString kMinutes = QStringLiteral("Minutes");

} // namespace

AutoSync ReadAutoSync(const IniProfile& settings) {
    AutoSync read;
    read.afterLoad = settings.readInt(kSection, kAfterLoad) != 0;
    read.atClose = settings.readInt(kSection, kAtClose) != 0;
    // A value edited by hand outside the bounds is taken as the nearest one; below a minute is
    // off rather than a sync that never ends starting again.
    const int minutes = settings.readInt(kSection, kMinutes);
    read.minutes = minutes <= 0 ? 0 : std::min(minutes, kMostSyncMinutes);
    return read;
}

IniChanges AutoSyncChanges(const AutoSync& autoSync) {
    return IniChanges()
        .setInt(kSection, kAfterLoad, autoSync.afterLoad ? 1 : 0)
        .setInt(kSection, kAtClose, autoSync.atClose ? 1 : 0)
        .setInt(kSection, kMinutes, autoSync.minutes);
}

} // namespace kalepo
