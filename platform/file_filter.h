#pragma once
// The file dialogs take their filter in the form "description|patterns|description|patterns",
// patterns separated by ";". QFileDialog wants one name filter per entry, its patterns in the
// last pair of brackets: "Kalepo (*.kxt)|*.kxt" becomes "Kalepo (*.kxt) (*.kxt)". The dialog
// is told to hide those trailing brackets, so the user sees exactly the description.

#include <QString>
#include <QStringList>

namespace kalepo {

// One name filter per description; an entry without patterns matches every file.
QStringList NameFiltersFromPairs(const QString& filter);

} // namespace kalepo
