#include "platform/print_queue_library.h"

#include <dlfcn.h>

namespace kalepo {

namespace {

// The library's name with its interface version: the one the Debian package depends on
// (libcups2), never a development link that may not be installed.
constexpr char kSystemLibrary[] = "libcups.so.2";

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

QString LastLoaderError() {
    const char* why = ::dlerror();
    return why ? QString::fromLocal8Bit(why) : QString();
}

} // namespace

std::variant<PrintQueueLibrary, QString> LoadPrintQueueLibrary(const char* fileName) {
    // Never unloaded: the library keeps its own state (the server, the last error) between jobs.
    void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        return QStringLiteral("la bibliothèque du système d'impression (%1) ne peut pas être "
                              "chargée (%2)")
            .arg(QString::fromLocal8Bit(fileName), LastLoaderError());
    PrintQueueLibrary functions;
    if (!Find(library, "cupsPrintFile2", functions.printFile2) ||
        !Find(library, "cupsLastErrorString", functions.lastErrorString) ||
        !Find(library, "cupsLastError", functions.lastError))
        return QStringLiteral("la bibliothèque du système d'impression (%1) est incomplète (%2)")
            .arg(QString::fromLocal8Bit(fileName), LastLoaderError());
    return functions;
}

const std::variant<PrintQueueLibrary, QString>& SystemPrintQueueLibrary() {
    static const std::variant<PrintQueueLibrary, QString> library =
        LoadPrintQueueLibrary(kSystemLibrary);
    return library;
}

} // namespace kalepo
