/*
 * Finds the help file and shows it in a window of its own. showHelp takes the first candidate path
 * that is a file and either loads it or writes a page listing the places searched. follow keeps
 * clicked links that lead to local files in the browser and sends every other link to the desktop.
 */
#include "mainwindow/help_window.h"

#include "platform/desktop_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kalepo {

namespace {

constexpr char kHelpFileName[] = "kalepo.html";

// Builds the error page: the message, then one list item per place. Each place is shown with
// native separators and HTML-escaped, so a path holding "<" or "&" shows as written.
QString Unreachable(const QString& what, const QStringList& places) {
    QString html = QStringLiteral("<p>%1</p><p>Emplacements cherchés :</p><ul>").arg(what);
    for (const QString& place : places)
        html += QStringLiteral("<li>%1</li>").arg(QDir::toNativeSeparators(place).toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

} // namespace

QStringList HelpFilePlaces(const QString& programFolder) {
    const QDir folder(programFolder);
    // cleanPath folds the "..": for "/opt/k/bin" the places are "/opt/k/bin/kalepo.html", then
    // "/opt/k/share/kalepo/kalepo.html".
    return {QDir::cleanPath(folder.filePath(QLatin1String(kHelpFileName))),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/kalepo/") + kHelpFileName))};
}

// Qt::Window makes it a top-level window while the parent still owns it as a QObject child.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Aide de Kalepo"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed here: pages of the help in this window, addresses on the web by the
    // desktop's browser.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(680, 560);
}

void HelpWindow::showHelp(const QStringList& places) {
    QString found;
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) {
            found = place;
            break;
        }
    }
    QFile file(found);
    if (found.isEmpty()) {
        browser_->setHtml(Unreachable(
            QStringLiteral("Le fichier d'aide %1 est introuvable.").arg(kHelpFileName), places));
    } else if (!file.open(QIODevice::ReadOnly)) {
        browser_->setHtml(Unreachable(
            QStringLiteral("Le fichier d'aide %1 ne peut pas être lu.").arg(kHelpFileName),
            {found}));
    } else {
        // The open above only tests that the file can be read; setSource loads it by its URL,
        // which gives follow a source to resolve relative links against.
        browser_->setSource(QUrl::fromLocalFile(found));
    }
    // Each call brings the window forward again, also when it was already open behind the main
    // window.
    show();
    raise();
    activateWindow();
}

void HelpWindow::follow(const QUrl& link) {
    // Resolving against the current page turns a relative link or a bare "#part" into a full
    // address. A result that is a local file or has no scheme stays in this window; any other goes
    // to the desktop.
    const QUrl target = browser_->source().resolved(link);
    if (target.isLocalFile() || target.scheme().isEmpty())
        browser_->setSource(target);
    else
        Desktop().openUrl(target);
}

} // namespace kalepo
