// Kalepo: a personal telephone directory kept as a tree.

#include "app/about_box.h"
#include "app/open_requests.h"
#include "app/program_entry.h"
#include "mainwindow/tform1.h"
#include "platform/instance_channel.h"
#include "platform/settings_location.h"
#include "platform/single_instance.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The application title: the task-bar button and the caption of error boxes and notices.
    QApplication::setApplicationName(QStringLiteral("Kalepo"));
    kalepo::UseFrenchQtTexts();
    const QString file = kalepo::FileArgument(QApplication::arguments());

    // Held until the process ends; the system drops it however the process ends.
    kalepo::SingleInstance instance;
    if (kalepo::AnotherInstanceRuns(instance, file))
        return 0;

    kalepo::TForm1 Form1;
    // Directories opened from the file manager while this copy runs come through here. Listening
    // before the start-up load, whose error box may stay open a while, lets a second copy hand
    // its file over at once; the request waits until the window is shown and free.
    auto* requests = new kalepo::OpenRequests(Form1);
    kalepo::InstanceChannel channel;
    QObject::connect(&channel, &kalepo::InstanceChannel::openRequested, requests,
                     &kalepo::OpenRequests::request);
    channel.listen();

    Form1.FormCreate(kalepo::SettingsFilePath(), QApplication::applicationDirPath());
    // Created hidden; "I&nfos" shows it.
    kalepo::TAboutBox AboutBox(&Form1);
    Form1.AboutBox = &AboutBox;

    // The password is asked as the window shows; a refused window stays hidden and takes nothing.
    Form1.show();
    if (!file.isEmpty())
        requests->request(file);
    return QApplication::exec();
}
