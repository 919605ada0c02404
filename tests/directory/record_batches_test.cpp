// The record file is read and written a batch of records at a time: directories just below, at
// and just above a batch's size, and over two batches, come back byte for byte.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// A pair of `count` entries, nested a little, each record different in every field; every fifth
// record also has a byte beyond its notes' length, which a save must write back as it was.
struct StoredPair {
    std::string outline;
    std::string records;
};

StoredPair MakePair(std::size_t count) {
    StoredPair pair;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t level = i % 7 < 3 ? i % 7 : 0; // runs of 0, 1, 2 deep
        pair.outline += std::string(level, '\t') +
                        "Entr\xE9"
                        "e " +
                        std::to_string(i) + "\r\n";
        EntryRecord record{};
        const std::string n = std::to_string(i);
        record.TelPrive.assign("01 " + n);
        record.TelPro.assign("02 " + n);
        record.TelFax.assign("03 " + n);
        record.TelMobile.assign("06 " + n);
        record.Mail.assign("e" + n + "@exemple.fr");
        record.Web.assign("https://exemple.fr/" + n);
        record.Adresse.assign(n + " rue Haute\r\n75000 Paris");
        record.Notes.assign(std::string(i % 255, 'n'));
        if (i % 5 == 0)
            record.Notes.chars[254] = '\x01';
        pair.records.append(reinterpret_cast<const char*>(&record), kRecordSize);
    }
    return pair;
}

class RecordBatches : public ::testing::TestWithParam<std::size_t> {
protected:
    TempFolder folder;
};

TEST_P(RecordBatches, LoadAndSaveAreByteForByte) {
    const std::size_t count = GetParam();
    const StoredPair pair = MakePair(count);
    WriteFileBytes(folder.file("amis.kxt"), pair.outline);
    WriteFileBytes(folder.file("amis.kxd"), pair.records);

    const DirectoryTree tree = LoadDirectory(folder.file("amis.kxt"));
    ASSERT_EQ(tree.EntryCount(), count);
    // Every node has its own record, at its own index.
    for (const std::size_t i : {std::size_t{0}, count / 2, count - 1}) {
        const EntryRecord record = tree.NodeAtIndex(static_cast<long long>(i))->record();
        EXPECT_EQ(std::memcmp(&record, pair.records.data() + i * kRecordSize, kRecordSize), 0)
            << "record " << i;
    }

    SaveDirectory(tree, folder.file("copie.kxt"));
    EXPECT_EQ(ReadFileBytes(folder.file("copie.kxt")), pair.outline);
    EXPECT_TRUE(ReadFileBytes(folder.file("copie.kxd")) == pair.records)
        << "the record file differs";
}

TEST_P(RecordBatches, ARecordFileOneRecordShortStopsTheLoad) {
    const std::size_t count = GetParam();
    const StoredPair pair = MakePair(count);
    WriteFileBytes(folder.file("amis.kxt"), pair.outline);
    WriteFileBytes(folder.file("amis.kxd"), pair.records.substr(0, (count - 1) * kRecordSize));
    try {
        LoadDirectory(folder.file("amis.kxt"));
        ADD_FAILURE() << "loaded a record file one record short";
    } catch (const DirectoryError& e) {
        EXPECT_STREQ(e.what(), "Lecture au-delà de la fin de fichier");
    }
}

INSTANTIATE_TEST_SUITE_P(AroundTheBatchSize, RecordBatches,
                         ::testing::Values(1u, 255u, 256u, 257u, 513u, 1025u),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
} // namespace kalepo
