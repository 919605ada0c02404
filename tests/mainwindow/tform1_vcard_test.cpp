// "Importer des contacts (vCard)…" and "Exporter en vCard…" through the real window: the file
// dialogs answered from a script, the progress box cancelled half-way, the report read and
// copied, and what lands on screen and on disk.

#include "started_window.h"
#include "vcard/vcard_export.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

std::string Card(const std::string& name, const std::string& categories = "",
                 const std::string& tel = "") {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n";
    if (!categories.empty())
        card += "CATEGORIES:" + categories + "\r\n";
    if (!tel.empty())
        card += "TEL;TYPE=CELL:" + tel + "\r\n";
    return card + "END:VCARD\r\n";
}

// A named directory "amis" on screen: Famille (Anne), Travail.
class VCardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        outline = folder.file("amis.kxt");
        DirectoryTree tree = ParseOutline("Famille\n\tAnne\nTravail");
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->TelPro.assign("pro " + tree.NodeAtIndex(i)->title());
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, outline);
        savedOutline = ReadFileBytes(outline);
        savedRecords = ReadFileBytes(folder.file("amis.kxd"));
        app.writeIni("[Last File]\r\n1=" + outline + "\r\n");
        app.start();
    }

    QString q(const std::string& s) { return QString::fromStdString(s); }
    void trigger(const char* name) { app.action(name)->trigger(); }

    // The directory on disk is as it was before the test.
    void expectPairUntouched() {
        EXPECT_EQ(ReadFileBytes(outline), savedOutline);
        EXPECT_EQ(ReadFileBytes(folder.file("amis.kxd")), savedRecords);
    }

    QDialog* report() { return app.window().findChild<QDialog*>("importReport"); }

    // Clicks "Annuler" in the progress box the first time it lets events through, and notes how
    // far the work had come then.
    void cancelAtFirstProgress() {
        QTimer::singleShot(0, &app.window(), [this] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            cancelledAt = box->value();
            cancelledOf = box->maximum();
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        });
    }

    TempFolder folder;
    StartedWindow app{folder};
    std::string outline;
    std::string savedOutline;
    std::string savedRecords;
    int cancelledAt = -1;
    int cancelledOf = -1;
};

TEST_F(VCardCommands, ImportAddsTheCardsToTheDirectoryOnScreenAndReportsThem) {
    const std::string file = folder.file("telephone.vcf");
    WriteFileBytes(file, Card("Bruno", "Famille", "06 11") + Card("Zoë Ω") +
                             Card("Chef", "Travail/Bureau"));
    app.boxes().expectOpen(q(file));
    trigger("ImporterdescontactsvCard1");

    EXPECT_EQ(app.shape(), "Famille .Anne .Bruno Travail .Bureau ..Chef telephone .Zo\xEB ?");
    EXPECT_EQ(app.window().statusPanelText(1), "8 items");
    const ScriptedUserDialogs::Box& open = app.boxes().shown.at(0);
    EXPECT_EQ(open.kind, "open");
    EXPECT_EQ(open.fileDialog.filter, "vCard (*.vcf)|*.vcf");
    EXPECT_TRUE(open.fileDialog.fileMustExist);
    // Added on screen only: the pair is written by the saves, as after any other addition.
    expectPairUntouched();
    // The entries already there keep their fields.
    app.clickNode("Anne");
    EXPECT_EQ(app.control<QLineEdit>("Edit2")->text(), "pro Anne");
    app.clickNode("Bruno");
    EXPECT_EQ(app.control<QLineEdit>("Edit4")->text(), "06 11");

    ASSERT_NE(report(), nullptr);
    EXPECT_TRUE(report()->isVisible());
    auto* text = report()->findChild<QPlainTextEdit*>("reportText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const QString expected = QStringLiteral(
        "3 fiches ajoutées\n"
        "Fiche 2 (Zoë ?) : Titre, 1 caractère remplacé par \"?\" (absent de la page de code)");
    EXPECT_EQ(text->toPlainText(), expected);
    QApplication::clipboard()->clear();
    QTest::mouseClick(report()->findChild<QPushButton*>("copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    QTest::mouseClick(report()->findChild<QPushButton*>("close"), Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(report(), nullptr);

    // "&Sauver" writes the imported entries like typed ones.
    trigger("Sauver1");
    EXPECT_EQ(ReadFileBytes(outline),
              "Famille\r\n\tAnne\r\n\tBruno\r\nTravail\r\n\tBureau\r\n\t\tChef\r\ntelephone\r\n"
              "\tZo\xEB ?\r\n");
}

// An import adds to the tree the user is working in: what was open and chosen stays so.
TEST_F(VCardCommands, ImportKeepsWhatWasOpenAndChosen) {
    const std::string file = folder.file("telephone.vcf");
    WriteFileBytes(file, Card("Bruno", "Famille") + Card("Chef", "Travail/Bureau"));
    auto* tree = app.control<QTreeView>("treev");
    tree->collapseAll();
    tree->expand(app.indexOf("Famille"));
    app.clickNode("Anne");
    app.boxes().expectOpen(q(file));
    trigger("ImporterdescontactsvCard1");

    EXPECT_TRUE(tree->isExpanded(app.indexOf("Famille")));
    EXPECT_FALSE(tree->isExpanded(app.indexOf("Travail")));
    EXPECT_EQ(tree->currentIndex(), app.indexOf("Anne"));
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "Anne");
}

// The cards come in whole, not entry by entry as typed ones: the close still knows the directory
// changed and writes it.
TEST_F(VCardCommands, TheCloseWritesTheImportedCards) {
    const std::string file = folder.file("telephone.vcf");
    WriteFileBytes(file, Card("Bruno", "Famille", "06 11"));
    app.boxes().expectOpen(q(file));
    trigger("ImporterdescontactsvCard1");
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(app.window().close());
    EXPECT_NE(ReadFileBytes(outline).find("\tBruno\r\n"), std::string::npos);
}

TEST_F(VCardCommands, ImportCancelledHalfWayLeavesTheDirectoryAsItWas) {
    const std::string file = folder.file("telephone.vcf");
    WriteFileBytes(file, Card("Bruno", "Famille") + Card("Chef", "Travail"));
    app.clickNode("Anne");
    app.boxes().expectOpen(q(file));
    cancelAtFirstProgress();
    trigger("ImporterdescontactsvCard1");

    // The first card was in when "Annuler" was pressed, the second not yet.
    EXPECT_GT(cancelledAt, 0);
    EXPECT_LT(cancelledAt, cancelledOf);
    EXPECT_EQ(app.shape(), "Famille .Anne Travail");
    EXPECT_EQ(app.window().statusPanelText(1), "3 items");
    EXPECT_EQ(report(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    expectPairUntouched();

    // The same file imported to its end afterwards.
    app.boxes().expectOpen(q(file));
    trigger("ImporterdescontactsvCard1");
    EXPECT_EQ(app.shape(), "Famille .Anne .Bruno Travail .Chef");
}

TEST_F(VCardCommands, AFileThatIsNotVCardChangesNothing) {
    const std::string file = folder.file("liste.vcf");
    WriteFileBytes(file, "bonjour\r\n" + Card("Bruno", "Famille"));
    app.boxes().expectOpen(q(file));
    app.boxes().expectError(
        q("Le fichier " + file +
          " n'est pas un fichier vCard valide (ligne 1 : BEGIN:VCARD attendu)"));
    trigger("ImporterdescontactsvCard1");
    EXPECT_EQ(app.shape(), "Famille .Anne Travail");
    EXPECT_EQ(report(), nullptr);
}

// As "&Charger": an entry being typed is dropped only when the user agrees.
class VCardCommandWhileTyping : public VCardCommands, public ::testing::WithParamInterface<bool> {};

TEST_P(VCardCommandWhileTyping, AsksBeforeDroppingTheEntry) {
    const bool import = GetParam();
    const char* command = import ? "ImporterdescontactsvCard1" : "ExporterenvCard1";
    app.click("raz");
    app.type("itemname", "Nouveau");
    app.boxes().expectQuestion("Abandonner les modifications en cours ??", Answer::No);
    trigger(command);
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "Nouveau");
    app.boxes().verifyAllAnswered();

    app.boxes().expectQuestion("Abandonner les modifications en cours ??", Answer::Yes);
    if (import) // the file dialog, cancelled
        app.boxes().expectOpen(std::nullopt);
    else
        app.boxes().expectSave(std::nullopt);
    trigger(command);
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "");
    EXPECT_EQ(app.shape(), "Famille .Anne Travail");
}

INSTANTIATE_TEST_SUITE_P(Window, VCardCommandWhileTyping, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Import" : "Export"; });

TEST_F(VCardCommands, ExportWritesTheDirectoryOnScreen) {
    app.click("raz");
    app.type("itemname", "Zoé");
    app.click("BitBtn1"); // added on screen, not saved yet
    const std::string file = folder.file("contacts.vcf");
    app.boxes().expectSave(q(file));
    trigger("ExporterenvCard1");

    EXPECT_EQ(ReadFileBytes(file), vcard::ExportVCards(app.window().model().tree()));
    EXPECT_NE(ReadFileBytes(file).find("FN:Zoé\r\n"), std::string::npos);
    const ScriptedUserDialogs::Box& save = app.boxes().shown.at(0);
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.text, "amis.vcf");
    EXPECT_EQ(save.fileDialog.filter, "vCard (*.vcf)|*.vcf");
    EXPECT_EQ(save.fileDialog.defaultSuffix, "vcf");
    EXPECT_TRUE(save.fileDialog.confirmOverwrite);
}

TEST_F(VCardCommands, ExportCancelledHalfWayWritesNothing) {
    // Enough entries for the progress box to be asked before the last one.
    for (int i = 0; i < 400; ++i)
        app.window().model().addChildEntry(nullptr, "N" + std::to_string(i),
                                           std::make_unique<EntryRecord>());
    const std::string file = folder.file("contacts.vcf");
    WriteFileBytes(file, "ancien");
    app.boxes().expectSave(q(file));
    cancelAtFirstProgress();
    trigger("ExporterenvCard1");
    EXPECT_GT(cancelledAt, 0);
    EXPECT_LT(cancelledAt, cancelledOf);
    EXPECT_EQ(ReadFileBytes(file), "ancien");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(VCardCommands, ExportRefusesTheDirectorysOwnFiles) {
    for (const char* own : {"amis.kxt", "amis.kxd"}) {
        app.boxes().expectSave(q(folder.file(own)));
        app.boxes().expectError("Nom de fichier incorrect.");
        trigger("ExporterenvCard1");
        expectPairUntouched();
    }
}

} // namespace
} // namespace kalepo
