// Printing and clipboard export through the real window: jobs printed to PDF files and read
// back with pdftotext, the clipboard read back after the command.

#include "output/memo_lines.h"
#include "output/printer_text_channel.h"
#include "started_window.h"
#include "tests/output/pdf_text.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <cmath>

namespace kalepo {
namespace {

using testing::CanReadPdf;
using testing::PdfLines;
using testing::PdfPageLines;
using testing::StartedWindow;
using testing::TempFolder;

// The lines as pdftotext gives them back: no blank lines, no trailing spaces.
QStringList AsRead(const QStringList& printed) {
    QStringList lines;
    for (QString line : printed) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines += line;
    }
    return lines;
}

QStringList Block(int index, const QString& title, const QString& fax) {
    return {QStringLiteral("Item :%1 : %2").arg(index).arg(title),
            QStringLiteral("Tel privé :"),
            QStringLiteral("Tel pro :"),
            QStringLiteral("Tel fax : ") + fax,
            QStringLiteral("Tel mobile :"),
            QStringLiteral("Mail :"),
            QStringLiteral("Web :")};
}

// A named directory: Famille (Anne, Paul), Travail, each record with "fax " + title in TelFax
// and an address and notes of two lines.
class Output : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CanReadPdf())
            GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
        start("Famille\n\tAnne\n\tPaul\nTravail");
    }

    void start(const std::string& outline) {
        path = folder.file("amis.kxt");
        DirectoryTree tree = ParseOutline(outline);
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            DirectoryNode* node = tree.NodeAtIndex(i);
            auto record = std::make_unique<EntryRecord>();
            record->TelFax.assign("fax " + node->title());
            record->Adresse.assign("rue " + node->title() + "\r\nLyon\r\n");
            record->Notes.assign("amie\r\n\r\nnote");
            tree.SetRecord(node, std::move(record));
        }
        SaveDirectory(tree, path);
        app.writeIni("[Last File]\r\n1=" + path + "\r\n");
        app.start();
        app.control<QTreeView>("treev")->expandAll();
    }

    QString pdf(const char* name = "job.pdf") { return QString::fromStdString(folder.file(name)); }
    void trigger(const char* action) { app.action(QString::fromLatin1(action))->trigger(); }

    TempFolder folder;
    StartedWindow app{folder};
    std::string path;
};

// ---- "Sélection" ----

TEST_F(Output, SelectionPrintsTheEntryOnScreen) {
    app.clickNode("Anne");
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimer1");
    EXPECT_EQ(PdfLines(pdf()), (QStringList{
                                   QStringLiteral("Item : Anne"),
                                   QStringLiteral("Tel privé :"),
                                   QStringLiteral("Tel pro :"),
                                   QStringLiteral("Tel fax : fax Anne"),
                                   QStringLiteral("Tel mobile :"),
                                   QStringLiteral("Mail :"),
                                   QStringLiteral("Web :"),
                                   QStringLiteral("Adresse :"),
                                   QStringLiteral("rue Anne"),
                                   QStringLiteral("Lyon"),
                                   QStringLiteral("Notes :"),
                                   QStringLiteral("amie"),
                                   QStringLiteral("note"),
                               }));
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
}

TEST_F(Output, SelectionWithNoEntryShownDoesNothing) {
    trigger("Imprimer1"); // no dialog expected
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(Output, InEditModeSelectionPrintsTheEditedTextsAndToutTheStoredOnes) {
    app.clickNode("Paul");
    app.type("Edit3", "9");
    ASSERT_TRUE(app.control("b_enr")->isVisible());
    app.boxes().expectPrintToFile(pdf("selection.pdf"));
    app.boxes().expectPrintToFile(pdf("tout.pdf"));
    trigger("Imprimer1");
    trigger("Imprimertout1");
    EXPECT_TRUE(PdfLines(pdf("selection.pdf")).contains(QStringLiteral("Tel fax : fax Paul9")));
    const QStringList all = PdfLines(pdf("tout.pdf"));
    EXPECT_TRUE(all.contains(QStringLiteral("Tel fax : fax Paul")));
    EXPECT_FALSE(all.contains(QStringLiteral("Tel fax : fax Paul9")));
}

TEST_F(Output, AWrappedAddressPrintsTheLinesTheMemoShows) {
    app.clickNode("Anne");
    auto* memo = app.control<QPlainTextEdit>("Memo1");
    memo->setPlainText(QStringLiteral("Résidence les Tilleuls, batiment B, escalier 4, porte "
                                      "gauche, troisième étage, 12 avenue des Champs Elysées, "
                                      "chez Madame et Monsieur Dupont"));
    const QStringList screen = ScreenLines(*memo);
    ASSERT_GE(screen.size(), 3);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimer1");
    const QStringList lines = PdfLines(pdf());
    const qsizetype address = lines.indexOf(QStringLiteral("Adresse :"));
    const qsizetype notes = lines.indexOf(QStringLiteral("Notes :"));
    ASSERT_GE(address, 0);
    EXPECT_EQ(lines.mid(address + 1, notes - address - 1), AsRead(screen));
}

// ---- "Tout" ----

TEST_F(Output, ToutPrintsEveryNodeByAbsoluteIndex) {
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf()),
              Block(0, QStringLiteral("Famille"), QStringLiteral("fax Famille")) +
                  Block(1, QStringLiteral("Anne"), QStringLiteral("fax Anne")) +
                  Block(2, QStringLiteral("Paul"), QStringLiteral("fax Paul")) +
                  Block(3, QStringLiteral("Travail"), QStringLiteral("fax Travail")));
}

TEST_F(Output, ToutOfADirectoryLongerThanAPageGoesOnOverSeveralPages) {
    std::string outline;
    for (int i = 0; i < 60; ++i)
        outline += std::string(i % 3 == 0 ? "" : "\t") + "Nom" + std::to_string(i) + "\n";
    app.destroy();
    start(outline);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");

    QStringList expected;
    for (int i = 0; i < 60; ++i)
        expected += Block(i, QStringLiteral("Nom%1").arg(i), QStringLiteral("fax Nom%1").arg(i));
    EXPECT_EQ(PdfLines(pdf()), expected);
    // Nine lines a node, the last one empty: a page starts only for a line with text on it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const int perPage = static_cast<int>(
        std::floor(printer.pageRect(QPrinter::DevicePixel).height() /
                   QFontMetricsF(PrinterTextChannel::DefaultFont(), &printer).lineSpacing()));
    const int lastWithText = 9 * 60 - 2;
    EXPECT_EQ(static_cast<int>(PdfPageLines(pdf()).size()), lastWithText / perPage + 1);
    EXPECT_GE(PdfPageLines(pdf()).size(), 5u);
}

TEST_F(Output, ToutOfAnEmptyDirectoryStillMakesAJobWithoutText) {
    app.destroy();
    app.writeIni("");
    app.start();
    ASSERT_EQ(app.window().model().tree().EntryCount(), 0u);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
    EXPECT_TRUE(PdfLines(pdf()).isEmpty());
}

// ---- The dialog and the job ----

TEST_F(Output, CancelInThePrintDialogPrintsNothing) {
    app.boxes().expectPrint(false);
    trigger("Imprimertout1");
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(Output, NowhereToPrintIsAnError) {
    app.clickNode("Anne");
    app.boxes().expectNoPrinter();
    app.boxes().expectError(QStringLiteral("Aucune imprimante par défaut sélectionnée."));
    trigger("Imprimer1");
}

TEST_F(Output, AJobThatCannotStartIsAnError) {
    const QString unreachable = pdf("absent/job.pdf");
    app.boxes().expectPrintToFile(unreachable);
    app.boxes().expectError(QStringLiteral("Impossible d'imprimer sur ") + unreachable + ".");
    trigger("Imprimertout1");
}

TEST_F(Output, APrintCommandWhileAJobIsOpenIsRefusedAndTheJobGoesOn) {
    app.clickNode("Anne");
    app.boxes().expectPrintToFile(pdf());
    app.boxes().expectError(QStringLiteral("Impression en cours."));
    app.boxes().expectError(QStringLiteral("Impression en cours."));
    QTimer::singleShot(0, &app.window(), [this] {
        trigger("Imprimer1");
        trigger("Imprimertout1");
    });
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf()).size(), 4 * 7);
}

TEST_F(Output, TheJobRunsBehindAModalProgressBoxThatCancelsIt) {
    QProgressDialog* progress = nullptr;
    bool treeBlocked = false;
    QTimer::singleShot(0, &app.window(), [&] {
        progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress)
            return;
        treeBlocked = progress->isVisible() && progress->windowModality() == Qt::ApplicationModal;
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(treeBlocked);
    // Cancelled before its first line, and closed as a readable document.
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
    EXPECT_TRUE(PdfLines(pdf()).isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next job runs whole.
    app.boxes().expectPrintToFile(pdf("next.pdf"));
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf("next.pdf")).size(), 4 * 7);
}

TEST_F(Output, TheDialogOpensOnThePrinterChosenLast) {
    app.boxes().expectPrintToFile(pdf());
    app.boxes().expectPrint(true); // the printer as it stands: the same file
    trigger("Imprimertout1");
    QFile::remove(pdf());
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf()).size(), 4 * 7);
}

// ---- Clipboard ----

TEST_F(Output, ExportPutsTheEntryOnScreenOnTheClipboard) {
    app.clickNode("Anne");
    app.type("Edit1", "01 02  ");
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    trigger("ExportPressePapier1");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Nom :Anne\r\n"
                                                                "Tel privé : 01 02\r\n"
                                                                "Tel pro : \r\n"
                                                                "Tel Fax : fax Anne\r\n"
                                                                "Tel Mobile : \r\n"
                                                                "Mail : \r\n"
                                                                "Web : \r\n"
                                                                "Adresse :\r\nrue Anne\r\nLyon\r\n"
                                                                "Notes :\r\namie\r\n\r\nnote"));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(),
              QStringList{QStringLiteral("text/plain")});
}

TEST_F(Output, ExportWithNoEntryShownLeavesTheClipboardAlone) {
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    trigger("ExportPressePapier1");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("avant"));
}

TEST_F(Output, AClipboardThatAnotherProgramKeepsIsAnError) {
    app.clickNode("Anne");
    // Another program takes the clipboard back as soon as we set it.
    QClipboard* clipboard = QApplication::clipboard();
    auto grab = std::make_shared<QMetaObject::Connection>();
    *grab = QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard, grab] {
        QObject::disconnect(*grab);
        clipboard->setText(QStringLiteral("autre programme"));
    });
    app.boxes().expectError(QStringLiteral("Ne peut ouvrir le Presse-papiers."));
    trigger("ExportPressePapier1");
    EXPECT_EQ(clipboard->text(), QStringLiteral("autre programme"));
}

} // namespace
} // namespace kalepo
