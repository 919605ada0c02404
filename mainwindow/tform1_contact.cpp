// Contact actions: dialling through a modem or the desktop's dialler, hang-up, the mail and web
// links, the choice of the dialling way, and the call timer.

#include "mainwindow/tform1.h"

#include "contact/call_clock.h"
#include "contact/dial_command.h"
#include "contact/links.h"
#include "platform/desktop_opener.h"

namespace kalepo {

namespace {

// A port that has not taken the dial command by then gets the notice, rather than a frozen
// window.
constexpr std::chrono::seconds kDialWriteTimeout{3};

const QString kNotDialable =
    QStringLiteral("Impossible de composer ce numéro : il contient un caractère qu'un modem ne "
                   "compose pas");

} // namespace

void TForm1::connectContact() {
    const std::pair<QAbstractButton*, void (TForm1::*)()> buttons[] = {
        {ui.SpeedButton1, &TForm1::SpeedButton1Click},
        {ui.SpeedButton2, &TForm1::SpeedButton2Click},
        {ui.SpeedButton3, &TForm1::SpeedButton3Click},
        {ui.SpeedButton4, &TForm1::SpeedButton4Click},
        {ui.SpeedButton5, &TForm1::SpeedButton5Click},
        {ui.SpeedButton6, &TForm1::SpeedButton6Click},
        {ui.BitBtn4, &TForm1::BitBtn4Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, handler);
    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {ui.COM11, &TForm1::COM11Click},           {ui.COM21, &TForm1::COM21Click},
        {ui.COM31, &TForm1::COM31Click},           {ui.COM41, &TForm1::COM41Click},
        {ui.Numroteur1, &TForm1::Numroteur1Click}, {ui.Raccrocher1, &TForm1::Raccrocher1Click},
    };
    for (const auto& [item, handler] : items)
        connect(item, &QAction::triggered, this, handler);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::DialPhone(const QString& number) {
    if (ui.Numroteur1->isChecked()) {
        Desktop().requestCall({number, ApplicationTitle(), QStringLiteral(""), QStringLiteral("")});
        return;
    }
    // A number a modem cannot dial goes nowhere: its other characters might end the dial
    // command and start another one. The line held by an earlier dial is left as it is.
    const std::optional<std::string> command = DialCommand(number);
    if (!command) {
        Dialogs().plainNotice(kNotDialable);
        return;
    }
    QString port;
    for (QAction* item : {ui.COM11, ui.COM21, ui.COM31, ui.COM41}) {
        if (item->isChecked())
            port = item->text();
    }
    // One line at a time: the port held by an earlier dial is hung up first, so the port left
    // open is always the one "R&accrocher" closes.
    PortHandle.reset();
    PortHandle = ModemLine::open(SerialDeviceFor(port, settings_).toStdString());
    if (!PortHandle) {
        Dialogs().plainNotice(QStringLiteral("Imossible d'ouvrir ") + port);
        return;
    }
    if (!PortHandle->write(*command, kDialWriteTimeout))
        Dialogs().plainNotice(QStringLiteral("Impossible d'écrire sur ") + port);
}

void TForm1::dialField(const QLineEdit* field) {
    if (!field->text().isEmpty())
        DialPhone(field->text());
}

void TForm1::SpeedButton1Click() {
    dialField(ui.Edit1);
}

void TForm1::SpeedButton2Click() {
    dialField(ui.Edit2);
}

void TForm1::SpeedButton3Click() {
    dialField(ui.Edit3);
}

void TForm1::SpeedButton4Click() {
    dialField(ui.Edit4);
}

void TForm1::SpeedButton5Click() {
    if (!ui.Edit5->text().isEmpty())
        Desktop().openUrl(MailLink(ui.Edit5->text()));
}

void TForm1::SpeedButton6Click() {
    if (ui.Edit6->text().isEmpty())
        return;
    if (const std::optional<QUrl> page = WebLink(ui.Edit6->text()))
        Desktop().openUrl(*page);
}

void TForm1::Raccrocher1Click() {
    PortHandle.reset();
}

void TForm1::COM11Click() {
    ui.COM11->setChecked(true);
}

void TForm1::COM21Click() {
    ui.COM21->setChecked(true);
}

void TForm1::COM31Click() {
    ui.COM31->setChecked(true);
}

void TForm1::COM41Click() {
    ui.COM41->setChecked(true);
}

void TForm1::Numroteur1Click() {
    ui.Numroteur1->setChecked(true);
}

void TForm1::BitBtn4Click() {
    if (Timer1->isActive()) {
        Timer1->stop();
    } else if (ui.BitBtn4->text() != kCallClockZero) {
        ui.BitBtn4->setText(kCallClockZero);
    } else {
        Timer1->start();
        // The stopwatch then counts as running though no tick comes; the next click stops it.
        if (Timer1->timerId() <= 0)
            ShowError(QStringLiteral("Pas assez de timers disponibles"));
    }
}

void TForm1::Timer1Timer() {
    ui.BitBtn4->setText(NextCallClockText(ui.BitBtn4->text()));
}

} // namespace kalepo
