// The window's sync commands against a real CardDAV server (Radicale, started by each test on
// loopback), with kalepo-sync run as the window runs it: the account box, "Synchroniser" while
// the window stays free, the questions (a first sync into a directory, deletions, a refused
// password), "Annuler", and the automatic syncs at the close and after a load.

#include "mainwindow/import_report_dialog.h"
#include "mainwindow/sync_account_dialog.h"
#include "mainwindow/sync_outcome.h"
#include "started_window.h"
#include "tests/support/cli_run.h"
#include "tests/support/radicale_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

namespace kalepo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::RadicaleServer;
using testing::ReadFileBytes;
using testing::RunCli;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr int kSyncWaitMs = 120'000;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

class WindowSync : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running())
            GTEST_SKIP() << "Radicale: " << server.whyNot();
        WriteFileBytes(scratch.file("pw"), "secret\n");
        fs::create_directories(folder.path() / "b");
    }

    std::string pair(const std::string& name) const { return folder.file(name); }

    // A pair made of an outline: each title gets "pro TITLE" as its work number.
    void makePair(const std::string& name, std::string_view outline) {
        DirectoryTree tree = ParseOutline(outline);
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->TelPro.assign("pro " + tree.NodeAtIndex(i)->title());
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, pair(name));
    }

    TForm1& startOn(const std::string& name, const std::string& moreSettings = "") {
        app.writeIni("[Last File]\r\n1=" + pair(name) + "\r\n" + moreSettings);
        return app.start();
    }

    struct AccountEntry {
        std::string password = "secret";
        bool atClose = false;
        bool periodic = false;
    };

    // "Compte de synchronisation…" filled in and confirmed, as the user does.
    void setAccount(const AccountEntry& entry) {
        app.action("Comptedesynchronisation1")->trigger();
        auto* box = app.window().findChild<SyncAccountDialog*>("syncAccount");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        box->findChild<QLineEdit*>("address")->setText(Q(server.url()));
        box->findChild<QLineEdit*>("user")->setText("alice");
        box->findChild<QLineEdit*>("password")->setText(Q(entry.password));
        box->findChild<QCheckBox*>("atClose")->setChecked(entry.atClose);
        box->findChild<QCheckBox*>("periodic")->setChecked(entry.periodic);
        QTest::mouseClick(box->findChild<QPushButton*>("ok"), Qt::LeftButton);
    }

    void waitForSync() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.window().SyncInProgress(); }, kSyncWaitMs));
    }

    // The other computer: kalepo-sync run on another pair, as a script runs it.
    void syncElsewhere(const std::string& name) {
        const CliRun run = RunCli(KALEPO_SYNC,
                                  "sync " + pair(name) + " --url " + server.url() +
                                      " --user alice --password-file " + scratch.file("pw"),
                                  scratch);
        ASSERT_TRUE(run.status == 0 || run.status == 3) << run.err;
    }

    void setMobile(const std::string& name, std::string_view title, std::string_view number) {
        DirectoryTree tree = LoadDirectory(pair(name));
        for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
            DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
            if (node->title() != title)
                continue;
            auto record = std::make_unique<EntryRecord>(node->record());
            record->TelMobile.assign(number);
            tree.SetRecord(node, std::move(record));
        }
        SaveDirectory(tree, pair(name));
    }

    std::size_t cardsOnServer() const { return server.cardCount(); }

    // The report of the last sync, whose window is closed once read.
    QString report() {
        QString text;
        for (auto* shown : app.window().findChildren<ImportReportDialog*>("syncReport")) {
            text = shown->text();
            shown->close();
        }
        return text;
    }

    RadicaleServer server;
    TempFolder folder;  // the pairs
    TempFolder scratch; // the password file, the tool's output
    StartedWindow app{folder};
};

// The account box sets the directory's account, and the first sync puts the directory into the
// address book it finds or makes; the password lands in no file.
TEST_F(WindowSync, TheAccountBoxSetsTheAccountAndTheFirstSyncFillsTheAddressBook) {
    makePair("amis.kxt", "Famille\n\tAnne\n\tBruno\nTravail\n\tChef");
    startOn("amis.kxt");
    setAccount({});
    waitForSync();
    EXPECT_EQ(cardsOnServer(), 5u);
    const QString shown = report();
    EXPECT_TRUE(shown.contains("Cartes : 5 ajoutées")) << shown.toStdString();
    EXPECT_EQ(app.window().statusPanelText(0), "Synchronisation terminée");

    const std::string state = ReadFileBytes(pair("amis.kxs"));
    EXPECT_NE(state.find(server.url()), std::string::npos);
    for (const std::string& file : {state, app.ini()})
        EXPECT_EQ(file.find("secret"), std::string::npos);
    // Asked again, the box shows the directory's account.
    app.action("Comptedesynchronisation1")->trigger();
    auto* box = app.window().findChild<SyncAccountDialog*>("syncAccount");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLineEdit*>("address")->text(), Q(server.url()));
    EXPECT_EQ(box->findChild<QLineEdit*>("user")->text(), "alice");
    box->reject();
}

// "Chercher les carnets" lists the account's address books in the background, with a new one
// named after the directory chosen unless a book has its name; a book chosen there, named
// otherwise, is the one the first sync fills, and the password stays off every command line.
TEST_F(WindowSync, TheAccountBoxListsTheAddressBooksAndTheChosenOneIsFilled) {
    makePair("b/travail.kxt", "Chef");
    syncElsewhere("b/travail.kxt");
    makePair("amis.kxt", "Famille\n\tAnne");
    startOn("amis.kxt");
    app.action("Comptedesynchronisation1")->trigger();
    auto* box = app.window().findChild<SyncAccountDialog*>("syncAccount");
    ASSERT_NE(box, nullptr);
    auto* books = box->findChild<QComboBox*>("addressBooks");
    auto* find = box->findChild<QPushButton*>("findAddressBooks");
    auto* problem = box->findChild<QLabel*>("problem");
    ASSERT_TRUE(books && find && problem);
    ASSERT_TRUE(find->isVisible());
    box->findChild<QLineEdit*>("address")->setText(Q(server.url()));
    box->findChild<QLineEdit*>("user")->setText("alice");

    // A refused password says why, and lists nothing.
    box->findChild<QLineEdit*>("password")->setText("wrong");
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_FALSE(find->isEnabled()); // searching, while the window goes on
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->isEnabled(); }, kSyncWaitMs));
    EXPECT_TRUE(problem->text().contains("refusé")) << problem->text().toStdString();
    EXPECT_EQ(books->count(), 0);

    box->findChild<QLineEdit*>("password")->setText("secret");
    QTest::mouseClick(find, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return books->count() > 0; }, kSyncWaitMs));
    ASSERT_EQ(books->count(), 2);
    EXPECT_EQ(books->itemText(0), "travail");
    const QString travail = books->itemData(0).toString();
    EXPECT_TRUE(travail.startsWith(Q(server.url("/alice/")))) << travail.toStdString();
    EXPECT_EQ(books->itemText(1), "Nouveau carnet « amis »");
    EXPECT_EQ(books->currentIndex(), 1);
    EXPECT_EQ(box->choice().url, Q(server.url()));

    books->setCurrentIndex(0);
    EXPECT_EQ(box->choice().url, travail);
    app.boxes().expectQuestion(
        "Le carnet d'adresses contient déjà des fiches. La première synchronisation fera ceci :\n"
        "Fiches : 1 ajoutée, 0 modifiée, 0 supprimée\n"
        "Cartes : 2 ajoutées, 0 modifiée, 0 supprimée\n"
        "Fusionnées : 0\n\n"
        "Synchroniser maintenant ?",
        Answer::Yes);
    QTest::mouseClick(box->findChild<QPushButton*>("ok"), Qt::LeftButton);
    waitForSync();
    report();
    EXPECT_EQ(app.shape(), "Chef Famille .Anne");
    EXPECT_EQ(cardsOnServer(), 3u);
    EXPECT_NE(ReadFileBytes(pair("amis.kxs")).find(travail.toStdString()), std::string::npos);
    // No book "amis" was made: the other pair's book has what the window sent.
    syncElsewhere("b/travail.kxt");
    EXPECT_EQ(LoadDirectory(pair("b/travail.kxt")).EntryCount(), 3u);
}

// "Synchroniser" saves what the window holds, runs in the background while the window goes on,
// and loads what the server had, keeping the open branches and the entry on screen.
TEST_F(WindowSync, SynchroniserBringsTheServersChangeKeepingWhatWasOpen) {
    makePair("amis.kxt", "Famille\n\tAnne\n\tBruno\nTravail\n\tChef");
    TForm1& w = startOn("amis.kxt");
    setAccount({});
    waitForSync();
    report();
    makePair("b/amis.kxt", "");
    syncElsewhere("b/amis.kxt");
    setMobile("b/amis.kxt", "Anne", "06 11");
    syncElsewhere("b/amis.kxt");

    // An entry added in the window and not saved yet goes to the server too.
    app.click("raz");
    app.type("itemname", "Zo\u00e9");
    app.click("BitBtn1");
    auto* tree = app.control<QTreeView>("treev");
    tree->expand(app.indexOf("Famille"));
    app.clickNode("Anne");
    ASSERT_EQ(app.control<QLineEdit>("itemname")->text(), "Anne");

    int turnsWhileSyncing = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (w.SyncInProgress())
            ++turnsWhileSyncing;
    });
    ticker.start(0);
    app.action("Synchroniser1")->trigger();
    // Back at once: the sync runs in its own process, the window saves nothing meanwhile.
    ASSERT_TRUE(w.SyncInProgress());
    EXPECT_TRUE(app.control<QWidget>("syncProgress")->isVisible());
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
    EXPECT_FALSE(app.action("Charger1")->isEnabled());
    // The user edits the entry meanwhile: what the sync brought waits for the edit to end.
    app.type("Edit1", "01");
    ASSERT_TRUE(app.control<QWidget>("b_enr")->isVisible());
    waitForSync();
    ticker.stop();
    // The event loop kept turning while the sync ran: a run waited for on the window's thread
    // would leave none (how many depends on the machine's speed, so only a few are asked for).
    EXPECT_GT(turnsWhileSyncing, 2);
    EXPECT_FALSE(app.control<QWidget>("syncProgress")->isVisible());
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
    EXPECT_EQ(app.control<QLineEdit>("Edit1")->text(), "01");
    EXPECT_EQ(app.control<QLineEdit>("Edit4")->text(), "");
    app.click("b_ann");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.control<QLineEdit>("Edit4")->text() == "06 11"; },
                                10'000));

    EXPECT_EQ(cardsOnServer(), 6u);
    const QString shown = report();
    EXPECT_TRUE(shown.contains("Fiches : 0 ajoutée, 1 modifiée, 0 supprimée"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("Cartes : 1 ajoutée, 0 modifiée, 0 supprimée"))
        << shown.toStdString();
    EXPECT_TRUE(tree->isExpanded(app.indexOf("Famille")));
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "Anne");
    EXPECT_EQ(app.control<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(app.shape(), "Famille .Anne .Bruno Travail .Chef Zo\xE9");
    EXPECT_FALSE(w.ChangedInWindow());
}

// A directory without a name has no pair to sync: the user is told to save it first.
TEST_F(WindowSync, AnUnnamedDirectoryIsToBeSavedFirst) {
    app.start();
    const QString saveFirst = "Enregistrez d'abord le répertoire (Sauver sous) : la "
                              "synchronisation le garde sous son nom.";
    app.boxes().expectNotice(MessageKind::Information, saveFirst);
    app.action("Synchroniser1")->trigger();
    app.boxes().expectNotice(MessageKind::Information, saveFirst);
    app.action("Comptedesynchronisation1")->trigger();
    EXPECT_FALSE(app.window().SyncInProgress());
}

// A directory's first sync with an address book that already holds cards says what it will do
// and does nothing unless the user agrees.
TEST_F(WindowSync, TheFirstSyncIntoADirectoryAsksBeforeBringingTheAddressBook) {
    makePair("amis.kxt", "Famille\n\tAnne");
    syncElsewhere("amis.kxt");
    makePair("b/amis.kxt", "Perso");
    const std::string before = ReadFileBytes(pair("b/amis.kxt"));
    startOn("b/amis.kxt");
    const QString question =
        "Le carnet d'adresses contient déjà des fiches. La première synchronisation fera ceci :\n"
        "Fiches : 2 ajoutées, 0 modifiée, 0 supprimée\n"
        "Cartes : 1 ajoutée, 0 modifiée, 0 supprimée\n"
        "Fusionnées : 0\n\n"
        "Synchroniser maintenant ?";

    app.boxes().expectQuestion(question, Answer::No);
    setAccount({});
    waitForSync();
    EXPECT_EQ(app.shape(), "Perso");
    EXPECT_EQ(ReadFileBytes(pair("b/amis.kxt")), before);
    EXPECT_EQ(cardsOnServer(), 2u);

    app.boxes().expectQuestion(question, Answer::Yes);
    setAccount({});
    waitForSync();
    EXPECT_EQ(app.shape(), "Famille .Anne Perso");
    EXPECT_EQ(cardsOnServer(), 3u);
}

// A sync that would delete more than 50 cards stops before any change; the window asks, and
// deletes only on "Oui".
TEST_F(WindowSync, DeletionsOnALargeScaleAreAskedFirst) {
    std::string many = "Groupe";
    for (int i = 0; i < 60; ++i)
        many += "\n\tContact " + std::to_string(i);
    makePair("amis.kxt", many);
    TForm1& w = startOn("amis.kxt");
    setAccount({});
    waitForSync();
    ASSERT_EQ(cardsOnServer(), 61u);
    // Another program leaves one entry; the idle window loads it.
    makePair("amis.kxt", "Groupe");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.statusPanelText(1) == "1 items"; }, 10'000));

    const QString question =
        "Synchronisation arrêtée avant tout changement : elle supprimerait 0 fiche et 60 cartes."
        "\n\nPermettre ces suppressions et synchroniser ?";
    app.boxes().expectQuestion(question, Answer::No);
    app.action("Synchroniser1")->trigger();
    waitForSync();
    EXPECT_EQ(cardsOnServer(), 61u);
    EXPECT_EQ(w.statusPanelText(0), "Synchronisation abandonnée : rien n'a été changé");

    app.boxes().expectQuestion(question, Answer::Yes);
    app.action("Synchroniser1")->trigger();
    waitForSync();
    EXPECT_EQ(cardsOnServer(), 1u);
    EXPECT_EQ(app.shape(), "Groupe");
}

// A refused password is asked once more, never in a loop; a password the window lacks is asked
// for, masked, and kept for the session only.
TEST_F(WindowSync, ARefusedPasswordIsAskedOnceMore) {
    makePair("amis.kxt", "Anne");
    startOn("amis.kxt");
    const QString prompt = PasswordPrompt("alice", Q(server.url()));
    app.boxes().expectInput("Identifiant ou mot de passe refusé par le serveur.\n" + prompt,
                            "still wrong");
    app.boxes().expectError("Identifiant ou mot de passe refusé par le serveur.");
    setAccount({.password = "wrong"});
    waitForSync();
    EXPECT_EQ(cardsOnServer(), 0u);
    ASSERT_EQ(app.boxes().shown.size(), 2u);
    EXPECT_EQ(app.boxes().shown[0].echo, InputEcho::Masked);

    // The wrong password is forgotten: the next sync asks for one.
    app.boxes().expectInput(prompt, "secret");
    setAccount({.password = ""});
    waitForSync();
    EXPECT_EQ(cardsOnServer(), 1u);
    // Typed once, kept for the session: asked no more.
    app.action("Synchroniser1")->trigger();
    waitForSync();
    EXPECT_EQ(app.window().statusPanelText(0), "Synchronisation terminée");
}

// "Annuler" kills the run wherever it is; the next sync completes it, every entry once.
TEST_F(WindowSync, AnnulerStopsTheSyncAndTheNextOneEndsItWithoutDuplicates) {
    std::string many = "Groupe";
    for (int i = 0; i < 300; ++i)
        many += "\n\tContact " + std::to_string(i);
    makePair("amis.kxt", many);
    TForm1& w = startOn("amis.kxt");
    setAccount({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsOnServer() >= 20; }, kSyncWaitMs));
    ASSERT_TRUE(w.SyncInProgress());
    QTest::mouseClick(app.control<QToolButton>("syncCancel"), Qt::LeftButton);
    waitForSync();
    EXPECT_EQ(w.statusPanelText(0), "Synchronisation annulée");
    EXPECT_LT(cardsOnServer(), 301u);

    app.action("Synchroniser1")->trigger();
    waitForSync();
    EXPECT_EQ(w.statusPanelText(0), "Synchronisation terminée");
    EXPECT_EQ(cardsOnServer(), 301u);
    EXPECT_EQ(w.model().tree().EntryCount(), 301u);
    makePair("b/amis.kxt", "");
    syncElsewhere("b/amis.kxt");
    EXPECT_EQ(LoadDirectory(pair("b/amis.kxt")).EntryCount(), 301u);
}

// The automatic syncs chosen in the account box are kept in the settings file; the close syncs
// within its bound, and a window started later syncs after its load, asking for the password.
TEST_F(WindowSync, TheCloseAndTheLoadSyncWhenTheSettingsSaySo) {
    makePair("amis.kxt", "Famille\n\tAnne");
    startOn("amis.kxt");
    setAccount({.atClose = true, .periodic = true});
    waitForSync();
    EXPECT_NE(app.ini().find("[Synchronisation]\r\nAuChargement=0\r\nALaFermeture=1\r\n"
                             "Minutes=15\r\n"),
              std::string::npos)
        << app.ini();

    makePair("b/amis.kxt", "");
    syncElsewhere("b/amis.kxt");
    setMobile("b/amis.kxt", "Anne", "06 11");
    syncElsewhere("b/amis.kxt");
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(app.window().close());
    EXPECT_NE(ReadFileBytes(pair("amis.kxd")).find("06 11"), std::string::npos);

    app.destroy();
    setMobile("b/amis.kxt", "Anne", "06 22");
    syncElsewhere("b/amis.kxt");
    std::string ini = app.ini();
    ini.replace(ini.find("AuChargement=0"), 14, "AuChargement=1");
    app.writeIni(ini);
    app.boxes().expectInput(PasswordPrompt("alice", Q(server.url())), "secret");
    TForm1& again = app.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.SyncInProgress(); }, 5000));
    waitForSync();
    app.clickNode("Anne");
    EXPECT_EQ(app.control<QLineEdit>("Edit4")->text(), "06 22");
}

// What the window makes of kalepo-sync's endings.
struct EndingCase {
    const char* name;
    int exitCode;
    const char* out;
    const char* err;
    bool dryRun;
    SyncEnd end;
    const char* message;
    const char* certificate;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class SyncEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(SyncEnding, IsReadFromTheStatusAndTheLines) {
    const EndingCase& c = GetParam();
    const SyncOutcome outcome =
        ReadSyncRun(c.exitCode, QString::fromUtf8(c.out), QString::fromUtf8(c.err), c.dryRun);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    EXPECT_EQ(outcome.certificateSha256, QString::fromUtf8(c.certificate));
}

const char kStopped[] = "Synchronisation arrêtée avant tout changement : elle supprimerait 60 "
                        "fiches et 0 carte (--allow-deletions pour le permettre).\n";
const char kStoppedShown[] =
    "Synchronisation arrêtée avant tout changement : elle supprimerait 60 fiches et 0 carte.";

INSTANTIATE_TEST_SUITE_P(
    Endings, SyncEnding,
    ::testing::Values(
        EndingCase{"Synced", 0, "", "Fiches : 1 ajoutée, 0 modifiée, 0 supprimée\n", false,
                   SyncEnd::Synced, "", ""},
        EndingCase{"ConflictsKept", 3, "", "Conflit : Anne (Tel Mobile) : …\n", false,
                   SyncEnd::ConflictsKept, "", ""},
        EndingCase{"StoppedOnStandardError", 1, "", kStopped, false, SyncEnd::DeletionsStopped,
                   kStoppedShown, ""},
        EndingCase{"StoppedInADryRun", 1, kStopped, "", true, SyncEnd::DeletionsStopped,
                   kStoppedShown, ""},
        EndingCase{"Certificate", 1, "",
                   "Certificat refusé : auto-signé\nPour faire confiance à ce certificat : "
                   "--trust-certificate 0a1b\n",
                   false, SyncEnd::CertificateRefused, "Certificat refusé : auto-signé", "0a1b"},
        EndingCase{"PasswordRefused", 1, "", "Identifiant ou mot de passe refusé par le serveur\n",
                   false, SyncEnd::PasswordRefused,
                   "Identifiant ou mot de passe refusé par le serveur", ""},
        EndingCase{"NoPassword", 1, "", "Aucun mot de passe : donnez --password-file FICHIER\n",
                   false, SyncEnd::NoPassword,
                   "Aucun mot de passe : donnez --password-file FICHIER", ""},
        EndingCase{"Failed", 1, "", "Serveur injoignable : 127.0.0.1\n", false, SyncEnd::Failed,
                   "Serveur injoignable : 127.0.0.1", ""},
        EndingCase{"FailedSilently", 2, "", "", false, SyncEnd::Failed,
                   "La synchronisation a échoué (code 2)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalepo
