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
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <unistd.h>

namespace kalepo {

namespace {

// The folder this copy was started in, as the file system's bytes; empty when it is gone.
QByteArray CurrentFolder() {
    char* folder = ::getcwd(nullptr, 0);
    const QByteArray bytes(folder);
    std::free(folder);
    return bytes;
}

// The full path without its "." and empty steps, each ".." taking away the step before it, as
// QDir::cleanPath does, but on the bytes: the system splits names at the byte '/' whatever
// their encoding.
QByteArray CleanPath(const QByteArray& absolutePath) {
    QByteArrayList steps;
    for (const QByteArray& step : absolutePath.split('/')) {
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..") {
            if (!steps.isEmpty())
                steps.removeLast();
            continue;
        }
        steps << step;
    }
    return '/' + steps.join('/');
}

} // namespace

QByteArray FileArgument(const QByteArrayList& arguments) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QByteArray();
    const QByteArray& named = arguments.at(1);
    if (named.startsWith('/'))
        return CleanPath(named);
    // Relative to the folder this copy was started in, which the running copy does not know.
    const QByteArray here = CurrentFolder();
    return here.isEmpty() ? named : CleanPath(here + '/' + named);
}

bool AnotherInstanceRuns(SingleInstance& instance, const QByteArray& fileToOpen) {
    if (instance.tryAcquire()) {
        // No folder of the user's alone for the lock: this copy runs unguarded, and says why.
        if (!instance.folderRefusal().isEmpty())
            Dialogs().notice(MessageKind::Warning, instance.folderRefusal());
        return false;
    }
    if (!fileToOpen.isEmpty() &&
        SendToRunningCopy(fileToOpen, QStringLiteral("kalepo"), instance.folder()))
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
    // The arguments as the system gave them (Qt has taken out its own): the text of
    // QApplication::arguments() loses the bytes of a name that is not in UTF-8.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const QByteArray file = FileArgument(arguments);

    // Held until the process ends; the system drops it however the process ends.
    SingleInstance instance;
    if (AnotherInstanceRuns(instance, file))
        return 0;

    TForm1 Form1;
    // Directories opened from the file manager while this copy runs come through here. Listening
    // before the start-up load, whose error box may stay open a while, lets a second copy hand
    // its file over at once; the request waits until the window is shown and free.
    auto* requests = new OpenRequests(Form1);
    InstanceChannel channel(QStringLiteral("kalepo"), instance.folder());
    QObject::connect(&channel, &InstanceChannel::openRequested, requests, &OpenRequests::request);
    // Beside the lock only: without a private folder this copy runs on its own.
    if (!instance.folder().isEmpty())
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
