#include "app/program_entry.h"

#include "platform/instance_channel.h"
#include "platform/single_instance.h"
#include "platform/user_dialogs.h"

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

} // namespace kalepo
