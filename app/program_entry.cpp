#include "app/program_entry.h"

#include "app/about_box.h"
#include "mainwindow/tform1.h"
#include "platform/settings_location.h"
#include "platform/single_instance.h"
#include "platform/user_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kalepo {

bool AnotherInstanceRuns(SingleInstance& instance) {
    if (instance.tryAcquire())
        return false;
    Dialogs().notice(MessageKind::Information, QStringLiteral("Kalepo est déjà en fonction !"));
    return true;
}

void UseFrenchQtTexts() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_fr"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow) {
    QApplication application(argc, argv);
    // The application title: the task-bar button and the caption of error boxes and notices.
    QApplication::setApplicationName(QStringLiteral("Kalepo"));
    UseFrenchQtTexts();

    // Held until the process ends; the system drops it however the process ends.
    SingleInstance instance;
    if (AnotherInstanceRuns(instance))
        return 0;

    TForm1 Form1;
    Form1.FormCreate(SettingsFilePath(), QApplication::applicationDirPath());
    // Made when "I&nfos" first shows it: nothing of it is needed for the first paint.
    Form1.MakeAboutBox = [&Form1] { return new TAboutBox(&Form1); };
    if (beforeShow)
        beforeShow(Form1);
    Form1.show();
    return QApplication::exec();
}

} // namespace kalepo
