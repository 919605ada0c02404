#include "app/program_entry.h"

#include "platform/single_instance.h"
#include "platform/user_dialogs.h"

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

} // namespace kalepo
