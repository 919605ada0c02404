// Kalepo: a personal telephone directory kept as a tree.

#include "app/about_box.h"
#include "app/program_entry.h"
#include "mainwindow/tform1.h"
#include "platform/settings_location.h"
#include "platform/single_instance.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The application title: the task-bar button and the caption of error boxes and notices.
    QApplication::setApplicationName(QStringLiteral("Kalepo"));
    kalepo::UseFrenchQtTexts();

    // Held until the process ends; the system drops it however the process ends.
    kalepo::SingleInstance instance;
    if (kalepo::AnotherInstanceRuns(instance))
        return 0;

    kalepo::TForm1 Form1;
    Form1.FormCreate(kalepo::SettingsFilePath(), QApplication::applicationDirPath());
    // Created hidden; "I&nfos" shows it.
    kalepo::TAboutBox AboutBox(&Form1);
    Form1.AboutBox = &AboutBox;
    Form1.show();
    return QApplication::exec();
}
