/*
 * Drives the application's file and print dialogs as a user would, on Qt's widget-based dialogs.
 * Each test queues, with ModalScript::then<T>, what to do in each modal window of type T as it
 * appears, in the order queued. It then calls QtUserDialogs, whose result is the chosen path,
 * nothing, or a print choice. The helpers reach the dialog's file name field by its object name
 * and type into it with QTest. The tests cover French labels, the default suffix, the overwrite
 * question and its three answers, and the options the print dialog offers.
 */
#include "platform/qt_user_dialogs.h"

#include "modal_script.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace kalepo {
namespace {

using testing_support::ModalScript;

// Creates an empty file. A failed open ends only this helper through its ASSERT.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Found by its object name, which exists only in the widget-based dialog; the save test checks
// DontUseNativeDialog for that reason. Gives null when it is absent, which the callers assert on.
QLineEdit* FileNameEdit(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void PressInFileName(QFileDialog& dialog, Qt::Key key) {
    QLineEdit* edit = FileNameEdit(dialog);
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, key);
}

// Clears any prefilled name, types the new one and presses Return, which accepts the dialog.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    QLineEdit* edit = FileNameEdit(dialog);
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The filter is written as "description|pattern" pairs. With the default suffix, a typed "carnet"
// comes back as carnet.kxt, as the first test checks.
FileDialogSettings KalepoFiles(const QString& folder) {
    FileDialogSettings settings;
    settings.initialFolder = folder;
    settings.filter = QStringLiteral("Kalepo (*.kxt)|*.kxt");
    settings.defaultSuffix = QStringLiteral("kxt");
    return settings;
}

TEST(SaveDialog, FrenchLabelsAndDefaultSuffix) {
    QTemporaryDir dir;
    FileDialogSettings settings = KalepoFiles(dir.path());
    settings.caption = QStringLiteral("Sauver le répertoire");
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), settings.caption);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Enregistrer"));
        EXPECT_EQ(dialog.labelText(QFileDialog::Reject), QStringLiteral("Annuler"));
        EXPECT_EQ(dialog.labelText(QFileDialog::FileName), QStringLiteral("Nom du fichier :"));
        EXPECT_EQ(dialog.labelText(QFileDialog::FileType), QStringLiteral("Type :"));
        EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Dossier :"));
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(types);
        EXPECT_EQ(types->itemText(0).trimmed(), QStringLiteral("Kalepo (*.kxt)"));
        TypeFileName(dialog, QStringLiteral("carnet"));
    });
    // The script answers the dialog, and the returned path is the typed name with the suffix
    // added, in the initial folder.
    EXPECT_EQ(QtUserDialogs().saveFile(settings), dir.filePath(QStringLiteral("carnet.kxt")));
}

// ---- Replacing an existing file ----

struct OverwriteCase {
    // Names the case.
    const char* name;
    // What is done in the message box.
    std::function<void(QMessageBox&)> answer;
    // Whether the answer sends the user back to the file dialog for another name.
    bool answeredNo;
};

// Names the case in test names and failure messages.
void PrintTo(const OverwriteCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveOverExisting : public ::testing::TestWithParam<OverwriteCase> {};

// carnet.kxt already exists and is prefilled, and confirmOverwrite is on. Pressing Return in the
// name field must raise the French question before anything is returned.
TEST_P(SaveOverExisting, AsksInFrench) {
    const OverwriteCase& c = GetParam();
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("carnet.kxt")));
    FileDialogSettings settings = KalepoFiles(dir.path());
    settings.fileName = QStringLiteral("carnet.kxt");
    settings.confirmOverwrite = true;

    ModalScript script;
    script
        .then<QFileDialog>([](QFileDialog& dialog) {
            ASSERT_TRUE(FileNameEdit(dialog));
            EXPECT_EQ(FileNameEdit(dialog)->text(), QStringLiteral("carnet.kxt"));
            PressInFileName(dialog, Qt::Key_Return);
        })
        .then<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirmation"));
            EXPECT_EQ(box.text(), QString::fromUtf8("carnet.kxt existe déjà.\n"
                                                    "Voulez-vous le remplacer ?"));
            c.answer(box);
        });
    // Non goes back to the dialog for another name.
    if (c.answeredNo)
        script.then<QFileDialog>(
            [](QFileDialog& dialog) { TypeFileName(dialog, QStringLiteral("autre")); });

    // Return and closing the box from its title bar both keep carnet.kxt. Only Escape leads to the
    // second name.
    const QString expected =
        c.answeredNo ? QStringLiteral("autre.kxt") : QStringLiteral("carnet.kxt");
    EXPECT_EQ(QtUserDialogs().saveFile(settings), dir.filePath(expected));
}

// Return, Escape, and closing the window through its handle.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveOverExisting,
    ::testing::Values(
        OverwriteCase{"Oui", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, false},
        OverwriteCase{"Non", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, true},
        OverwriteCase{"TitleBarClose", [](QMessageBox& b) { b.windowHandle()->close(); }, false}));

// confirmOverwrite is left at its default, and the script queues no message box, so an existing
// file is chosen with no question.
TEST(SaveOverExisting, NoQuestionUnlessAsked) {
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("carnet.kxt")));
    FileDialogSettings settings = KalepoFiles(dir.path());
    settings.fileName = QStringLiteral("carnet.kxt");
    ModalScript script;
    script.then<QFileDialog>([](QFileDialog& dialog) { PressInFileName(dialog, Qt::Key_Return); });
    EXPECT_EQ(QtUserDialogs().saveFile(settings), dir.filePath(QStringLiteral("carnet.kxt")));
}

// ---- Opening ----

TEST(OpenDialog, ChoosesAnExistingFile) {
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("carnet.kxt")));
    FileDialogSettings settings = KalepoFiles(dir.path());
    // fileMustExist makes the dialog an open dialog in ExistingFile mode.
    settings.fileMustExist = true;
    ModalScript script;
    script.then<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ouvrir"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Ouvrir"));
        TypeFileName(dialog, QStringLiteral("carnet.kxt"));
    });
    EXPECT_EQ(QtUserDialogs().openFile(settings), dir.filePath(QStringLiteral("carnet.kxt")));
}

TEST(OpenDialog, CancelGivesNothing) {
    QTemporaryDir dir;
    ModalScript script;
    // Escape in the name field cancels the dialog, which gives nullopt rather than an empty path.
    script.then<QFileDialog>([](QFileDialog& dialog) { PressInFileName(dialog, Qt::Key_Escape); });
    EXPECT_EQ(QtUserDialogs().openFile(KalepoFiles(dir.path())), std::nullopt);
}

// ---- Printing ----

TEST(PrintDialog, CancelMeansNoPrinting) {
    QPrinter printer;
    ModalScript script;
    // Rejecting the dialog must give Cancel.
    script.then<QPrintDialog>([](QPrintDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(QtUserDialogs().printDialog(printer), PrintChoice::Cancel);
}

TEST(PrintDialog, OffersPrintingToAFileButNoPageRangeOrSelection) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Output to a PDF file lets the dialog be accepted without a real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("annuaire.pdf")));
    ModalScript script;
    script.then<QPrintDialog>([](QPrintDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintCurrentPage));
        dialog.accept();
    });
    EXPECT_EQ(QtUserDialogs().printDialog(printer), PrintChoice::Print);
    // Accepting leaves the printer's PDF output format as it was set.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
}

} // namespace
} // namespace kalepo
