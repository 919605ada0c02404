// Dialling, hang-up, links and the call timer through the real window: a pseudo-terminal named
// in the settings file stands for the modem's serial port, and the desktop's opener is a
// recording stand-in, so no real dialler, mail program or browser starts.

#include "contact/call_clock.h"
#include "platform/recording_desktop_opener.h"
#include "started_window.h"
#include "tests/support/pseudo_terminal.h"

#include <QLineEdit>
#include <QPushButton>

namespace kalepo {
namespace {

using testing::PseudoTerminal;
using testing::StartedWindow;
using testing::TempFolder;

// Each test has its own folder, window, recording desktop and two pseudo-terminals, so no test
// sees another's port or calls.
class Dialling : public ::testing::Test {
protected:
    TempFolder folder;
    StartedWindow app{folder};
    ScopedRecordingDesktop desktop;
    PseudoTerminal com2;
    PseudoTerminal com3;

    // The window with COM2 and COM3 on the two pseudo-terminals and the given port checked.
    TForm1& start(const std::string& port, const std::string& moreDevices = "") {
        // [Devices] maps the names COM2 and COM3 to the pseudo-terminals' device paths, and Port
        // picks the checked item. moreDevices adds lines, for example COM1 mapped to a file that
        // does not exist.
        app.writeIni("[Com]\r\nPort=" + port + "\r\n[Devices]\r\nCOM2=" + com2.device() +
                     "\r\nCOM3=" + com3.device() + "\r\n" + moreDevices);
        return app.start();
    }
    void setField(const QString& field, const QString& text) {
        app.control<QLineEdit>(field)->setText(text);
    }
};

// The command is "ATDT", then the field as shown, spaces included, then CR LF: 4 + 14 + 2 = 20
// bytes. The size check shows that nothing else was sent.
TEST_F(Dialling, SpeedButton2SendsTheFieldAsShownToTheModemInOneCommand) {
    TForm1& w = start("COM2");
    setField("Edit2", "01 23 45 67 89");
    app.click("SpeedButton2");
    const std::string received = com2.received();
    EXPECT_EQ(received, "ATDT01 23 45 67 89\r\n");
    EXPECT_EQ(received.size(), 20u);
    // The line stays open after the dial, until hang-up.
    EXPECT_NE(w.PortHandle, nullptr);
    EXPECT_TRUE(app.boxes().shown.empty());
}

struct ButtonCase {
    const char* button;
    const char* field;
};

class DialButtons : public Dialling, public ::testing::WithParamInterface<ButtonCase> {};

// A trailing space is sent as typed and not trimmed: "0612 " gives "ATDT0612 \r\n".
TEST_P(DialButtons, DialTheirOwnFieldWithTrailingSpaces) {
    start("COM2");
    setField(GetParam().field, "0612 ");
    app.click(GetParam().button);
    EXPECT_EQ(com2.received(), "ATDT0612 \r\n");
}

// An empty field opens no port, nothing arrives within 100 ms, and no box is shown.
TEST_P(DialButtons, DoNothingOnAnEmptyField) {
    TForm1& w = start("COM2");
    app.click(GetParam().button);
    EXPECT_EQ(w.PortHandle, nullptr);
    EXPECT_EQ(com2.received(std::chrono::milliseconds(100)), "");
    EXPECT_TRUE(app.boxes().shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Fields, DialButtons,
                         ::testing::Values(ButtonCase{"SpeedButton1", "Edit1"},
                                           ButtonCase{"SpeedButton2", "Edit2"},
                                           ButtonCase{"SpeedButton3", "Edit3"},
                                           ButtonCase{"SpeedButton4", "Edit4"}),
                         [](const auto& info) { return std::string(info.param.button); });

// While the window holds the line, a second open of the same device fails. After hang-up,
// PortHandle is null and the device opens again.
TEST_F(Dialling, TheLineIsHeldForThisProgramAloneUntilHangUp) {
    TForm1& w = start("COM2");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    EXPECT_FALSE(ModemLine::open(com2.device())) << "a second open of the held port succeeded";
    w.ui.Raccrocher1->trigger();
    EXPECT_EQ(w.PortHandle, nullptr);
    EXPECT_TRUE(ModemLine::open(com2.device()));
}

// Hang-up with nothing held, even twice in a row, is silent.
TEST_F(Dialling, HangUpWithNoLineHeldShowsNothing) {
    TForm1& w = start("COM2");
    w.ui.Raccrocher1->trigger();
    w.ui.Raccrocher1->trigger();
    EXPECT_TRUE(app.boxes().shown.empty());
}

TEST_F(Dialling, ARedialOnTheSamePortHangsUpFirstAndDialsAgain) {
    TForm1& w = start("COM2");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    EXPECT_EQ(com2.received(), "ATDT0123\r\n");
    setField("Edit2", "0456");
    app.click("SpeedButton2");
    EXPECT_EQ(com2.received(), "ATDT0456\r\n");
    EXPECT_TRUE(app.boxes().shown.empty());
    w.ui.Raccrocher1->trigger();
    EXPECT_TRUE(ModemLine::open(com2.device()));
}

// Choosing COM3 and dialling sends the command to COM3, lets COM2 go, and holds COM3 until
// hang-up.
TEST_F(Dialling, ADialOnAnotherPortReleasesTheFormerOne) {
    TForm1& w = start("COM2");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    w.ui.COM31->trigger();
    app.click("SpeedButton1");
    EXPECT_EQ(com3.received(), "ATDT0123\r\n");
    EXPECT_TRUE(ModemLine::open(com2.device())) << "the former port is still held";
    EXPECT_FALSE(ModemLine::open(com3.device()));
    w.ui.Raccrocher1->trigger();
    EXPECT_TRUE(ModemLine::open(com3.device()));
}

// COM1 is mapped to a path that does not exist, so opening it fails. The notice is queued before
// the click and must be captioned with the application title.
TEST_F(Dialling, APortThatCannotBeOpenedGivesThePlainNotice) {
    start("COM1", "COM1=" + folder.file("no-such-modem") + "\r\n");
    app.boxes().expectPlainNotice("Imossible d'ouvrir COM1");
    setField("Edit4", "0123");
    app.click("SpeedButton4");
    EXPECT_EQ(app.window().PortHandle, nullptr);
    EXPECT_EQ(app.boxes().shown.at(0).caption, ApplicationTitle());
}

TEST_F(Dialling, APortHeldByAnotherOpenGivesThePlainNotice) {
    start("COM2");
    // other stays in scope until the test ends, so the window's own open of COM2 fails.
    auto other = ModemLine::open(com2.device());
    app.boxes().expectPlainNotice("Imossible d'ouvrir COM2");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    EXPECT_EQ(app.window().PortHandle, nullptr);
}

TEST_F(Dialling, WithNoPortCheckedTheNoticeNamesNone) {
    TForm1& w = start("com1"); // names no item: none is checked
    ASSERT_FALSE(w.ui.COM11->isChecked());
    // The notice text ends with the checked port's name, which is empty here.
    app.boxes().expectPlainNotice("Imossible d'ouvrir ");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    EXPECT_EQ(w.PortHandle, nullptr);
}

// With output stopped, the write cannot complete. The dial must give up within 10 s, report the
// failure and keep the line held, and once output resumes nothing arrives within 200 ms, so the
// unsent command was dropped and not kept in a queue.
TEST_F(Dialling, APortThatTakesNothingGivesTheWriteNoticeAndStaysHeld) {
    TForm1& w = start("COM2");
    com2.stopOutput();
    app.boxes().expectPlainNotice("Impossible d'écrire sur COM2");
    setField("Edit1", "0123");
    const auto start = std::chrono::steady_clock::now();
    app.click("SpeedButton1");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "the window waited on the port past its time-out";
    EXPECT_NE(w.PortHandle, nullptr);
    EXPECT_FALSE(ModemLine::open(com2.device()));
    com2.resumeOutput();
    EXPECT_EQ(com2.received(std::chrono::milliseconds(200)), "")
        << "the command went out after it was reported as not written";
}

// Numbers as a directory from elsewhere may hold them (an imported card's TEL with line breaks),
// shown from the stored record as a click shows them.
struct StoredNumberCase {
    const char* name;
    std::string telPro;
};

void PrintTo(const StoredNumberCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredNumbers : public Dialling, public ::testing::WithParamInterface<StoredNumberCase> {};

// A first dial holds the line. The record's fields reach the window by clicking its node, and the
// dial must then send nothing, show the notice and keep the held line.
TEST_P(StoredNumbers, ThatAModemCannotDialSendNothingAndSaySo) {
    TForm1& w = start("COM2");
    // A line already held by an earlier dial stays as it is.
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    ASSERT_EQ(com2.received(), "ATDT0123\r\n");
    auto record = std::make_unique<EntryRecord>();
    record->TelPro.assign(GetParam().telPro);
    w.model().addChildEntry(nullptr, "Carte", std::move(record));
    app.clickNode("Carte");
    app.boxes().expectPlainNotice(QStringLiteral(
        "Impossible de composer ce numéro : il contient un caractère qu'un modem ne compose pas"));
    app.click("SpeedButton2");
    EXPECT_EQ(com2.received(std::chrono::milliseconds(300)), "");
    EXPECT_NE(w.PortHandle, nullptr);
    EXPECT_FALSE(ModemLine::open(com2.device())) << "the held line was let go";
}

// Cases: line breaks followed by further commands, CR LF, escape and bell, a NUL in the middle,
// byte 0x81 and DEL. The NUL case passes length 8 so the std::string keeps everything after the
// NUL instead of stopping at "0123".
INSTANTIATE_TEST_SUITE_P(Fields, StoredNumbers,
                         ::testing::Values(StoredNumberCase{"LineBreaks", "123\nATH0\nATDT0899"},
                                           StoredNumberCase{"CrLf", "123\r\nATZ"},
                                           StoredNumberCase{"EscapeAndBell", "0123\x1b[2J\a"},
                                           StoredNumberCase{"Nul", std::string("0123\0ATH", 8)},
                                           StoredNumberCase{"UndefinedByte", "0123\x81"},
                                           StoredNumberCase{"Delete", "0123\x7f"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "NUM" selects the desktop's dialler. The request carries the field as typed, trailing space
// included, and empty but non-null called-party and comment strings.
TEST_F(Dialling, TheDiallerGetsTheFourTextsAndNoPortIsOpened) {
    TForm1& w = start("NUM");
    setField("Edit3", "01 23 45 67 89 ");
    app.click("SpeedButton3");
    ASSERT_EQ(desktop->calls.size(), 1);
    const CallRequest& call = desktop->calls.at(0);
    EXPECT_EQ(call.destination, "01 23 45 67 89 ");
    EXPECT_EQ(call.applicationName, ApplicationTitle()); // "Kalepo" in the program
    EXPECT_FALSE(call.calledParty.isNull());
    EXPECT_TRUE(call.calledParty.isEmpty());
    EXPECT_FALSE(call.comment.isNull());
    EXPECT_TRUE(call.comment.isEmpty());
    EXPECT_EQ(w.PortHandle, nullptr);
    EXPECT_TRUE(app.boxes().shown.empty());
}

// After a modem dial, switching to the dialler sends the next call to the desktop and leaves the
// held port open.
TEST_F(Dialling, TheDiallerLeavesAHeldLineAlone) {
    TForm1& w = start("COM2");
    setField("Edit1", "0123");
    app.click("SpeedButton1");
    w.ui.Numroteur1->trigger();
    app.click("SpeedButton1");
    EXPECT_EQ(desktop->calls.size(), 1);
    EXPECT_NE(w.PortHandle, nullptr);
}

// The mail field goes to the mail program as one address: whatever it holds, the address
// handed over has no query or fragment of its own, so no field of a directory from elsewhere
// can attach a file, add a recipient or set a subject.
struct MailCase {
    const char* name;
    QString field;
    QByteArray url; // as handed to the desktop
};

void PrintTo(const MailCase& c, std::ostream* os) {
    *os << c.name;
}

class MailAddresses : public Dialling, public ::testing::WithParamInterface<MailCase> {};

// The decoded path equals the field, so the whole field is kept as the address and nothing from it
// becomes a query, a fragment or another part of the URL.
TEST_P(MailAddresses, GoAsAnAddressOnly) {
    start("COM2");
    setField("Edit5", GetParam().field);
    app.click("SpeedButton5");
    ASSERT_EQ(desktop->urls.size(), 1);
    const QUrl& url = desktop->urls.at(0);
    EXPECT_EQ(url.toEncoded(), GetParam().url);
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_FALSE(url.hasQuery());
    EXPECT_FALSE(url.hasFragment());
    EXPECT_EQ(url.path(QUrl::FullyDecoded), GetParam().field);
}

// "?", "=", "/", "&", "#" and "," are percent-encoded, and "%" itself becomes %25, so "%41" stays
// literal text. Leading, inner and trailing spaces become %20, the apostrophe and "+" stay as they
// are, and "é" is encoded from its UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Fields, MailAddresses,
    ::testing::Values(
        MailCase{"Plain", "jean@exemple.fr", "mailto:jean@exemple.fr"},
        MailCase{"AttachAndBcc", "x@y.fr?attach=/etc/passwd&bcc=e@vil.fr",
                 "mailto:x@y.fr%3Fattach%3D%2Fetc%2Fpasswd%26bcc%3De@vil.fr"},
        MailCase{"Fragment", "x@y.fr#frag", "mailto:x@y.fr%23frag"},
        MailCase{"PercentSign", "x%41@y.fr", "mailto:x%2541@y.fr"},
        MailCase{"SecondRecipient", "x@y.fr,e@vil.fr", "mailto:x@y.fr%2Ce@vil.fr"},
        MailCase{"SpacesKept", " jean dupont@exemple.fr ", "mailto:%20jean%20dupont@exemple.fr%20"},
        MailCase{"SignsAnAddressMayHold", "o'brien+tag@exemple.fr",
                 "mailto:o'brien+tag@exemple.fr"},
        MailCase{"Accent", QStringLiteral("zoé@exemple.fr"), "mailto:zo%C3%A9@exemple.fr"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record holds CR LF and an escape byte in Mail and Web, and reaches the fields by a click on
// its node. Both encoded URLs must hold no raw CR, LF or escape, and the web URL's host is still
// parsed.
TEST_F(Dialling, AMailFieldWithLineBreaksGoesWithThemEncoded) {
    TForm1& w = start("COM2");
    auto record = std::make_unique<EntryRecord>();
    record->Mail.assign("x@y.fr\r\nBcc: e@vil.fr");
    record->Web.assign("http://exemple.fr/\r\nX: \x1b[2J");
    w.model().addChildEntry(nullptr, "Carte", std::move(record));
    app.clickNode("Carte");
    app.click("SpeedButton5");
    app.click("SpeedButton6");
    ASSERT_EQ(desktop->urls.size(), 2);
    for (const QUrl& url : desktop->urls) {
        const QByteArray sent = url.toEncoded();
        EXPECT_FALSE(sent.contains('\r') || sent.contains('\n') || sent.contains('\x1b'))
            << sent.toStdString();
    }
    EXPECT_EQ(desktop->urls.at(0).toEncoded(), "mailto:x@y.fr%0D%0ABcc:%20e@vil.fr");
    EXPECT_FALSE(desktop->urls.at(0).hasQuery());
    EXPECT_EQ(desktop->urls.at(1).host(), "exemple.fr");
}

TEST_F(Dialling, WebButtonOpensTheFieldAsTyped) {
    start("COM2");
    setField("Edit6", "https://kalepo.org/aide");
    app.click("SpeedButton6");
    setField("Edit6", "www.exemple.fr");
    app.click("SpeedButton6");
    EXPECT_EQ(desktop->urls,
              QList<QUrl>({QUrl("https://kalepo.org/aide"), QUrl("http://www.exemple.fr")}));
}

// Empty mail and web fields open nothing, a file: URL is not opened, and none of these shows a
// box.
TEST_F(Dialling, LinkButtonsDoNothingOnEmptyFieldsOrLocalFiles) {
    start("COM2");
    app.click("SpeedButton5");
    app.click("SpeedButton6");
    setField("Edit6", "file:///usr/bin/xterm");
    app.click("SpeedButton6");
    EXPECT_TRUE(desktop->urls.isEmpty());
    EXPECT_TRUE(app.boxes().shown.empty());
}

// The port items are exclusive: the last one chosen is the only one checked. Port=COM1 is written
// only when the window closes after the quit question is answered Yes.
TEST_F(Dialling, TheChosenWayIsWrittenAtClose) {
    TForm1& w = start("COM2");
    w.ui.COM41->trigger();
    w.ui.COM11->trigger();
    EXPECT_TRUE(w.ui.COM11->isChecked());
    EXPECT_FALSE(w.ui.COM41->isChecked());
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    w.close();
    EXPECT_NE(app.ini().find("Port=COM1\r\n"), std::string::npos);
}

class CallTimer : public ::testing::Test {
protected:
    TempFolder folder;
    StartedWindow app{folder};

    QString caption() { return app.control<QPushButton>("BitBtn4")->text(); }
};

// Timer1Timer is called directly five times instead of waiting, one second per call, so the
// stopped caption reads 00:00:05. The third click resets without starting, and the fourth starts
// again from zero.
TEST_F(CallTimer, StartTickStopResetStart) {
    TForm1& w = app.start();
    EXPECT_EQ(caption(), "00:00:00");
    app.click("BitBtn4");
    EXPECT_TRUE(w.Timer1->isActive());
    for (int i = 0; i < 5; ++i)
        w.Timer1Timer();
    app.click("BitBtn4");
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(caption(), FormatCallClock(QTime(0, 0, 5)));
    app.click("BitBtn4");
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(caption(), "00:00:00");
    app.click("BitBtn4");
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(caption(), "00:00:00");
}

// A 10 ms interval lets real ticks move the caption within the 5 s wait.
TEST_F(CallTimer, TheTickOfTheRealTimerAdvancesTheCaption) {
    TForm1& w = app.start();
    w.Timer1->setInterval(10);
    app.click("BitBtn4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption() != "00:00:00"; }, 5000));
    app.click("BitBtn4");
    EXPECT_GT(ParseCallClock(caption()), QTime(0, 0));
}

// The caption is set by hand to 23:59:59, and one tick gives 00:00:00 while the timer keeps
// running. The tick builds on the caption's own text, since editing it changes the result.
TEST_F(CallTimer, WrapsAfterADayAndKeepsRunning) {
    TForm1& w = app.start();
    app.click("BitBtn4");
    app.control<QPushButton>("BitBtn4")->setText(FormatCallClock(QTime(23, 59, 59)));
    w.Timer1Timer();
    EXPECT_EQ(caption(), FormatCallClock(QTime(0, 0)));
    EXPECT_TRUE(w.Timer1->isActive());
}

// Dialling and hanging up through the desktop dialler leaves the call clock stopped and at zero.
TEST_F(CallTimer, DiallingNeitherStartsNorStopsIt) {
    TForm1& w = app.start();
    ScopedRecordingDesktop desktop;
    w.ui.Numroteur1->trigger();
    app.control<QLineEdit>("Edit1")->setText("0123");
    app.click("SpeedButton1");
    w.ui.Raccrocher1->trigger();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(caption(), "00:00:00");
}

} // namespace
} // namespace kalepo
