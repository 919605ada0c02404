#pragma once
// The print system's library (libcups), loaded the first time a job goes to a print queue.
// Linked at start, it would bring its own chain of libraries (TLS, Kerberos, service discovery)
// into every start of the window, which most sessions never print from. The functions keep the
// types <cups/cups.h> declares for them, so a call through them is checked as a direct call is.

#include <cups/cups.h>

#include <QString>

#include <variant>

namespace kalepo {

struct PrintQueueLibrary {
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
};

// The system's library ("libcups.so.2"): loaded once and kept for the rest of the process.
// When it cannot be loaded, the French reason, to be told after the printer's name.
const std::variant<PrintQueueLibrary, QString>& SystemPrintQueueLibrary();

// The same from a library of that name (the system's, or one a test names). Not kept: each call
// loads it again (the system keeps one copy of a library however often it is loaded).
std::variant<PrintQueueLibrary, QString> LoadPrintQueueLibrary(const char* fileName);

} // namespace kalepo
