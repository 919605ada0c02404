#include "directory/pair_stamp.h"

#include "directory/content_hash.h"

namespace kalepo {

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;
// The coarsest clock a file system here may keep file times with (FAT: two seconds).
constexpr std::int64_t kCoarsestTickNs = 2 * kSecondNs;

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
    // Times in whole seconds: a clock too coarse to tell two writes within one tick apart.
    const bool wholeSeconds = facts.changedNs % kSecondNs == 0 || facts.modifiedNs % kSecondNs == 0;
    const bool recent = facts.changedNs >= takenNs - kCoarsestTickNs ||
                        facts.modifiedNs >= takenNs - kCoarsestTickNs;
    return wholeSeconds || recent;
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
