/*
 * Moves the eight entry texts between the screen and a record. StoreFields assigns each text to
 * its record field. ShowRecord reads them back, leaving the six single-line texts as they are and
 * passing the two memos through MemoText. That call blanks a memo holding only control characters
 * or spaces and otherwise makes its line ends CR LF.
 */
#include "entry_fields.h"

namespace kalepo {

void StoreFields(EntryRecord& record, const EntryFields& fields) {
    record.TelPrive.assign(fields.TelPrive);
    record.TelPro.assign(fields.TelPro);
    record.TelFax.assign(fields.TelFax);
    record.TelMobile.assign(fields.TelMobile);
    record.Mail.assign(fields.Mail);
    record.Web.assign(fields.Web);
    record.Adresse.assign(fields.Adresse);
    record.Notes.assign(fields.Notes);
}

std::string NormalizeLineEnds(std::string_view text) {
    std::string out;
    // The extra 8 bytes give room for a few line ends that grow from one byte to two before the
    // string must reallocate.
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // A CR followed by LF is copied once as CR LF: "a\rb\nc\r\n" becomes
            // "a\r\nb\r\nc\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

bool IsOnlyBlanks(std::string_view text) {
    // Codes 32 and below cover space, TAB, CR, LF and the zero byte; an empty text counts as blank
    // too.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string MemoText(std::string_view stored) {
    return IsOnlyBlanks(stored) ? std::string() : NormalizeLineEnds(stored);
}

} // namespace

EntryFields ShowRecord(const EntryRecord& record) {
    EntryFields f;
    f.TelPrive = record.TelPrive.text();
    f.TelPro = record.TelPro.text();
    f.TelFax = record.TelFax.text();
    f.TelMobile = record.TelMobile.text();
    f.Mail = record.Mail.text();
    f.Web = record.Web.text();
    f.Adresse = MemoText(record.Adresse.text());
    f.Notes = MemoText(record.Notes.text());
    return f;
}

} // namespace kalepo
