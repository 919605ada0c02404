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
    for (const std::string& line : vcard::ImportReportLines(result))
        std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace

// "--split FOLDER" before or after the directory: one file per card in a new folder.
std::optional<int> ExportToFolder(int argc, char** argv) {
    constexpr std::string_view kSplit = "--split";
    if (argc != 5)
        return std::nullopt;
    if (argv[2] == kSplit)
        vcard::ExportDirectoryToFolder(argv[4], argv[3]);
    else if (argv[3] == kSplit)
        vcard::ExportDirectoryToFolder(argv[2], argv[4]);
    else
        return std::nullopt;
    return 0;
}

std::optional<int> RunVCardCommand(std::string_view command, int argc, char** argv) {
    try {
        if (command == "export-vcard" && argc == 5)
            return ExportToFolder(argc, argv);
        // "--split" without its folder is a mistake, not a directory's name.
        if (command == "export-vcard" && (argc == 3 || argc == 4) &&
            std::string_view(argv[2]) != "--split" &&
            (argc == 3 || std::string_view(argv[3]) != "--split"))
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
