/*
 * Builds benchmark data that is the same on every run: SampleDirectory grows a tree entry by entry
 * from one seeded generator, with each new entry placed as a child, sibling or uncle of the one
 * before and its fields filled at random by SampleRecord. RunFolder gives each benchmark process a
 * scratch folder of its own.
 */
#include "sample_directory.h"

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace kalepo::bench {

namespace {

// Code-page bytes: é, è, ô, ç, ë.
const std::vector<std::string> kFirstNames = {
    "Andr\xE9", "H\xE9l\xE8ne", "Fran\xE7ois", "Zo\xEB", "J\xE9r\xF4me", "Paul", "Marie", "Lucie"};
// The split literal is one name: written as one literal, the hex escape would also take in the
// following letter 'a', which is a hex digit.
const std::vector<std::string> kLastNames = {"Lef\xE8vre",
                                             "Dupr\xE9",
                                             "Bonnet",
                                             "Mercier",
                                             "Gar\xE7on",
                                             "Roux",
                                             "Fran\xE7"
                                             "ais",
                                             "Blanc"};

// Only the private number is always filled. Every other field is filled on a draw from the shared
// generator, so these draws must stay in this order to keep the tree the same for a given size.
std::unique_ptr<EntryRecord> SampleRecord(std::mt19937& random, std::size_t i) {
    auto record = std::make_unique<EntryRecord>();
    std::string number = "0";
    // The multiplication binds before % and +. For i = 0 the number is "0100000000", and for i = 1
    // it is "0100007919".
    number += std::to_string(100000000 + i * 7919 % 899999999);
    record->TelPrive.assign(number);
    if (random() % 2)
        record->TelPro.assign("01 " + std::to_string(i % 100) + " 45 67 89");
    if (random() % 4 == 0)
        record->TelFax.assign("01 98 76 54 " + std::to_string(i % 100));
    if (random() % 2)
        record->TelMobile.assign("06 12 34 56 " + std::to_string(i % 100));
    if (random() % 3)
        record->Mail.assign("contact" + std::to_string(i) + "@exemple.fr");
    if (random() % 5 == 0)
        record->Web.assign("https://www.exemple.fr/" + std::to_string(i));
    if (random() % 2)
        record->Adresse.assign(std::to_string(i % 200) + " rue de la R\xE9publique\r\n75011 Paris");
    if (random() % 4 == 0)
        record->Notes.assign("Rappeler apr\xE8s 18 h.\r\nCode portail " + std::to_string(i % 9999));
    return record;
}

} // namespace

DirectoryTree SampleDirectory(std::size_t entries) {
    // A fixed seed makes every run of the same size draw the same sequence: the two name draws,
    // the step draw, then the record's draws, all per entry.
    std::mt19937 random(20261213);
    DirectoryTree tree;
    DirectoryNode* previous = nullptr;
    for (std::size_t i = 0; i < entries; ++i) {
        std::string title = kFirstNames[random() % kFirstNames.size()] + " " +
                            kLastNames[random() % kLastNames.size()] + " " + std::to_string(i);
        // Go down one level, stay, or climb back: depths from 0 to 5.
        const int level = previous ? previous->level() : 0;
        // With step in 0..5, going down has a chance of 2 in 6 and climbing 1 in 6. Any other
        // case, including a blocked descent at level 5 or a climb from the top level, stays at the
        // same level.
        const unsigned step = random() % 6;
        DirectoryNode* node = nullptr;
        if (previous && step < 2 && level < 5) {
            node = tree.AddChildEntry(previous, title, SampleRecord(random, i));
        } else if (previous && step == 5 && previous->parent()) {
            node = tree.AddSiblingEntry(previous->parent(), title, SampleRecord(random, i));
        } else {
            // On the first pass `previous` is still null and is passed as the entry to follow.
            node = tree.AddSiblingEntry(previous, title, SampleRecord(random, i));
        }
        previous = node;
    }
    return tree;
}

// The process id keeps simultaneous runs of the same benchmark apart. create_directories does not
// fail when the folder already exists.
std::filesystem::path RunFolder(const std::string& benchmark) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kalepo-bench-" + benchmark + "-" +
                                          std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace kalepo::bench
