// Start-up and settings through the real window: a settings file in, the window's state and the
// settings file written at close out.

#include "platform/regional_settings.h"
#include "started_window.h"

#include <QScreen>
#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

class Startup : public ::testing::Test {
protected:
    TempFolder folder;
    StartedWindow app{folder};

    // A pair on disk, with `count` empty records.
    std::string writePair(const std::string& name, std::string_view outline, std::size_t count) {
        const std::string path = folder.file(name);
        WriteFileBytes(path, outline);
        WriteFileBytes(RecordFilePath(path), std::string(count * kRecordSize, '\0'));
        return path;
    }
    // The answer to the quit question is queued before close, because closing asks it.
    void closeAnswering(Answer quit = Answer::Yes) {
        app.boxes().expectQuestion("Quitter Kalepo ???", quit);
        app.window().close();
    }
};

TEST_F(Startup, WithoutSettingsTheWindowOpensCentredEmptyAndMarksCom3) {
    // Without settings, COM3 is marked, panel 2 shows the short date followed by five spaces, and
    // the open dialog starts in the temporary folder.
    TForm1& w = app.start();
    EXPECT_EQ(w.windowTitle(), "Kalepo");
    EXPECT_TRUE(w.CurrentFile.isEmpty());
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
    EXPECT_TRUE(app.action("COM31")->isChecked());
    EXPECT_EQ(w.statusPanelText(1), "");
    EXPECT_EQ(w.statusPanelText(2), shortDateText(QDate::currentDate()) + "     ");
    EXPECT_EQ(app.control("Memo1")->statusTip(), "255 caractères maxi");
    EXPECT_EQ(app.control("Memo2")->statusTip(), "255 caractères maxi");
    EXPECT_EQ(w.OpenDialog1.initialFolder, QString::fromStdString(folder.path().string()));
    const QRect screen = w.screen()->availableGeometry();
    // The window's frame is centred on the available screen area, within 2 pixels.
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 2);
}

struct Placement {
    const char* name;
    const char* pos;
    bool restored;
    QRect expected; // the restored window's place and size; a 0 size means the minimum
};

void PrintTo(const Placement& c, std::ostream* os) {
    *os << c.name;
}

class StartupPlacement : public Startup, public ::testing::WithParamInterface<Placement> {};

// The stored "width" and "height" are the right and bottom edges, so left=10, width=810 gives 800
// wide. The expected size is raised to the minimum, so a 0 size means the minimum size.
TEST_P(StartupPlacement, RestoresTheRectangleWhenTheSumIsNotZero) {
    app.writeIni(std::string("[Pos]\r\n") + GetParam().pos);
    TForm1& w = app.start();
    if (GetParam().restored) {
        QSize size = GetParam().expected.size();
        size = size.expandedTo(w.minimumSize());
        EXPECT_EQ(QRect(w.pos(), w.size()), QRect(GetParam().expected.topLeft(), size));
    } else {
        const QRect screen = w.screen()->availableGeometry();
        EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
    }
}

// SumZero is not restored because -100 + 100 + 0 + 0 is 0. In HexAndBadValues, "$A", "0x64" and
// "0X32A" give left 10, top 100 and a right edge of 810, while the unreadable height gives a size
// of 0, which is raised to the minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPlacement,
    ::testing::Values(
        Placement{"AllZero", "top=0\r\nleft=0\r\nwidth=0\r\nheight=0\r\n", false, {}},
        Placement{"SumZero", "left=-100\r\ntop=100\r\nwidth=0\r\nheight=0\r\n", false, {}},
        Placement{"Restored", "left=10\r\ntop=20\r\nwidth=810\r\nheight=620\r\n", true,
                  QRect(10, 20, 800, 600)},
        Placement{"HexAndBadValues", "left=$A\r\ntop=0x64\r\nwidth=0X32A\r\nheight=abc\r\n", true,
                  QRect(10, 100, 800, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, APlacementOffEveryScreenKeepsItsSizeButIsCentred) {
    app.writeIni("[Pos]\r\nleft=5000\r\ntop=4000\r\nwidth=5700\r\nheight=4500\r\n");
    TForm1& w = app.start();
    // Right 5700 minus left 5000 and bottom 4500 minus top 4000 give 700 by 500, kept even though
    // the window is moved onto the screen.
    EXPECT_EQ(w.size(), QSize(700, 500));
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(w.frameGeometry()));
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
}

TEST_F(Startup, ARestoredWindowIsNeverSmallerThanItsMinimum) {
    // Right 105 minus left 5 is only 100 wide, below the minimum, so the size becomes the minimum
    // while the position (5, 5) is kept.
    app.writeIni("[Pos]\r\nleft=5\r\ntop=5\r\nwidth=105\r\nheight=105\r\n");
    TForm1& w = app.start();
    EXPECT_EQ(w.size(), w.minimumSize());
    EXPECT_EQ(w.pos(), QPoint(5, 5));
}

struct PortCase {
    const char* port;
    const char* marked; // nothing marked when empty
    const char* written;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << '"' << c.port << '"';
}

class StartupPort : public Startup, public ::testing::WithParamInterface<PortCase> {};

TEST_P(StartupPort, MarksTheDiallingWayAndWritesItBack) {
    app.writeIni(std::string("[Com]\r\nPort=") + GetParam().port + "\r\n");
    app.start();
    for (const char* item : {"COM11", "COM21", "COM31", "COM41", "Numroteur1"})
        EXPECT_EQ(app.action(item)->isChecked(), std::string(item) == GetParam().marked) << item;
    closeAnswering();
    // A port that matches nothing is written back empty, as "Port=\r\n".
    EXPECT_NE(app.ini().find(std::string("Port=") + GetParam().written + "\r\n"), std::string::npos)
        << app.ini();
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupPort,
                         ::testing::Values(PortCase{"", "COM31", "COM3"},
                                           PortCase{"COM1", "COM11", "COM1"},
                                           PortCase{"COM2", "COM21", "COM2"},
                                           PortCase{"COM4", "COM41", "COM4"},
                                           PortCase{"NUM", "Numroteur1", "NUM"},
                                           PortCase{"com1", "", ""}, PortCase{"COM9", "", ""}));

TEST_F(Startup, ReopensTheLastDirectory) {
    const std::string path = writePair("amis.kxt", "A\r\n\tA1\r\nB\r\n", 3);
    app.writeIni("[Last File]\r\n1=" + path + "\r\n");
    TForm1& w = app.start();
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(w.CurrentFile.toStdString(), path);
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
    // The status panel counts the three records of the record file.
    EXPECT_EQ(w.statusPanelText(1), "3 items");
    EXPECT_EQ(app.shape(), "A .A1 B");
}

TEST_F(Startup, AMissingLastFileIsReportedAndForgotten) {
    app.writeIni("[Last File]\r\n1=" + folder.file("parti.kxt") + "\r\n");
    app.boxes().expectNotice(MessageKind::Error, "Le fichier des données n'a pas été trouvé...");
    TForm1& w = app.start();
    EXPECT_TRUE(w.CurrentFile.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Kalepo");
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
    // Closing records that there is no last file any more.
    closeAnswering();
    // Closing writes an empty last-file entry, so the next start does not look for the file again.
    EXPECT_NE(app.ini().find("[Last File]\r\n1=\r\n"), std::string::npos) << app.ini();
}

TEST_F(Startup, AFolderNamedAsTheLastFileCountsAsMissing) {
    std::filesystem::create_directory(folder.file("dossier.kxt"));
    app.writeIni("[Last File]\r\n1=" + folder.file("dossier.kxt") + "\r\n");
    app.boxes().expectNotice(MessageKind::Error, "Le fichier des données n'a pas été trouvé...");
    // A folder with the file's name is not taken as a data file.
    EXPECT_TRUE(app.start().CurrentFile.isEmpty());
}

TEST_F(Startup, AFailedLoadShowsItsErrorAndLeavesAnEmptyUnnamedDirectory) {
    const std::string path = folder.file("amis.kxt");
    // With the record file missing, loading fails, unlike a missing outline, which gives the "not
    // found" notice.
    WriteFileBytes(path, "A\r\nB\r\n"); // no record file
    app.writeIni("[Last File]\r\n1=" + path + "\r\n");
    app.boxes().expectError("Fichier introuvable.");
    TForm1& w = app.start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.model().tree().EntryCount(), 0u);
    EXPECT_TRUE(w.CurrentFile.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Kalepo");
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
    // Closing cannot write anything over the pair that failed to load.
    closeAnswering();
    // The failed pair is left untouched, and no record file is created for it.
    EXPECT_EQ(testing::ReadFileBytes(path), "A\r\nB\r\n");
    EXPECT_FALSE(std::filesystem::exists(RecordFilePath(path)));
}

TEST_F(Startup, ClosingWritesTheSettingsInOrder) {
    app.writeIni("; mes réglages\r\n[User]\r\nPW=979899\r\n");
    // The PW entry makes the start-up ask for a password, answered here with "abc".
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    w.showNormal();
    w.move(30, 40);
    w.resize(700, 520);
    QApplication::processEvents();
    closeAnswering();
    // New sections go at the end, each after an empty line; the other lines stay as they were.
    EXPECT_EQ(app.ini(), "; mes réglages\r\n[User]\r\nPW=979899\r\n"
                         "\r\n[Last File]\r\n1=\r\n"
                         "\r\n[Com]\r\nPort=COM3\r\n"
                         "\r\n[Pos]\r\ntop=40\r\nleft=30\r\nwidth=730\r\nheight=560\r\n");
}

TEST_F(Startup, AMaximisedWindowWritesItsNormalRectangle) {
    app.writeIni("[Pos]\r\nleft=30\r\ntop=40\r\nwidth=730\r\nheight=560\r\n");
    TForm1& w = app.start();
    w.showMaximized();
    QApplication::processEvents();
    closeAnswering();
    // The restored rectangle is written back even though the window is maximised at close.
    EXPECT_NE(app.ini().find("[Pos]\r\nleft=30\r\ntop=40\r\nwidth=730\r\nheight=560"),
              std::string::npos)
        << app.ini();
}

TEST_F(Startup, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpen) {
    app.writeIni("[Com]\r\nPort=COM2\r\n");
    ::chmod(app.iniPath().c_str(), 0444);
    TForm1& w = app.start();
    {
        // Root ignores file permissions, so the read-only settings file can be refused only while
        // running as an ordinary user.
        AsOrdinaryUser user;
        app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
        app.boxes().expectError(
            QString::fromStdString("Impossible d'écrire dans " + app.iniPath() + "."));
        // A failed write makes close return false, and the settings file keeps its old contents.
        EXPECT_FALSE(w.close());
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(app.ini(), "[Com]\r\nPort=COM2\r\n");
}

} // namespace
} // namespace kalepo
