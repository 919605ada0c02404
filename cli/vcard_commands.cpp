#include "vcard_commands.h"

#include "directory/directory_error.h"
#include "standard_output.h"
#include "vcard/vcard_files.h"
#include "vcard/vcard_report.h"

#include <cstdio>
#include <string>

namespace kalepo {

namespace {

constexpr int kExitFailed = 1;

// "-" names standard output, as for most tools; a file named so is reached as "./-".
bool NamesStandardOutput(std::string_view output) {
    return output == "-";
}

int ExportVCard(int argc, char** argv) {
    const bool toFile = argc == 4 && !NamesStandardOutput(argv[3]);
    if (toFile)
        vcard::RefuseDirectoryAsOutput(argv[2], argv[3]);
    const std::string text = vcard::ExportDirectory(argv[2]);
    if (toFile)
        vcard::WriteFileSafely(argv[3], text);
    else
        WriteToStandardOutput(text);
    return 0;
}

int ImportVCard(char** argv) {
    const vcard::ImportResult result = vcard::ImportFile(argv[2], argv[3]);
    std::printf("%s\n", vcard::AddedText(result.added).c_str());
    for (const vcard::CardReport& report : result.changed)
        std::printf("%s\n", vcard::CardReportText(report).c_str());
    return 0;
}

} // namespace

std::optional<int> RunVCardCommand(std::string_view command, int argc, char** argv) {
    try {
        if (command == "export-vcard" && (argc == 3 || argc == 4))
            return ExportVCard(argc, argv);
        if (command == "import-vcard" && argc == 4)
            return ImportVCard(argv);
    } catch (const vcard::VCardError& error) {
        std::fprintf(stderr, "%s\n", ErrorDisplayText(error.what()).c_str());
        return kExitFailed;
    }
    return std::nullopt;
}

} // namespace kalepo
