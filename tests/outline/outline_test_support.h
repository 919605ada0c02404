#pragma once
// Building small directories in a model and describing their shape in one line.

#include "outline/directory_model.h"

#include <memory>
#include <string>
#include <string_view>

namespace kalepo::test {

// A node whose record carries its title in TelPrive, so a record can be told by its content.
inline DirectoryNode* AddNode(DirectoryModel& model, DirectoryNode* parent,
                              std::string_view title) {
    auto record = std::make_unique<EntryRecord>();
    record->TelPrive.assign(title);
    return model.addChildEntry(parent, title, std::move(record));
}

// "P(A(A1,A2),B),T": titles in order, children in parentheses.
inline std::string Shape(const DirectoryTree& tree, const DirectoryNode* parent = nullptr) {
    std::string out;
    for (std::size_t i = 0; i < tree.childCountOf(parent); ++i) {
        const DirectoryNode* node = tree.childOf(parent, i);
        if (i > 0)
            out += ',';
        out += node->title();
        if (node->childCount() > 0)
            out += '(' + Shape(tree, node) + ')';
    }
    return out;
}

// The first node with that title, in absolute order; none when there is none.
inline DirectoryNode* Find(const DirectoryTree& tree, std::string_view title) {
    for (DirectoryNode* node = tree.topLevelCount() ? tree.topLevel(0) : nullptr; node;
         node = DirectoryTree::NextInOrder(node)) {
        if (node->title() == title)
            return node;
    }
    return nullptr;
}

} // namespace kalepo::test
