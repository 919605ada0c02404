// Printing and clipboard export through the real window: jobs printed to PDF files and read
// back with pdftotext, the clipboard read back after the command.

#include "directory/directory_error.h"
#include "output/memo_lines.h"
#include "output/printer_text_channel.h"
#include "platform/code_page_text.h"
#include "started_window.h"
#include "tests/output/pdf_text.h"
#include "tests/support/private_print_service.h"

#include <cups/cups.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mount.h>

namespace kalepo {
namespace {

using testing::CanReadPdf;
using testing::PdfLines;
using testing::PdfPageLines;
using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

// The lines as pdftotext gives them back: no blank lines, no trailing spaces.
QStringList AsRead(const QStringList& printed) {
    // The lines come back with trailing whitespace cut and the emptied lines dropped, so that text
    // taken from the screen compares with what pdftotext reads from the PDF; for example "Lyon  "
    // becomes "Lyon", and a line of only spaces disappears.
    QStringList lines;
    for (QString line : printed) {
        // The loop cuts one character at a time until the last character is not whitespace, so a
        // line made only of spaces ends up empty and is skipped below.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines += line;
    }
    return lines;
}

// Gives the seven lines that "Tout" prints for one node: the absolute index and the title after
// "Item :", then the six contact labels, with only the fax filled in. For example, Block(2,
// "Paul", "fax Paul") starts with "Item :2 : Paul". There is no space between "Item :" and the
// index, unlike the "Item : Anne" that "Sélection" prints.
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
    // The skip comes before start(), so a machine without pdftotext never opens the window.
    void SetUp() override {
        if (!CanReadPdf())
            GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
        // A tab puts a node under the line above it, so Anne and Paul sit under Famille and
        // Travail is a second top-level node.
        start("Famille\n\tAnne\n\tPaul\nTravail");
    }

    // Builds the pair on disk from the outline, names it as the last file in the settings and
    // starts the window on it. Every node, visited by absolute index, gets a record; the address
    // ends in CRLF and the notes hold an empty middle line, so the printed text shows how blank
    // lines are handled.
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
        // The [Last File] entry is what makes the started window reopen this pair, as the start-up
        // tests check.
        app.writeIni("[Last File]\r\n1=" + path + "\r\n");
        app.start();
        // Expanding the tree shows the nested nodes, such as Anne, so that they can be clicked.
        app.control<QTreeView>("treev")->expandAll();
    }

    // Each job's file lives in the temporary folder; tests that run two jobs give them different
    // names so that both files can be read afterwards.
    QString pdf(const char* name = "job.pdf") { return QString::fromStdString(folder.file(name)); }
    // Actions are found by their object names: "Imprimer1" is "Sélection", "Imprimertout1" is
    // "Tout" and "ExportPressePapier1" is the clipboard export.
    void trigger(const char* action) { app.action(QString::fromLatin1(action))->trigger(); }

    // The folder is declared before the window because members are built in declaration order: app
    // takes the folder when it is built and is destroyed before it.
    TempFolder folder;
    StartedWindow app{folder};
    std::string path;
};

// ---- "Sélection" ----

TEST_F(Output, SelectionPrintsTheEntryOnScreen) {
    // Clicking the node puts its entry on screen, which is what "Sélection" prints.
    app.clickNode("Anne");
    // This queues the print dialog's answer: print to this PDF file.
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimer1");
    // Unlike "Tout", "Sélection" prints the address and the notes. The CRLF at the end of the
    // address and the empty line inside the notes leave no lines here, because pdftotext gives no
    // blank lines back.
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
    // No print answer is queued, so any dialog that opened would not match an expectation.
    trigger("Imprimer1"); // no dialog expected
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(Output, InEditModeSelectionPrintsTheEditedTextsAndToutTheStoredOnes) {
    app.clickNode("Paul");
    // Typing a "9" into Edit3 turns Paul's fax into "fax Paul9" on screen without saving it; the
    // visible b_enr button shows the window is in edit mode.
    app.type("Edit3", "9");
    ASSERT_TRUE(app.control("b_enr")->isVisible());
    // The answers are used in order: the first goes to "Sélection", the second to "Tout".
    app.boxes().expectPrintToFile(pdf("selection.pdf"));
    app.boxes().expectPrintToFile(pdf("tout.pdf"));
    trigger("Imprimer1");
    trigger("Imprimertout1");
    EXPECT_TRUE(PdfLines(pdf("selection.pdf")).contains(QStringLiteral("Tel fax : fax Paul9")));
    const QStringList all = PdfLines(pdf("tout.pdf"));
    EXPECT_TRUE(all.contains(QStringLiteral("Tel fax : fax Paul")));
    // "Tout" reads the stored records, so the unsaved "9" must not appear.
    EXPECT_FALSE(all.contains(QStringLiteral("Tel fax : fax Paul9")));
}

TEST_F(Output, AWrappedAddressPrintsTheLinesTheMemoShows) {
    app.clickNode("Anne");
    auto* memo = app.control<QPlainTextEdit>("Memo1");
    memo->setPlainText(QStringLiteral("Résidence les Tilleuls, batiment B, escalier 4, porte "
                                      "gauche, troisième étage, 12 avenue des Champs Elysées, "
                                      "chez Madame et Monsieur Dupont"));
    // ScreenLines gives the memo's visual lines. With at least three of them, the address is known
    // to wrap on screen, which is the case under test.
    const QStringList screen = ScreenLines(*memo);
    ASSERT_GE(screen.size(), 3);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimer1");
    const QStringList lines = PdfLines(pdf());
    const qsizetype address = lines.indexOf(QStringLiteral("Adresse :"));
    const qsizetype notes = lines.indexOf(QStringLiteral("Notes :"));
    ASSERT_GE(address, 0);
    // The slice runs from the line after "Adresse :" up to the line before "Notes :": with the
    // label at 7 and "Notes :" at 11, it takes three lines, 8 to 10. AsRead removes the spaces
    // that the screen keeps where a line wraps.
    EXPECT_EQ(lines.mid(address + 1, notes - address - 1), AsRead(screen));
}

// ---- "Tout" ----

TEST_F(Output, ToutPrintsEveryNodeByAbsoluteIndex) {
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    // The nodes come out in absolute index order, each parent before its children: Famille 0, Anne
    // 1, Paul 2 and Travail 3.
    EXPECT_EQ(PdfLines(pdf()),
              Block(0, QStringLiteral("Famille"), QStringLiteral("fax Famille")) +
                  Block(1, QStringLiteral("Anne"), QStringLiteral("fax Anne")) +
                  Block(2, QStringLiteral("Paul"), QStringLiteral("fax Paul")) +
                  Block(3, QStringLiteral("Travail"), QStringLiteral("fax Travail")));
}

TEST_F(Output, ToutOfADirectoryLongerThanAPageGoesOnOverSeveralPages) {
    std::string outline;
    // Every third name (i % 3 == 0) is a top-level node and the other two are its children, so the
    // nodes are indexed over nested levels.
    for (int i = 0; i < 60; ++i)
        outline += std::string(i % 3 == 0 ? "" : "\t") + "Nom" + std::to_string(i) + "\n";
    // The running window is shut before it is started again on the longer directory.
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
    // Lines per page is the printable height divided by the line spacing of the printer's default
    // font, taken with the same high-resolution PDF printer settings the job uses.
    const int perPage = static_cast<int>(
        std::floor(printer.pageRect(QPrinter::DevicePixel).height() /
                   QFontMetricsF(PrinterTextChannel::DefaultFont(), &printer).lineSpacing()));
    const int lastWithText = 9 * 60 - 2;
    EXPECT_EQ(static_cast<int>(PdfPageLines(pdf()).size()), lastWithText / perPage + 1);
    EXPECT_GE(PdfPageLines(pdf()).size(), 5u);
}

TEST_F(Output, ToutOfAnEmptyDirectoryStillMakesAJobWithoutText) {
    app.destroy();
    // An empty settings file names no last file, so the window starts with an empty directory.
    app.writeIni("");
    app.start();
    ASSERT_EQ(app.window().model().tree().EntryCount(), 0u);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    // Even with no entries, the job yields one page, with no text on it.
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
    EXPECT_TRUE(PdfLines(pdf()).isEmpty());
}

// A title of any length, as a pair written elsewhere may hold: every character of it is
// printed, wrapped over as many lines as it takes, by "Tout" and by "Sélection" (whose title
// field shows only its start).
class LongTitlePrint : public Output {
protected:
    static std::string Title() {
        // The loop stops once the title reaches 200000 bytes. It has no spaces or hyphens, and the
        // trailing "fin" marks its true end.
        std::string title;
        for (int i = 0; title.size() < 200000; ++i)
            title += "Zo\xe9/" + std::to_string(i) + ",";
        return title + "fin";
    }
    // The printed text from "Item :" on up to the next label, as one text without blanks
    // (pdftotext leaves none at the ends of lines). The title has no hyphens: pdftotext joins a
    // word broken after one without it.
    static QString PrintedTitle(const QStringList& lines, const QString& start) {
        QString text;
        // QStringList::indexOf with a regular expression needs the whole line to match, so the
        // escaped start is followed by ".*" to allow the rest of the title on the same line.
        qsizetype i = lines.indexOf(QRegularExpression(QRegularExpression::escape(start) + ".*"));
        EXPECT_GE(i, 0);
        // The i >= 0 test keeps a missing start (index -1) from being used, and the loop stops at
        // the first line of the next label.
        for (; i >= 0 && i < lines.size() && !lines[i].startsWith(QStringLiteral("Tel priv")); ++i)
            text += lines[i];
        return text.remove(QLatin1Char(' '));
    }
    void SetUp() override {
        if (!CanReadPdf())
            GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
        // With Famille first, the long title is the node at absolute index 1, hence the "Item :1
        // :" that the test looks for.
        start("Famille\n" + Title());
    }
};

TEST_F(LongTitlePrint, ToutAndSelectionPrintEveryCharacterWrapped) {
    // The expected text has its spaces removed just as PrintedTitle removes them, so the two
    // compare character for character.
    const QString expected =
        QString(QStringLiteral("Item :1 : ") + FromCodePage(Title())).remove(' ');
    app.boxes().expectPrintToFile(pdf("tout.pdf"));
    trigger("Imprimertout1");
    EXPECT_TRUE(PrintedTitle(PdfLines(pdf("tout.pdf")), QStringLiteral("Item :1 :")) == expected);
    EXPECT_GT(PdfPageLines(pdf("tout.pdf")).size(), 5u);

    // The node is clicked by its full title.
    app.clickNode(Title());
    app.boxes().expectPrintToFile(pdf("selection.pdf"));
    trigger("Imprimer1");
    EXPECT_TRUE(PrintedTitle(PdfLines(pdf("selection.pdf")), QStringLiteral("Item : ")) ==
                QString(QStringLiteral("Item : ") + FromCodePage(Title())).remove(' '));
}

TEST_F(LongTitlePrint, AnnulerStopsTheJobInsideTheTitle) {
    bool clicked = false;
    QTimer cancel;
    // The 1 ms timer keeps firing while the job's modal progress box runs its event loop, so this
    // check runs many times during the job.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        // Inside the long title: the first entry is done, the second is not.
        if (progress && progress->value() == 1 && !clicked) {
            clicked = true;
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    cancel.start(1);
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    EXPECT_TRUE(clicked) << "the job ended before it could be cancelled";
    EXPECT_FALSE(QFile::exists(pdf()));
    // The only box shown is the print dialog, so a cancel shows no message.
    EXPECT_EQ(app.boxes().shown.size(), 1u);
}

// ---- The dialog and the job ----

TEST_F(Output, CancelInThePrintDialogPrintsNothing) {
    // The print dialog is answered with cancel.
    app.boxes().expectPrint(false);
    trigger("Imprimertout1");
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(Output, NowhereToPrintIsAnError) {
    app.clickNode("Anne");
    // With no printer available, the dialog is never reached and the window shows this error.
    app.boxes().expectNoPrinter();
    app.boxes().expectError(QStringLiteral("Aucune imprimante par défaut sélectionnée."));
    trigger("Imprimer1");
}

TEST_F(Output, AJobThatCannotStartIsAnError) {
    // The "absent" folder does not exist, so the file cannot be created and the error carries
    // ENOENT's text from strerror.
    const QString unreachable = pdf("absent/job.pdf");
    app.boxes().expectPrintToFile(unreachable);
    app.boxes().expectError(QStringLiteral("Impossible d'imprimer sur ") + unreachable +
                            QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(ENOENT)) +
                            ".");
    trigger("Imprimertout1");
}

TEST_F(Output, APrintCommandWhileAJobIsOpenIsRefusedAndTheJobGoesOn) {
    app.clickNode("Anne");
    app.boxes().expectPrintToFile(pdf());
    // One refusal is queued for each of the two commands run below.
    app.boxes().expectError(QStringLiteral("Impression en cours."));
    app.boxes().expectError(QStringLiteral("Impression en cours."));
    // A zero-delay single shot runs only when an event loop turns, which happens inside the
    // running job, so both commands arrive while the job is still open.
    QTimer::singleShot(0, &app.window(), [this] {
        trigger("Imprimer1");
        trigger("Imprimertout1");
    });
    trigger("Imprimertout1");
    // The first job still completes: four nodes of seven lines.
    EXPECT_EQ(PdfLines(pdf()).size(), 4 * 7);
}

TEST_F(Output, TheJobRunsBehindAModalProgressBoxThatCancelsIt) {
    QProgressDialog* progress = nullptr;
    bool treeBlocked = false;
    // This runs on the first turn of the job's event loop, when the progress box is up and no line
    // has been printed yet.
    QTimer::singleShot(0, &app.window(), [&] {
        progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress)
            return;
        // Application modality is what keeps the tree and the menus from taking input while the
        // job runs.
        treeBlocked = progress->isVisible() && progress->windowModality() == Qt::ApplicationModal;
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    app.boxes().expectPrintToFile(pdf());
    trigger("Imprimertout1");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(treeBlocked);
    // Cancelled before its first line: nothing is printed, so no file is left either, and
    // nothing is said.
    EXPECT_FALSE(QFile::exists(pdf()));
    // After the cancel, no modal box is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next job runs whole.
    app.boxes().expectPrintToFile(pdf("next.pdf"));
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf("next.pdf")).size(), 4 * 7);
}

TEST_F(Output, TheDialogOpensOnThePrinterChosenLast) {
    app.boxes().expectPrintToFile(pdf());
    // The second dialog is accepted as it opens; the PDF file chosen last is still selected.
    app.boxes().expectPrint(true); // the printer as it stands: the same file
    trigger("Imprimertout1");
    // The file is removed so that the second job has to write it again.
    QFile::remove(pdf());
    trigger("Imprimertout1");
    EXPECT_EQ(PdfLines(pdf()).size(), 4 * 7);
}

// A file system of a few dozen kilobytes, full long before a directory's pages are written.
class SmallDisk {
public:
    // Mounts a 48 KB tmpfs on the path. This succeeds only with the right to mount (root), and
    // mounted() reports whether it did.
    explicit SmallDisk(const std::string& path) : path_(path) {
        // A mount point must exist before it can be mounted on.
        std::filesystem::create_directories(path);
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=48k") == 0;
    }
    // Only a successful mount is undone, so a failed one leaves nothing to clean up.
    ~SmallDisk() {
        if (mounted_)
            ::umount(path_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

TEST_F(Output, AJobThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    std::string outline;
    // Three thousand top-level nodes give a job far larger than the 48 KB disk.
    for (int i = 0; i < 3000; ++i)
        outline += "Nom" + std::to_string(i) + "\n";
    app.destroy();
    start(outline);
    SmallDisk disk(folder.file("petit"));
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system to fill (mounting a tmpfs needs root)";
    const QString target = pdf("petit/tout.pdf");
    // The first pass has no file there beforehand; the second writes "avant" first, to show that
    // an existing file survives a failed job.
    for (const bool former : {false, true}) {
        if (former)
            WriteFileBytes(target.toStdString(), "avant");
        app.boxes().expectPrintToFile(target);
        // Running out of space gives ENOSPC's text from strerror in the message.
        app.boxes().expectError(QStringLiteral("Impossible d'imprimer sur ") + target +
                                QStringLiteral(" : ") +
                                QString::fromLocal8Bit(std::strerror(ENOSPC)) + ".");
        trigger("Imprimertout1");
        // Neither a truncated document nor the spool file is left; a former file is kept.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("petit")))
            left.push_back(entry.path().filename().string());
        // At most one name can be left, so the order of the directory listing does not matter.
        EXPECT_EQ(left, former ? std::vector<std::string>{"tout.pdf"} : std::vector<std::string>{});
        if (former) {
            EXPECT_EQ(ReadFileBytes(target.toStdString()), "avant");
        }
    }
}

// Printing on a printer of the system's print service: a private cupsd with a PDF queue, set
// as this process's default printer, and the documents its queue received.
class PrintQueue : public Output {
protected:
    void SetUp() override {
        // The print service runs without the window; Output::SetUp, which can also skip, starts
        // the window afterwards.
        if (!service.running())
            GTEST_SKIP() << "no print service of the test's own: " << service.whyNot();
        Output::SetUp();
    }

    // The print system's own text for a job it does not take now.
    static QString QueueError() {
        // Sends a minimal PDF straight to the queue with cupsPrintFile2. A job id of 0 means it
        // was refused, and cupsLastErrorString gives the text the window must show for the same
        // refusal.
        const QString probe = QDir::temp().filePath(QStringLiteral("kalepo-probe.pdf"));
        WriteFileBytes(probe.toStdString(), "%PDF-1.4\n");
        const int id = ::cupsPrintFile2(CUPS_HTTP_DEFAULT, testing::PrivatePrintService::kQueue,
                                        probe.toLocal8Bit().constData(), "probe", 0, nullptr);
        // The probe file is removed whether the queue took it or not.
        QFile::remove(probe);
        EXPECT_EQ(id, 0) << "the queue took the job";
        return QString::fromUtf8(::cupsLastErrorString());
    }
    // The expected box text is built from the queue name and the system's reason, passed through
    // ErrorDisplayText.
    void expectRefusal(const QString& why) {
        app.boxes().expectError(QString::fromStdString(ErrorDisplayText(
            QStringLiteral("Impossible d'imprimer sur %1 : %2")
                .arg(QString::fromLatin1(testing::PrivatePrintService::kQueue), why)
                .toStdString())));
    }

    testing::PrivatePrintService service{folder.path()};
};

TEST_F(PrintQueue, ToutGoesToTheQueueAsOneJobNamedAfterTheDirectory) {
    app.boxes().expectPrint(true);
    trigger("Imprimertout1");
    // received(1) waits for one job to arrive in the queue.
    const auto jobs = service.received(1);
    ASSERT_EQ(jobs.size(), 1u);
    // The job is named after the file "amis.kxt" without its extension.
    EXPECT_EQ(jobs[0].title, "amis");
    EXPECT_EQ(PdfLines(QString::fromStdString(jobs[0].pdfPath)),
              Block(0, QStringLiteral("Famille"), QStringLiteral("fax Famille")) +
                  Block(1, QStringLiteral("Anne"), QStringLiteral("fax Anne")) +
                  Block(2, QStringLiteral("Paul"), QStringLiteral("fax Paul")) +
                  Block(3, QStringLiteral("Travail"), QStringLiteral("fax Travail")));
    EXPECT_TRUE(app.boxes().shown.size() == 1u) << "a box besides the print dialog";
}

TEST_F(PrintQueue, ACancelInTheMiddleOfAJobSendsNothingToTheQueue) {
    std::string outline;
    // Four thousand nodes keep the job running long enough for the progress value to reach 500.
    for (int i = 0; i < 4000; ++i)
        outline += "Nom" + std::to_string(i) + "\n";
    app.destroy();
    start(outline);
    // "Annuler" once a good part of the pages is laid out.
    QTimer cancel;
    // valueAtCancel stays 0 until the click, so it also makes sure the button is pressed only
    // once.
    int valueAtCancel = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress && progress->value() >= 500 && valueAtCancel == 0) {
            valueAtCancel = progress->value();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    cancel.start(1);
    app.boxes().expectPrint(true);
    trigger("Imprimertout1");
    ASSERT_GE(valueAtCancel, 500) << "the job ended before the cancel";
    // Waiting two seconds shows that no job arrives late, and jobCount shows the queue holds none.
    EXPECT_TRUE(service.received(1, std::chrono::seconds(2)).empty());
    EXPECT_EQ(service.jobCount(), 0);
    EXPECT_EQ(app.boxes().shown.size(), 1u) << "a cancel said something";
}

TEST_F(PrintQueue, AQueueThatRefusesJobsIsToldWithTheSystemsText) {
    // The queue is made to refuse jobs before the probe, so QueueError picks up the refusal text.
    ASSERT_TRUE(service.reject());
    const QString why = QueueError();
    ASSERT_FALSE(why.isEmpty());
    app.boxes().expectPrint(true);
    expectRefusal(why);
    trigger("Imprimertout1");
    EXPECT_EQ(service.jobCount(), 0);
    // Accepting again, the next job goes through.
    ASSERT_TRUE(service.accept());
    app.boxes().expectPrint(true);
    trigger("Imprimertout1");
    EXPECT_EQ(service.received(1).size(), 1u);
}

TEST_F(PrintQueue, APrintServiceThatStoppedAfterTheDialogIsTold) {
    app.boxes().expectPrint(true);
    trigger("Imprimertout1");
    // The first job proves the dialog and the queue work before the service is stopped.
    ASSERT_EQ(service.received(1).size(), 1u);
    service.stop();
    // The probe runs after the stop, so it gets the error that the next job will meet.
    const QString why = QueueError();
    ASSERT_FALSE(why.isEmpty());
    app.boxes().expectPrint(true);
    expectRefusal(why);
    trigger("Imprimertout1");
}

// ---- Clipboard ----

TEST_F(Output, ExportPutsTheEntryOnScreenOnTheClipboard) {
    app.clickNode("Anne");
    // Edit1 gets two trailing spaces, which the clipboard text below does not have.
    app.type("Edit1", "01 02  ");
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    trigger("ExportPressePapier1");
    // Lines end in CRLF. The labels differ from the printed ones ("Nom :", "Tel Fax"), and the
    // address keeps its own closing CRLF, so "Notes :" follows straight after "Lyon".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Nom :Anne\r\n"
                                                                "Tel privé : 01 02\r\n"
                                                                "Tel pro : \r\n"
                                                                "Tel Fax : fax Anne\r\n"
                                                                "Tel Mobile : \r\n"
                                                                "Mail : \r\n"
                                                                "Web : \r\n"
                                                                "Adresse :\r\nrue Anne\r\nLyon\r\n"
                                                                "Notes :\r\namie\r\n\r\nnote"));
    // Plain text is the only format put on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(),
              QStringList{QStringLiteral("text/plain")});
}

TEST_F(Output, ExportWithNoEntryShownLeavesTheClipboardAlone) {
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    trigger("ExportPressePapier1");
    // With no entry on screen, the text set beforehand is still there.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("avant"));
}

TEST_F(Output, AClipboardThatAnotherProgramKeepsIsAnError) {
    app.clickNode("Anne");
    // Another program takes the clipboard back as soon as we set it.
    QClipboard* clipboard = QApplication::clipboard();
    // The connection is kept in a shared pointer so that the lambda can disconnect itself. Its own
    // setText raises dataChanged again, but by then nothing is connected, so it runs only once.
    auto grab = std::make_shared<QMetaObject::Connection>();
    *grab = QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard, grab] {
        QObject::disconnect(*grab);
        clipboard->setText(QStringLiteral("autre programme"));
    });
    app.boxes().expectError(QStringLiteral("Ne peut ouvrir le Presse-papiers."));
    trigger("ExportPressePapier1");
    // The other program's text is the one that stays.
    EXPECT_EQ(clipboard->text(), QStringLiteral("autre programme"));
}

} // namespace
} // namespace kalepo
