#pragma once
// What an import of contacts did, in a box the user can read at leisure and copy from: how many
// cards were added and one line per card whose text had to change. Modeless, so the user can
// look at the tree beside it; it goes away when closed.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace kalepo {

class ImportReportDialog : public QDialog {
    Q_OBJECT
public:
    // `lines`: the added count first, then the changed cards, as kalepo-cli prints them.
    ImportReportDialog(const QStringList& lines, QWidget* parent);

    QString text() const;

private:
    QPlainTextEdit* text_;
};

} // namespace kalepo
