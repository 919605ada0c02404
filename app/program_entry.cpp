#include "app/program_entry.h"

#include "app/about_box.h"
#include "app/open_requests.h"
#include "mainwindow/tform1.h"
#include "platform/instance_channel.h"
#include "platform/settings_location.h"
#include "platform/single_instance.h"
#include "platform/user_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace kalepo {

QString FileArgument(const QStringList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    // Relative to the folder this copy was started in, which the running copy does not know.
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

bool AnotherInstanceRuns(SingleInstance& instance, const QString& fileToOpen) {
    if (instance.tryAcquire())
        return false;
    if (!fileToOpen.isEmpty() && SendToRunningCopy(fileToOpen, QStringLiteral("kalepo"),
                                                   QFileInfo(instance.lockFilePath()).path()))
        return true;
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
    const QString file = FileArgument(QApplication::arguments());

    // Held until the process ends; the system drops it however the process ends.
    SingleInstance instance;
    if (AnotherInstanceRuns(instance, file))
        return 0;

    TForm1 Form1;
    // Directories opened from the file manager while this copy runs come through here. Listening
    // before the start-up load, whose error box may stay open a while, lets a second copy hand
    // its file over at once; the request waits until the window is shown and free.
    auto* requests = new OpenRequests(Form1);
    InstanceChannel channel;
    QObject::connect(&channel, &InstanceChannel::openRequested, requests, &OpenRequests::request);
    channel.listen();

    Form1.FormCreate(SettingsFilePath(), QApplication::applicationDirPath());
    // Made when "I&nfos" first shows it: nothing of it is needed for the first paint.
    Form1.MakeAboutBox = [&Form1] { return new TAboutBox(&Form1); };
    if (beforeShow)
        beforeShow(Form1);

    // The password is asked as the window shows; a refused window stays hidden and takes nothing.
    Form1.show();
    if (!file.isEmpty())
        requests->request(file);
    return QApplication::exec();
}

} // namespace kalepo
