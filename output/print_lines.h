#pragma once
// The lines the two print commands send to the printer. "Sélection" prints the entry on screen;
// "Tout" prints nine lines for every node of the directory from its stored record. "Tout" hands
// out its lines one node at a time, so that a job over a large directory holds only the lines
// of the node being printed.

#include "directory/directory_tree.h"
#include "output/shown_entry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

namespace kalepo {

// The lines of "Sélection": the title, the six fields, the address and the notes as the memos
// show them. A memo's final empty screen line (after a closing line break, or the only line of
// an empty memo) is not printed.
QStringList SelectionPrintLines(const ShownEntry& entry);

// The nine lines "Tout" prints for the node at an absolute index: its title and six fields.
std::array<QString, 9> EntryPrintBlock(std::size_t index, const DirectoryNode& node);

// Lines handed out one by one to a print job, with how far the job has come.
class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The next line, or nothing when every line has been handed out.
    virtual std::optional<QString> nextLine() = 0;
    // Units of work (lines or nodes) done so far, out of total().
    virtual std::size_t done() const = 0;
    virtual std::size_t total() const = 0;
};

// Lines known in advance ("Sélection").
class LineListSource final : public PrintSource {
public:
    explicit LineListSource(QStringList lines) : lines_(std::move(lines)) {}
    std::optional<QString> nextLine() override;
    std::size_t done() const override { return next_; }
    std::size_t total() const override { return static_cast<std::size_t>(lines_.size()); }

private:
    QStringList lines_;
    std::size_t next_ = 0;
};

// Every node of a directory by absolute index, nine lines each ("Tout"). The tree must not
// change while the source is in use.
class DirectorySource final : public PrintSource {
public:
    explicit DirectorySource(const DirectoryTree& tree) : tree_(tree) {}
    std::optional<QString> nextLine() override;
    // Nodes whose lines have all been handed out.
    std::size_t done() const override { return nextNode_ - (inBlock_ < block_.size() ? 1 : 0); }
    std::size_t total() const override { return tree_.EntryCount(); }

private:
    const DirectoryTree& tree_;
    std::size_t nextNode_ = 0;
    std::array<QString, 9> block_;
    std::size_t inBlock_ = 9; // all of block_ handed out
};

} // namespace kalepo
