#pragma once
// The program's help: an HTML file in French, "kalepo.html", shown in a window of the program.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace kalepo {

// Where the help file is looked for, in order: beside the program (a build, or a copy kept in
// one folder), then where an installation puts it (<prefix>/share/kalepo beside <prefix>/bin).
QStringList HelpFilePlaces(const QString& programFolder);

// The help window: one per main window, raised again each time help is asked for. It runs on
// its own; the main window goes on while it is open.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the first of the places that holds the file. When none does, or the file cannot be
    // read, the window says so itself, naming where it looked, as a help viewer would.
    void showHelp(const QStringList& places);

    QTextBrowser* browser() const { return browser_; }

private:
    void follow(const QUrl& link);

    QTextBrowser* browser_;
};

} // namespace kalepo
