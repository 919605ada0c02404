#pragma once
// The texts of the entry on screen, as the window's fields and memos hold them at the moment a
// command takes them (in edit mode: the changes not yet saved).

#include <QString>
#include <QStringList>

namespace kalepo {

struct ShownEntry {
    QString title{};     // itemname
    QString telPrive{};  // Edit1
    QString telPro{};    // Edit2
    QString telFax{};    // Edit3
    QString telMobile{}; // Edit4
    QString mail{};      // Edit5
    QString web{};       // Edit6
    // The memos' whole texts as typed, lines separated by CR LF.
    QString address{}; // Memo1
    QString notes{};   // Memo2
    // The memos' lines as they stand on screen: a paragraph wrapped by the memo gives one item
    // per screen line, and a text ending in a line break ends with an empty item.
    QStringList addressScreenLines{};
    QStringList notesScreenLines{};
};

} // namespace kalepo
