#include "directory/pair_stamp.h"

#include "directory/content_hash.h"

namespace kalepo {

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;
// The clock ticks file times are kept in: whole seconds, up to two of them (FAT), on the file
// systems whose times have no fraction; a kernel clock tick of a few milliseconds elsewhere, given
// a wide margin for a file server's clock beside ours.
constexpr std::int64_t kCoarseTickNs = 2 * kSecondNs;
constexpr std::int64_t kFineTickNs = kSecondNs / 10;

void Describe(const std::string& path, fileio::FileFacts& facts) {
    // A file that cannot be looked at is taken as missing: the check then reads "changed",
    // which only ever makes the caller more careful.
    if (!fileio::DescribeFile(path, facts))
        facts = fileio::FileFacts{};
}

} // namespace

PairStamp PairFactsNow(const std::string& outlinePath) {
    PairStamp stamp;
    stamp.takenNs = fileio::WallClockNs();
    Describe(outlinePath, stamp.outline);
    Describe(RecordFilePath(outlinePath), stamp.records);
    return stamp;
}

namespace {

std::uint64_t ContentNow(const std::string& outlinePath) {
    return FilesContentHash({outlinePath, RecordFilePath(outlinePath)});
}

} // namespace

bool TimesCanMislead(const fileio::FileFacts& facts, std::int64_t takenNs) {
    if (!facts.exists)
        return false;
    // A second change within the clock tick of the last one can leave every fact the same; a
    // change after the tick has passed cannot, since no program can set the change time back.
    const bool wholeSeconds = facts.changedNs % kSecondNs == 0 && facts.modifiedNs % kSecondNs == 0;
    const std::int64_t tick = wholeSeconds ? kCoarseTickNs : kFineTickNs;
    return facts.changedNs >= takenNs - tick || facts.modifiedNs >= takenNs - tick;
}

PairStamp StampPair(const std::string& outlinePath, const DirectoryLock&) {
    PairStamp stamp = PairFactsNow(outlinePath);
    stamp.content = ContentNow(outlinePath);
    stamp.contentKnown = true;
    return stamp;
}

bool FactsAloneAreSure(const PairStamp& stamp) {
    return !TimesCanMislead(stamp.outline, stamp.takenNs) &&
           !TimesCanMislead(stamp.records, stamp.takenNs);
}

bool CompleteStamp(PairStamp& stamp, const std::string& outlinePath) {
    if (stamp.contentKnown)
        return true;
    if (!FactsAloneAreSure(stamp))
        return false;
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    // Facts that are sure and the same as stamped: nothing has written the files since, so
    // their bytes now are the bytes stamped.
    const PairStamp now = PairFactsNow(outlinePath);
    if (now.outline != stamp.outline || now.records != stamp.records)
        return false;
    stamp.content = ContentNow(outlinePath);
    stamp.contentKnown = true;
    return true;
}

PairCheck CheckPair(const PairStamp& stamp, const std::string& outlinePath, const DirectoryLock&) {
    PairCheck check{.changed = false, .now = PairFactsNow(outlinePath)};
    const bool sameFacts = check.now.outline == stamp.outline && check.now.records == stamp.records;
    if (sameFacts && FactsAloneAreSure(stamp)) {
        check.now = stamp;
        return check;
    }
    const bool sameFiles = check.now.outline.exists == stamp.outline.exists &&
                           check.now.records.exists == stamp.records.exists;
    check.now.content = ContentNow(outlinePath);
    check.now.contentKnown = true;
    check.changed = !sameFiles || !stamp.contentKnown || check.now.content != stamp.content;
    return check;
}

PairCheck CheckPair(const PairStamp& stamp, const std::string& outlinePath) {
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    return CheckPair(stamp, outlinePath, reading);
}

} // namespace kalepo
