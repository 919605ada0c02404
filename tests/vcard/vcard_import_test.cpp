// Cards in the shapes that the vCard RFCs' examples and common phone and mail-program exports
// take, each imported into an empty directory: where the entry lands, what its fields hold and
// what the report says.

#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"
#include "vcard/vcard_facts.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"
#include "vcard/vcard_report.h"
#include "vcard/vcard_text.h"

#include <gtest/gtest.h>

namespace kalepo::vcard {
namespace {

// The eight fields, code page; each empty unless given.
struct Fields {
    // Receives home numbers, and also a TEL line with no kind or only "voice", as in the
    // NamedFromOrganisation and OtherKindsOfNumberUnderTheirOwnLabel cases, where "TEL:01 02" and
    // "TYPE=voice:55" land here.
    std::string TelPrive{};
    // Receives the work number; a second work number goes to Notes as "Tel pro : …", and a tel:
    // URI extension goes there as "Tel pro poste : …".
    std::string TelPro{};
    std::string TelFax{};
    // Receives the cell number; pager, video, text and unknown kinds never land here but in Notes
    // under "Tel <kind>", unless the line also says cell, as "TYPE=cell,text:66" does.
    std::string TelMobile{};
    // Holds one address only, picked by PREF when a line has it (2.1 bare PREF, 3.0 TYPE=pref, 4.0
    // lowest PREF=n), else the first; every other EMAIL is appended to Notes as "Mail : …".
    std::string Mail{};
    std::string Web{};
    // Lines are joined with CR LF: the street parts, then postal code and city on one line, then
    // region and country. Empty parts are dropped, so ";;;Lyon;;;" gives just "Lyon".
    std::string Adresse{};
    // Starts with the card's NOTE text, then one "Label : value" line per extra value that no
    // field holds, in a fixed order. The whole is cut to 255 characters, with the cut reported.
    std::string Notes{};
    // The defaulted comparison checks all eight strings, so EXPECT_EQ on FieldsOf fails on any one
    // of them; PrintTo below makes the failure message show every field.
    bool operator==(const Fields&) const = default;
};

// One row of the parameterised suite: the raw bytes of a file holding a single card, and
// everything the import must produce from it.
struct ImportCase {
    // Printed alone by operator<< below, so a failing case shows its name instead of the file's
    // raw bytes.
    const char* name;
    // The bytes exactly as ReadCards receives them: built by Crlf, by Utf16Le, or written inline
    // with CR, LF or mixed line ends.
    std::string file;
    // Ordered from the top level down, as the test builds it by walking parents upward and
    // inserting at the front; an empty vector means the entry sits at the top level.
    std::vector<std::string> path; // titles of the ancestors, code page
    std::string title;             // code page
    // Designated initialisers leave every unnamed field empty, so a case states only the fields
    // the card fills.
    Fields fields;
    // Compared with CardReportText of the single element of result.changed; when empty, changed
    // must have no element at all.
    std::string report; // the card's report line, or empty when it has none
};

// gtest prints a parameter through this operator when a case fails; only the name is written,
// keeping long or binary file bytes out of the output.
std::ostream& operator<<(std::ostream& out, const ImportCase& c) {
    return out << c.name;
}

// One card per line of text, joined with CR LF.
std::string Crlf(std::initializer_list<std::string_view> lines) {
    // Empty list gives an empty string, since nothing is appended.
    std::string text;
    // Folded continuation lines are given as separate entries starting with a blank, so each fold
    // also gets its own CR LF, as a real file would have.
    for (const std::string_view line : lines) {
        text += line;
        // Appended after every line including the last, so the final END:VCARD is terminated, as
        // exporters write it.
        text += "\r\n";
    }
    return text;
}

// Text as a mail program writes UTF-16: little-endian with its byte-order mark.
std::string Utf16Le(std::u16string_view text) {
    // The two mark bytes come first, and the reader must use them to tell UTF-16 from the
    // single-byte encodings.
    std::string bytes = "\xFF\xFE";
    // Each UTF-16 code unit is written on its own; a character beyond U+FFFF in a u"" literal is
    // already a surrogate pair, so it takes two iterations and four bytes.
    for (const char16_t unit : text) {
        // Low byte first for little-endian: unit 0x2013 gives 0x13 here, then 0x20 on the next
        // line.
        bytes += static_cast<char>(unit & 0xFF);
        // Shifting the 16-bit unit right by 8 leaves its high byte; the cast to char keeps just
        // those 8 bits.
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Copies each of an entry's eight record fields into a comparable Fields, so one EXPECT_EQ checks
// them all.
Fields FieldsOf(const DirectoryNode& node) {
    // Each text() view is copied into an owned std::string below, so the result does not refer
    // into r, which ends with this function.
    const EntryRecord r = node.record();
    // Aggregate initialisation is positional, so these eight values must stay in the member order
    // of Fields; swapping two would compare the wrong fields silently.
    return {std::string(r.TelPrive.text()), std::string(r.TelPro.text()),
            std::string(r.TelFax.text()),   std::string(r.TelMobile.text()),
            std::string(r.Mail.text()),     std::string(r.Web.text()),
            std::string(r.Adresse.text()),  std::string(r.Notes.text())};
}

// gtest finds this by argument type and uses it to print a Fields in assertion failures; " | "
// separates the eight fields so an empty field still shows its place.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "{" << f.TelPrive << " | " << f.TelPro << " | " << f.TelFax << " | " << f.TelMobile
         << " | " << f.Mail << " | " << f.Web << " | " << f.Adresse << " | " << f.Notes << "}";
}

// Holds no state; each run gets its ImportCase through GetParam from one of the
// INSTANTIATE_TEST_SUITE_P lists below.
class ImportOneCard : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportOneCard, LandsWithItsFieldsAndReport) {
    const ImportCase& c = GetParam();
    // A fresh empty tree per case, so every entry found afterwards was made by this one import.
    DirectoryTree tree;
    // "contacts" is the fallback title: a card without CATEGORIES is placed under a top-level
    // entry of that title. An empty CATEGORIES puts it at the top level instead, and a CATEGORIES
    // list's first item is the path, the rest going to Notes.
    const ImportResult result = ImportCards(ReadCards(c.file), "contacts", tree);
    // Counts cards, not entries: the path entry made for "contacts" is not included, so each
    // one-card case expects 1 even though two entries exist.
    ASSERT_EQ(result.added, 1u);
    // The card's entry is made last, after the entries of its path.
    const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(tree.EntryCount() - 1));
    // Titles are stored in the code page, so a UTF-8 name on the card is expected here as single
    // bytes.
    EXPECT_EQ(node->title(), c.title);
    // The card's entry must be a leaf: nothing in a single card creates children under itself.
    EXPECT_EQ(node->childCount(), 0u);
    std::vector<std::string> path;
    // Walks up to the root, inserting each ancestor at the front; for an entry under Clients then
    // "A/B", the vector becomes {"Clients", "A/B"}.
    for (const DirectoryNode* p = node->parent(); p; p = p->parent())
        path.insert(path.begin(), p->title());
    EXPECT_EQ(path, c.path);
    // Proves the import made no stray entry: path size plus the card's own entry, for example 1 +
    // 1 = 2 for a card under "contacts".
    EXPECT_EQ(tree.EntryCount(), path.size() + 1);
    EXPECT_EQ(FieldsOf(*node), c.fields);
    // An empty expected report means the card caused no change note at all, not even one with an
    // empty text.
    if (c.report.empty()) {
        EXPECT_TRUE(result.changed.empty());
    } else {
        // ASSERT stops the case here, so front() below is never called on an empty vector.
        ASSERT_EQ(result.changed.size(), 1u);
        // CardReportText gives the line in French: card number from 1, title in parentheses
        // (UTF-8, shortened past 60 characters), then each change separated by " ; ".
        EXPECT_EQ(CardReportText(result.changed.front()), c.report);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RfcExamples, ImportOneCard, ::testing::Values(
    ImportCase{"Rfc2426FrankDawson", Crlf({
        "BEGIN:vCard",
        "VERSION:3.0",
        "FN:Frank Dawson",
        "ORG:Lotus Development Corporation",
        "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive",
        " ;Raleigh;NC;27613-3502;U.S.A.",
        "TEL;TYPE=VOICE,MSG,WORK:+1-919-676-9515",
        "TEL;TYPE=FAX,WORK:+1-919-676-9564",
        "EMAIL;TYPE=INTERNET,PREF:Frank_Dawson@Lotus.com",
        "EMAIL;TYPE=INTERNET:fdawson@earthlink.net",
        "URL:http://home.earthlink.net/~fdawson",
        "END:vCard"}),
        {"contacts"}, "Frank Dawson",
        {.TelPro = "+1-919-676-9515", .TelFax = "+1-919-676-9564",
         .Mail = "Frank_Dawson@Lotus.com", .Web = "http://home.earthlink.net/~fdawson",
         .Adresse = "6544 Battleford Drive\r\n27613-3502 Raleigh\r\nNC\r\nU.S.A.",
         .Notes = "Mail : fdawson@earthlink.net\r\nSoci\xE9t\xE9 : Lotus Development Corporation"},
        "Fiche 1 (Frank Dawson) : Notes, 2 valeurs en plus ajoutées (Mail, Société)"},
    ImportCase{"Rfc2426TimHowes", Crlf({
        "BEGIN:vCard",
        "VERSION:3.0",
        "FN:Tim Howes",
        "ORG:Netscape Communications Corp.",
        "ADR;TYPE=WORK:;;501 E. Middlefield Rd.;Mountain View;",
        " CA; 94043;U.S.A.",
        "TEL;TYPE=VOICE,MSG,WORK:+1-415-937-3419",
        "TEL;TYPE=FAX,WORK:+1-415-528-4164",
        "EMAIL;TYPE=INTERNET:howes@netscape.com",
        "END:vCard"}),
        {"contacts"}, "Tim Howes",
        {.TelPro = "+1-415-937-3419", .TelFax = "+1-415-528-4164", .Mail = "howes@netscape.com",
         .Adresse = "501 E. Middlefield Rd.\r\n94043 Mountain View\r\nCA\r\nU.S.A.",
         .Notes = "Soci\xE9t\xE9 : Netscape Communications Corp."},
        "Fiche 1 (Tim Howes) : Notes, 1 valeur en plus ajoutée (Société)"},
    ImportCase{"Rfc6350SimonPerreault", Crlf({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Simon Perreault",
        "N:Perreault;Simon;;;ing. jr,M.Sc.",
        "BDAY:--0203",
        "ANNIVERSARY:20090808T1430-0500",
        "GENDER:M",
        "LANG;PREF=1:fr",
        "LANG;PREF=2:en",
        "ORG;TYPE=work:Viagenie",
        "ADR;TYPE=work:;Suite D2-630;2875 Laurier;",
        " Quebec;QC;G1V 2M2;Canada",
        "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102",
        "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501",
        "EMAIL;TYPE=work:simon.perreault@viagenie.ca",
        "GEO;TYPE=work:geo:46.772673,-71.282945",
        "KEY;TYPE=work;VALUE=uri:",
        " http://www.viagenie.ca/simon.perreault/simon.asc",
        "TZ:-0500",
        "URL;TYPE=home:http://nomis80.org",
        "END:VCARD"}),
        {"contacts"}, "Simon Perreault",
        {.TelPro = "+1-418-656-9254", .TelMobile = "+1-418-262-6501",
         .Mail = "simon.perreault@viagenie.ca", .Web = "http://nomis80.org",
         .Adresse = "Suite D2-630\r\n2875 Laurier\r\nG1V 2M2 Quebec\r\nQC\r\nCanada",
         .Notes = "Tel pro poste : 102\r\nSoci\xE9t\xE9 : Viagenie\r\nAnniversaire : 03/02\r\n"
                  "Mariage : 20090808T1430-0500"},
        "Fiche 1 (Simon Perreault) : Notes, 4 valeurs en plus ajoutées (Tel pro poste, Société, "
        "Anniversaire, Mariage) ; KEY ignoré (aucun champ ne peut le recevoir)"},
    ImportCase{"VCard21SpecNameOnlyInN", Crlf({
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N:Smith;John;M.;Mr.;Esq.",
        "TEL;WORK;VOICE;MSG:+1 (919) 555-1234",
        "TEL;CELL:+1 (919) 554-6758",
        "TEL;WORK;FAX:+1 (919) 555-9876",
        "END:VCARD"}),
        {"contacts"}, "Mr. John M. Smith Esq.",
        {.TelPro = "+1 (919) 555-1234", .TelFax = "+1 (919) 555-9876",
         .TelMobile = "+1 (919) 554-6758"},
        ""},
    // The parts say all the label says and more: they go in the field, the label adds nothing.
    ImportCase{"Rfc6350LabelParameterWithBackslashEscapes", Crlf({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Simon Perreault",
        "ADR;TYPE=home;LABEL=\"12 St James Sq\\nLondon\":;;12 St James Sq;London;;SW1;UK",
        "END:VCARD"}),
        {"contacts"}, "Simon Perreault",
        {.Adresse = "12 St James Sq\r\nSW1 London\r\nUK"}, ""},
    ImportCase{"LabelParameterEscapes", Crlf({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Bureau",
        "ADR;LABEL=\"B\\\\timent C\\, 2e\\Ntage^nLyon\":;;;Lyon;;;",
        "END:VCARD"}),
        {"contacts"}, "Bureau",
        {.Adresse = "B\\timent C, 2e\r\ntage\r\nLyon"}, ""}
));

// These exports check encoding handling. A quoted-printable line ending in "=" is a soft break
// joined to the next line, so "1=" then "8 h." reads "18 h.". A CHARSET parameter decides how the
// bytes turn into code-page text. Base64 PHOTO data on folded lines is skipped and named in the
// report. "item1." group prefixes are dropped. The iPhone-style X-ABLabel lines add nothing to
// Notes.
INSTANTIATE_TEST_SUITE_P(ProgramExports, ImportOneCard, ::testing::Values(
    ImportCase{"Phone21QuotedPrintableUtf8", Crlf({
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:L=C3=A9vesque;Ren=C3=A9;;;",
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=C3=A9 L=C3=A9vesque",
        "TEL;CELL:06 12 34 56 78",
        "TEL;HOME:01 23 45 67 89",
        "EMAIL;HOME:rene@exemple.fr",
        "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;12 rue de l'=C3=89glise;Montr=C3=A9al;;H2X 1Y4;Canada",
        "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Pr=C3=A9f=C3=A8re qu'on l'appelle apr=C3=A8s 1=",
        "8 h.=0D=0ACode : 1234",
        "END:VCARD"}),
        {"contacts"}, "Ren\xE9 L\xE9vesque",
        {.TelPrive = "01 23 45 67 89", .TelMobile = "06 12 34 56 78", .Mail = "rene@exemple.fr",
         .Adresse = "12 rue de l'\xC9glise\r\nH2X 1Y4 Montr\xE9" "al\r\nCanada",
         .Notes = "Pr\xE9" "f\xE8re qu'on l'appelle apr\xE8s 18 h.\r\nCode : 1234"},
        ""},
    ImportCase{"MailProgram21Windows1252WithLabel", Crlf({
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N;LANGUAGE=fr:Martin;H\xE9l\xE8ne",
        "FN:H\xE9l\xE8ne Martin",
        "ORG:Soci\xE9t\xE9 G\xE9n\xE9rale",
        "TEL;WORK;VOICE:01 42 14 20 00",
        "TEL;HOME;VOICE:01 45 00 00 00",
        "ADR;WORK;PREF:;;29 boulevard Haussmann;Paris;;75009;France",
        "LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:29 boulevard Haussmann=0D=0A=",
        "75009 Paris=0D=0AFrance",
        "EMAIL;PREF;INTERNET:helene.martin@exemple.fr",
        "X-MS-OL-DEFAULT-POSTAL-ADDRESS:2",
        "REV:20261213T031700Z",
        "END:VCARD"}),
        {"contacts"}, "H\xE9l\xE8ne Martin",
        {.TelPrive = "01 45 00 00 00", .TelPro = "01 42 14 20 00",
         .Mail = "helene.martin@exemple.fr",
         .Adresse = "29 boulevard Haussmann\r\n75009 Paris\r\nFrance",
         .Notes = "Soci\xE9t\xE9 : Soci\xE9t\xE9 G\xE9n\xE9rale"},
        "Fiche 1 (Hélène Martin) : Notes, 1 valeur en plus ajoutée (Société)"},
    ImportCase{"Phone30GroupsEscapedColonAndPhoto", Crlf({
        "BEGIN:VCARD",
        "VERSION:3.0",
        "PRODID:-//Apple Inc.//iPhone OS 17.0//EN",
        "N:Durand;Chlo\xC3\xA9;;;",
        "FN:Chlo\xC3\xA9 Durand",
        "TEL;type=CELL;type=VOICE;type=pref:06 11 22 33 44",
        "TEL;type=HOME;type=VOICE:01 40 00 00 00",
        "item1.EMAIL;type=INTERNET;type=pref:chloe@icloud.com",
        "item1.X-ABLabel:_$!<Other>!$_",
        "item2.ADR;type=HOME;type=pref:;;5 rue Lepic;Paris;;75018;France",
        "item2.X-ABADR:fr",
        "item3.URL;type=pref:http\\://chloe.exemple.fr",
        "item3.X-ABLabel:_$!<HomePage>!$_",
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD",
        " /2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDB",
        "END:VCARD"}),
        {"contacts"}, "Chlo\xE9 Durand",
        {.TelPrive = "01 40 00 00 00", .TelMobile = "06 11 22 33 44", .Mail = "chloe@icloud.com",
         .Web = "http://chloe.exemple.fr", .Adresse = "5 rue Lepic\r\n75018 Paris\r\nFrance"},
        "Fiche 1 (Chloé Durand) : PHOTO ignoré (aucun champ ne peut le recevoir)"},
    ImportCase{"OnlineBook30CategoriesAndEscapes", Crlf({
        "BEGIN:VCARD",
        "VERSION:3.0",
        "FN:Marc Petit",
        "N:Petit;Marc;;;",
        "EMAIL;TYPE=INTERNET;TYPE=HOME:marc@gmail.com",
        "EMAIL;TYPE=INTERNET;TYPE=WORK:marc.petit@societe.fr",
        "TEL;TYPE=CELL:+33 6 98 76 54 32",
        "TEL;TYPE=WORK:+33 1 23 45 67 89",
        "ORG:Soci\xC3\xA9t\xC3\xA9",
        "NOTE:Rencontr\xC3\xA9 au salon\\, stand 12\\; rappeler.\\nDossier \\\\2026",
        "CATEGORIES:myContacts,Travail",
        "END:VCARD"}),
        {"myContacts"}, "Marc Petit",
        {.TelPro = "+33 1 23 45 67 89", .TelMobile = "+33 6 98 76 54 32", .Mail = "marc@gmail.com",
         .Notes = "Rencontr\xE9 au salon, stand 12; rappeler.\r\nDossier \\2026\r\n"
                  "Mail : marc.petit@societe.fr\r\nSoci\xE9t\xE9 : Soci\xE9t\xE9\r\n"
                  "Cat\xE9gories : Travail"},
        "Fiche 1 (Marc Petit) : Notes, 3 valeurs en plus ajoutées (Mail, Société, Catégories)"},
    ImportCase{"MailProgram40LabelParameter", Crlf({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Anne Leroy",
        "N:Leroy;Anne;;;",
        "EMAIL;PREF=1:anne@exemple.org",
        "TEL;TYPE=home;VALUE=TEXT:04 78 00 00 00",
        "ADR;LABEL=\"3 quai Saint-Antoine^n69002 Lyon\";TYPE=home:;;3 quai Saint-Antoine;Lyon;;69002;",
        "NOTE:Premi\xC3\xA8re ligne\\nDeuxi\xC3\xA8me ligne",
        "END:VCARD"}),
        {"contacts"}, "Anne Leroy",
        {.TelPrive = "04 78 00 00 00", .Mail = "anne@exemple.org",
         .Adresse = "3 quai Saint-Antoine\r\n69002 Lyon",
         .Notes = "Premi\xE8re ligne\r\nDeuxi\xE8me ligne"},
        ""}
));

INSTANTIATE_TEST_SUITE_P(Rules, ImportOneCard, ::testing::Values(
    ImportCase{"NamedFromOrganisation",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Boulangerie Martin;Vente\r\nTEL:01 02\r\nEND:VCARD\r\n",
        {"contacts"}, "Boulangerie Martin, Vente", {.TelPrive = "01 02"}, ""},
    ImportCase{"EmptyFnNamedFromN",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:Dupont;Jean;;M.;\r\nEND:VCARD\r\n",
        {"contacts"}, "M. Jean Dupont", {}, ""},
    ImportCase{"NoNameAtAll",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:01\r\nEND:VCARD\r\n",
        {"contacts"}, "", {.TelPrive = "01"}, ""},
    ImportCase{"LowerCaseAndLfLineEnds",
        "begin:vcard\nversion:3.0\nfn:Paul\ntel;type=fax:03\nend:vcard\n",
        {"contacts"}, "Paul", {.TelFax = "03"}, ""},
    ImportCase{"CrLineEndsAndMixed",
        "BEGIN:VCARD\rVERSION:3.0\rFN:Mac\r\r\nTEL:01\nNOTE:a\\nb\r\nEND:VCARD",
        {"contacts"}, "Mac", {.TelPrive = "01", .Notes = "a\r\nb"}, ""},
    ImportCase{"FoldInsideUtf8Sequence",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xC3\r\n \xA9 Garcia\r\nEND:VCARD\r\n",
        {"contacts"}, "Jos\xE9 Garcia", {}, ""},
    ImportCase{"Fold21KeepsTheBlank",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE:Bonjour\r\n tout le monde\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "Bonjour tout le monde"}, ""},
    ImportCase{"FoldedLineSayingEndIsStillTheValue",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:fin de la note :\r\n END:VCARD\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "fin de la note :END:VCARD"}, ""},
    ImportCase{"Fold30DropsTheBlank",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:Bonjour tout\r\n  le monde\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "Bonjour tout le monde"}, ""},
    ImportCase{"Backslash21StaysAsTyped",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE:C:\\temp\\nouveau\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "C:\\temp\\nouveau"}, ""},
    ImportCase{"Undeclared1252In30",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Andr\xE9\r\nEND:VCARD\r\n",
        {"contacts"}, "Andr\xE9", {}, ""},
    ImportCase{"DeclaredLatin1And15",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1:Andr\xE9\r\n"
        "NOTE;CHARSET=ISO-8859-15:\xA4 5\r\nEND:VCARD\r\n",
        {"contacts"}, "Andr\xE9", {.Notes = "\x80 5"}, ""},
    // A program's own property is its bookkeeping; what a person wrote goes to the notes.
    ImportCase{"UnknownPropertiesIgnoredMalformedLineReported",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nX-SKYPE:a.b\r\nBDAY:1990-01-01\r\n"
        "NICKNAME:Bibi\r\nnot a property line\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "Surnom : Bibi\r\nAnniversaire : 01/01/1990"},
        "Fiche 1 (A) : Notes, 2 valeurs en plus ajoutées (Surnom, Anniversaire) ; "
        "ligne 7 illisible, ignorée"},
    ImportCase{"PlacePathWithSlashInTitle",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:Clients/A\xE2\x88\x95" "B\r\nEND:VCARD\r\n",
        {"Clients", "A/B"}, "X", {}, ""},
    ImportCase{"EmptyCategoriesIsTopLevel",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:\r\nEND:VCARD\r\n",
        {}, "X", {}, ""},
    ImportCase{"SpaceInPathIsAnEmptyTitle",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES: \r\nEND:VCARD\r\n",
        {""}, "X", {}, ""},
    ImportCase{"TelUriAndExtraNumbers",
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nTEL;TYPE=cell;VALUE=uri:tel:+33611\r\n"
        "TEL;TYPE=cell:+33622\r\nTEL;TYPE=pager:123\r\nEND:VCARD\r\n",
        {"contacts"}, "A",
        {.TelMobile = "+33611", .Notes = "Tel Mobile : +33622\r\nTel pager : 123"},
        "Fiche 1 (A) : Notes, 2 valeurs en plus ajoutées (Tel Mobile, Tel pager)"},
    ImportCase{"TooLongIsCutAndReported",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nTEL:0123456789012345678901234567890123456789\r\n"
        "END:VCARD\r\n",
        {"contacts"}, "A", {.TelPrive = "012345678901234567890123456789"},
        "Fiche 1 (A) : Tel privé, coupé à 30 caractères (il y en avait 40)"},
    ImportCase{"OutsideTheCodePageBecomesQuestionMark",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xCE\xA9mega \xE2\x82\xAC\r\n"
        "NOTE:\xE2\x98\x8E et \xE2\x9C\x89\r\nEND:VCARD\r\n",
        {"contacts"}, "?mega \x80", {.Notes = "? et ?"},
        "Fiche 1 (?mega €) : Titre, 1 caractère remplacé par \"?\" (absent de la page de code) ; "
        "Notes, 2 caractères remplacés par \"?\" (absents de la page de code)"},
    ImportCase{"TitleMadeOneLine",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\\n  Jean\\nDupont\r\nEND:VCARD\r\n",
        {"contacts"}, "Jean Dupont", {},
        "Fiche 1 (Jean Dupont) : Titre, retours à la ligne remplacés par des espaces ; "
        "Titre, blancs du début supprimés"},
    ImportCase{"NotesFullOfExtrasAreCut",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:" + std::string(250, 'n') +
        "\r\nURL:http://a.fr\r\nURL:http://b.fr\r\nEND:VCARD\r\n",
        {"contacts"}, "A",
        {.Web = "http://a.fr", .Notes = std::string(250, 'n') + "\r\nWeb"},
        "Fiche 1 (A) : Notes, 1 valeur en plus ajoutée (Web) ; "
        "Notes, coupé à 255 caractères (il y en avait 269)"},
    ImportCase{"NestedAgentCardSkippedAndReported",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Chef\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n"
        "FN:Assistant\r\nTEL:99\r\nEND:VCARD\r\nTEL:01\r\nEND:VCARD\r\n",
        {"contacts"}, "Chef", {.TelPrive = "01"},
        "Fiche 1 (Chef) : fiche imbriquée ignorée (ligne 5)"},
    ImportCase{"Utf16WithByteOrderMark",
        Utf16Le(u"BEGIN:VCARD\r\nFN:\u00E9\u2013\U0001F600\r\nEND:VCARD\r\n"),
        {"contacts"}, "\xE9\x96?", {},
        "Fiche 1 (é–?) : Titre, 1 caractère remplacé par \"?\" (absent de la page de code)"},
    // A character set the reader does not know is read the usual way, and said so when the value
    // has bytes that it could have meant otherwise.
    ImportCase{"UnknownCharsetReadAsWindows1252AndReported",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE;CHARSET=SHIFT_JIS:\x93\xFA\x96{\r\n"
        "END:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "\x93\xFA\x96{"},
        "Fiche 1 (A) : jeu de caractères SHIFT_JIS inconnu, lu comme Windows-1252"},
    ImportCase{"UnknownCharsetReadAsUtf8AndReportedOnce",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=FOO-BAR:\xC3\xA9t\xC3\xA9\r\n"
        "NOTE;CHARSET=FOO-BAR:\xC3\xA0\r\nEND:VCARD\r\n",
        {"contacts"}, "\xE9t\xE9", {.Notes = "\xE0"},
        "Fiche 1 (\xC3\xA9t\xC3\xA9) : jeu de caractères FOO-BAR inconnu, lu comme UTF-8"},
    ImportCase{"UnknownCharsetOfPlainAsciiSaysNothing",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=FOO-BAR:Paul\r\nEND:VCARD\r\n",
        {"contacts"}, "Paul", {}, ""},
    ImportCase{"Base64TextDecoded",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE;ENCODING=BASE64;CHARSET=UTF-8:Q2Fm\r\n"
        " w6kgIQ==\r\n\r\nTEL;ENCODING=BASE64:MDEgMjM=\r\n\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.TelPrive = "01 23", .Notes = "Caf\xE9 !"}, ""},
    ImportCase{"Base64ThatIsNotTextReported",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE;ENCODING=BASE64:AAEC/w==\r\n\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {},
        "Fiche 1 (A) : NOTE ignoré (BASE64 qui n'est pas du texte) ; "
        "PHOTO ignoré (aucun champ ne peut le recevoir)"}
));
// Text from elsewhere reaches a modem, a printer and a terminal: one-line fields and titles keep
// no control character, memos only their line ends and TABs, and every change is reported.
INSTANTIATE_TEST_SUITE_P(ControlCharacters, ImportOneCard, ::testing::Values(
    ImportCase{"LineBreaksInANumberBecomeSpaces",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nTEL:123\\nATH0\\nATDT0899\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.TelPrive = "123 ATH0 ATDT0899"},
        "Fiche 1 (A) : Tel privé, retours à la ligne remplacés par des espaces"},
    ImportCase{"EscapeBellAndZeroLeaveTheMailAndWeb",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEMAIL:a\x1B[2J@b.fr\x07\r\nURL:http://x.fr/" +
        std::string(1, '\0') + "a\tb\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Mail = "a[2J@b.fr", .Web = "http://x.fr/a b"},
        "Fiche 1 (A) : Mail, 2 caractères de contrôle supprimés ; Web, tabulations remplacées "
        "par des espaces ; Web, 1 caractère de contrôle supprimé"},
    ImportCase{"MemosKeepLineEndsAndTabsOnly",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nNOTE:page\f1\\n\tretrait\x1B[0m\r\n"
        "ADR:;;1 rue\\n\x0B" "2e \x7F\xC2\x81\xC2\x9D;;;;\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Adresse = "1 rue\r\n2e ", .Notes = "page1\r\n\tretrait[0m"},
        "Fiche 1 (A) : Adresse, 4 caractères de contrôle supprimés ; "
        "Notes, 2 caractères de contrôle supprimés"},
    ImportCase{"TitleTakesNone",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\x1B]2;Zo\xC3\xAB\x07\x1B[2J\tA\r\nEND:VCARD\r\n",
        {"contacts"}, "]2;Zo\xEB[2J A", {},
        "Fiche 1 (]2;Zoë[2J A) : Titre, tabulations remplacées par des espaces ; "
        "Titre, 3 caractères de contrôle supprimés"},
    ImportCase{"PathTitlesTakeNone",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:A\x1B[1m/B\tC\r\nEND:VCARD\r\n",
        {"A[1m", "B C"}, "X", {},
        "Fiche 1 (X) : Catégories, 1 caractère de contrôle supprimé ; "
        "Catégories, tabulations remplacées par des espaces"},
    // A character set's name is shown as text: the terminal sees no escape sequence.
    ImportCase{"UnknownCharsetNameShownAsText",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nNOTE;CHARSET=\x1B[31m\x9B:\xE9\r\nEND:VCARD\r\n",
        {"contacts"}, "A", {.Notes = "\xE9"},
        "Fiche 1 (A) : jeu de caractères \\x1B[31m\\x9B inconnu, lu comme Windows-1252"}
));

// How cards that other programs write are read where they differ from ours.
INSTANTIATE_TEST_SUITE_P(Quirks, ImportOneCard, ::testing::Values(
    // A LABEL of separators and blanks says nothing: both ADRs are kept, the second in the notes.
    ImportCase{"LabelOfSeparatorsLosesToTheAdrs", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "LABEL: \\n\\, \\;  \\n",
        "ADR;TYPE=work:;;1 rue Haute;Paris;;75001;",
        "ADR;TYPE=home:;;2 rue Basse;Lyon;;69001;",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.Adresse = "1 rue Haute\r\n75001 Paris",
         .Notes = "Adresse : 2 rue Basse\r\n69001 Lyon"},
        "Fiche 1 (A) : Notes, 1 valeur en plus ajoutée (Adresse)"},
    ImportCase{"Pref21PicksTheMail", Crlf({
        "BEGIN:VCARD", "VERSION:2.1", "FN:A",
        "EMAIL;INTERNET:premier@x.fr", "EMAIL;PREF;INTERNET:prefere@x.fr",
        "END:VCARD"}),
        {"contacts"}, "A", {.Mail = "prefere@x.fr", .Notes = "Mail : premier@x.fr"},
        "Fiche 1 (A) : Notes, 1 valeur en plus ajoutée (Mail)"},
    ImportCase{"Pref30PicksTheNumberOfItsKind", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "TEL;TYPE=cell:06 01", "TEL;TYPE=work:01 01", "TEL;TYPE=cell,pref:06 02",
        "TEL;TYPE=work;TYPE=pref:01 02",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.TelPro = "01 02", .TelMobile = "06 02",
         .Notes = "Tel pro : 01 01\r\nTel Mobile : 06 01"},
        "Fiche 1 (A) : Notes, 2 valeurs en plus ajoutées (Tel pro, Tel Mobile)"},
    ImportCase{"Pref40LowestWins", Crlf({
        "BEGIN:VCARD", "VERSION:4.0", "FN:A",
        "EMAIL;PREF=2:deux@x.fr", "EMAIL:rien@x.fr", "EMAIL;PREF=1:un@x.fr",
        "END:VCARD"}),
        {"contacts"}, "A", {.Mail = "un@x.fr", .Notes = "Mail : deux@x.fr\r\nMail : rien@x.fr"},
        "Fiche 1 (A) : Notes, 2 valeurs en plus ajoutées (Mail)"},
    ImportCase{"OtherKindsOfNumberUnderTheirOwnLabel", Crlf({
        "BEGIN:VCARD", "VERSION:4.0", "FN:A",
        "TEL;TYPE=pager:11", "TEL;TYPE=video,home:22", "TEL;TYPE=text:33",
        "TEL;TYPE=x-satellite:44", "TEL;TYPE=voice:55", "TEL;TYPE=cell,text:66",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.TelPrive = "55", .TelMobile = "66",
         .Notes = "Tel pager : 11\r\nTel video : 22\r\nTel text : 33\r\nTel x-satellite : 44"},
        "Fiche 1 (A) : Notes, 4 valeurs en plus ajoutées (Tel pager, Tel video, Tel text, "
        "Tel x-satellite)"},
    ImportCase{"TelUriKeepsTheNumberAndNotesTheExtension", Crlf({
        "BEGIN:VCARD", "VERSION:4.0", "FN:A",
        "TEL;VALUE=uri;TYPE=work:tel:+33-1-23-45-67-89;ext=102",
        "TEL;VALUE=uri:tel:+33-4-00;phone-context=example.fr",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.TelPrive = "+33-4-00", .TelPro = "+33-1-23-45-67-89", .Notes = "Tel pro poste : 102"},
        "Fiche 1 (A) : Notes, 1 valeur en plus ajoutée (Tel pro poste)"},
    // A LABEL goes with the ADR of its kind, whatever their order; one that only names the
    // address loses it nothing, and is kept too.
    ImportCase{"LabelsPairWithTheAdrOfTheirKind", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "ADR;TYPE=home:;;5 rue Basse;Lyon;;69001;",
        "ADR;TYPE=work:;;1 rue Haute;Paris;;75001;France",
        "LABEL;TYPE=work:BusinessOffice",
        "LABEL;TYPE=home:5 rue Basse\\n69001 Lyon",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.Adresse = "5 rue Basse\r\n69001 Lyon",
         .Notes = "Adresse : 1 rue Haute\r\n75001 Paris\r\nFrance\r\nAdresse : BusinessOffice"},
        "Fiche 1 (A) : Notes, 2 valeurs en plus ajoutées (Adresse)"},
    // Each says what the other does not: the fuller in the field, the other in the notes.
    ImportCase{"LabelFullerThanItsAdrGoesInTheField", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "LABEL:Campus Nord\\, b\xC3\xA2timent C",
        "ADR:;;;Lyon;;;",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.Adresse = "Campus Nord, b\xE2timent C", .Notes = "Adresse : Lyon"},
        "Fiche 1 (A) : Notes, 1 valeur en plus ajoutée (Adresse)"},
    // The label says all the parts say, laid out as the writer wanted: it alone is kept.
    ImportCase{"LabelSayingAllItsAdrSaysIsKeptAlone", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "ADR;TYPE=dom,home,postal,parcel:;;123 Main Street;Any Town;CA;91921-1234",
        "LABEL;TYPE=dom,home,postal,parcel:Mr.John Q. Public\\, Esq.\\nMail Drop: TNE QB\\n"
        "123 Main Street\\nAny Town\\, CA  91921-1234\\nU.S.A.",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.Adresse = "Mr.John Q. Public, Esq.\r\nMail Drop: TNE QB\r\n123 Main Street\r\n"
                    "Any Town, CA  91921-1234\r\nU.S.A."},
        ""}
));

// What a card says of its person that no field holds goes to the notes, after the values that
// reach the person and in one order whatever the card's; what can go nowhere is named in the
// report.
INSTANTIATE_TEST_SUITE_P(NothingDroppedInSilence, ImportOneCard, ::testing::Values(
    ImportCase{"FactsGoToTheNotesInOneOrder", Crlf({
        "BEGIN:VCARD", "VERSION:4.0", "FN:A",
        "CATEGORIES:contacts,Travail",
        "IMPP:xmpp:a@exemple.fr",
        "NICKNAME:Jim,Jimmie",
        "ANNIVERSARY:19960415",
        "BDAY:--04-15",
        "ROLE:G\xC3\xA9rant",
        "TITLE:Directeur\\, recherche",
        "ORG:ABC\\, Inc.;Division;",
        "END:VCARD"}),
        {"contacts"}, "A",
        {.Notes = "Soci\xE9t\xE9 : ABC, Inc., Division\r\nFonction : Directeur, recherche\r\n"
                  "R\xF4le : G\xE9rant\r\nSurnom : Jim, Jimmie\r\nAnniversaire : 15/04\r\n"
                  "Mariage : 15/04/1996\r\nMessagerie : xmpp:a@exemple.fr\r\n"
                  "Cat\xE9gories : Travail"},
        "Fiche 1 (A) : Notes, 8 valeurs en plus ajoutées (Société, Fonction, Rôle, Surnom, "
        "Anniversaire, Mariage, Messagerie, Catégories)"},
    // A company's card names it in FN and ORG alike: the title says it, the notes need not.
    ImportCase{"CompanyCardSaysItsNameOnce", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:Boulangerie Martin", "ORG:Boulangerie Martin",
        "TEL:01 02", "END:VCARD"}),
        {"contacts"}, "Boulangerie Martin", {.TelPrive = "01 02"}, ""},
    ImportCase{"PicturesSoundsAndKeysNamedOnceEach", Crlf({
        "BEGIN:VCARD", "VERSION:3.0", "FN:A",
        "PHOTO;VALUE=uri:http://exemple.fr/a.jpg",
        "LOGO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=",
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ",
        "SOUND;ENCODING=b:UklGRg==",
        "END:VCARD"}),
        {"contacts"}, "A", {},
        "Fiche 1 (A) : PHOTO ignoré (aucun champ ne peut le recevoir) ; LOGO ignoré (aucun champ "
        "ne peut le recevoir) ; SOUND ignoré (aucun champ ne peut le recevoir)"}
));

// What the window holds: a title of 255 characters, a path no real directory goes beyond.
INSTANTIATE_TEST_SUITE_P(Bounds, ImportOneCard, ::testing::Values(
    ImportCase{"TitleCutTo255",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(300, 't') + "\r\nEND:VCARD\r\n",
        {"contacts"}, std::string(255, 't'), {},
        "Fiche 1 (" + std::string(60, 't') + "\xE2\x80\xA6) : Titre, coupé à 255 caractères "
        "(il y en avait 300)"},
    ImportCase{"PathTitleCutTo255",
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:" + std::string(256, 'p') +
        "/q\r\nEND:VCARD\r\n",
        {std::string(255, 'p'), "q"}, "X", {},
        "Fiche 1 (X) : Catégories, coupé à 255 caractères (il y en avait 256)"},
    ImportCase{"PathCutTo64Levels",
        [] {
            // The first level has no leading slash; each later level adds "/n".
            std::string path = "n";
            // Adds 69 more levels, 70 in all; only 64 are kept, and the report gives both numbers.
            for (int i = 1; i < 70; ++i)
                path += "/n";
            // The lambda is called at once so the row's file is a ready string, built in a loop
            // that a braced initialiser cannot hold.
            return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:" + path +
                   "\r\nEND:VCARD\r\n";
        }(),
        std::vector<std::string>(64, "n"), "X", {},
        "Fiche 1 (X) : Catégories, coupé à 64 niveaux (il y en avait 70)"}
));
// clang-format on

// A card of another program whose LABEL only names the work address ("BusinessOffice"): the
// address stays in the field, and the name, the organisation, the job, the birthday and the
// nickname go to the notes; the photo, which can go nowhere, is named in the report.
TEST(ImportText, ThirdPartyCardLosesNothingInSilence) {
    // Built from KALEPO_SOURCE_DIR so the fixture is found whatever directory the test is run
    // from.
    const std::string file = kalepo::testing::ReadFileBytes(
        std::string(KALEPO_SOURCE_DIR) + "/tests/vcard/fixtures/business-office.vcf");
    DirectoryTree tree;
    // ImportText reads and imports in one step, taking the raw bytes; the damage test below shows
    // it reports bad lines rather than throwing once a whole card is present.
    const ImportResult result = ImportText(file, "contacts", tree);
    ASSERT_EQ(result.added, 1u);
    // EncodeOutline writes one CR LF line per entry, one TAB per level of depth; the ASSERT makes
    // sure the child(0) used below exists.
    ASSERT_EQ(EncodeOutline(tree), "contacts\r\n\tClaire Moreau\r\n");
    // The only child of the fallback entry "contacts" is the card's entry.
    EXPECT_EQ(FieldsOf(*tree.topLevel(0)->child(0)),
              (Fields{.TelPro = "01 44 55 66 77",
                      .Mail = "claire@atelier-moreau.fr",
                      .Adresse = "18 rue des Archives\r\n75004 Paris\r\nFrance",
                      .Notes = "Adresse : BusinessOffice\r\n"
                               "Soci\xE9t\xE9 : Atelier Moreau, \xC9tudes\r\n"
                               "Fonction : Architecte en chef\r\n"
                               "Surnom : Clo\r\n"
                               "Anniversaire : 21/06/1980"}));
    // One report line per card with changes: the notes count first, then each value that could go
    // nowhere.
    EXPECT_EQ(ImportReportLines(result),
              std::vector<std::string>{
                  "Fiche 1 (Claire Moreau) : Notes, 5 valeurs en plus ajoutées (Adresse, "
                  "Société, Fonction, Surnom, Anniversaire) ; PHOTO ignoré (aucun champ ne peut "
                  "le recevoir)"});
}

// Dates as the French read them when they are plain dates; anything else as written.
TEST(FactText, WritesPlainDatesTheFrenchWay) {
    // Dereferenced directly, so this test relies on BDAY having a mapping; the date rule checked
    // below comes from that mapping.
    const FactMapping& birthday = *FactForProperty("BDAY");
    // Only full dates (YYYY-MM-DD or YYYYMMDD) and year-less dates (--MMDD or --MM-DD) with a
    // valid month and day are rewritten, after outer blanks are trimmed. A time part, month 13,
    // day 00, an unpadded month, a month alone or free text are kept as written.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1996-04-15", "15/04/1996"},
        {"19960415", "15/04/1996"},
        {"--0415", "15/04"},
        {"--04-15", "15/04"},
        {" 1996-04-15 ", "15/04/1996"},
        {"1953-10-15T23:10:00Z", "1953-10-15T23:10:00Z"},
        {"vers 1800", "vers 1800"},
        {"1996-13-01", "1996-13-01"},
        {"1996-04-00", "1996-04-00"},
        {"1996-4-15", "1996-4-15"},
        {"--04", "--04"},
        {"", ""},
    };
    // Escapes::Modern is the 3.0/4.0 backslash handling; the value is streamed after the check so
    // a failure names its input.
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(FactText(birthday, value, Escapes::Modern), shown) << value;
}

// An empty file, or one of blank lines only or of zero bytes, is not vCard: nothing to add, and
// an import says so instead of making an empty directory.
TEST(ReadCards, FileWithoutACardIsNotVCard) {
    struct Case {
        std::string text;
        std::string_view reason;
    };
    // Empty, blank lines only, a lone UTF-8 byte-order mark and blanks with a TAB all count as no
    // card. A megabyte (1 << 20 = 1048576) of zero bytes is not blank, so it fails as text that
    // should have begun with BEGIN.
    for (const Case& c :
         {Case{"", kNoCard}, Case{"\r\n\r\n", kNoCard}, Case{"\xEF\xBB\xBF", kNoCard},
          Case{"  \n\t", kNoCard}, Case{std::string(1 << 20, '\0'), kBeginExpected}}) {
        try {
            ReadCards(c.text);
            // Reached only if ReadCards did not throw; the size is printed instead of the text so
            // a megabyte of zeros is not dumped.
            ADD_FAILURE() << c.text.size();
        } catch (const FormatError& error) {
            EXPECT_EQ(error.line(), 1u);
            // what() is compared with a string_view constant, so the message must match exactly,
            // not merely contain it.
            EXPECT_EQ(error.what(), c.reason);
        }
    }
}

// Valid printable UTF-8 passes unchanged. C0 controls, DEL, C1 controls and bytes that are not
// valid UTF-8 are each written as \x followed by two uppercase hex digits, so a terminal receives
// none of them raw.
TEST(VisibleText, ShowsControlsAndStrayBytesAsText) {
    EXPECT_EQ(VisibleText("Zo\xC3\xAB \xE2\x82\xAC"), "Zo\xC3\xAB \xE2\x82\xAC");
    EXPECT_EQ(VisibleText("\x1B]2;t\x07\x1B[2J"), "\\x1B]2;t\\x07\\x1B[2J");
    // The explicit length 6 is needed because the literal holds a zero byte; the const char*
    // constructor would stop at it and lose "b", DEL and the line end.
    EXPECT_EQ(VisibleText(std::string("a\0b\x7F\r\n", 6)), "a\\x00b\\x7F\\x0D\\x0A");
    // C1 controls as UTF-8 (U+009B, the one-character CSI), and bytes that are not UTF-8.
    EXPECT_EQ(VisibleText("\xC2\x9B"
                          "31m \x9B\xFF"),
              "\\x9B31m \\x9B\\xFF");
}

TEST(ImportCards, NotVCardIsAFormatErrorWithItsLine) {
    struct Bad {
        std::string text;
        std::size_t line;
        std::string_view reason;
    };
    for (const Bad& bad : {
             Bad{"{\"title\": \"Amis\"}\n", 1, kBeginExpected},
             Bad{"\r\nNom;Tel\r\nPaul;01\r\n", 2, kBeginExpected},
             Bad{std::string("\x89PNG\r\n\x1A\n\0\0", 10), 1, kBeginExpected},
             // Not one whole card: the first card cut short says where.
             Bad{"\r\nBEGIN:VCARD\r\nFN:A\r\n", 2, kEndMissing},
             Bad{"BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nFN:B\r\n", 1, kEndMissing},
         }) {
        try {
            ReadCards(bad.text);
            ADD_FAILURE() << bad.text;
        } catch (const FormatError& error) {
            // Line and message streamed with the text, so a failing row names its input.
            EXPECT_EQ(error.line(), bad.line) << bad.text;
            EXPECT_EQ(error.what(), bad.reason) << bad.text;
        }
    }
}

// A file with whole cards is read however damaged the rest: a line between cards and a card cut
// short are told by line, the cards that are whole are added.
TEST(ImportText, DamageIsToldByLineAndWholeCardsAreAdded) {
    struct Case {
        std::string text;
        std::string added;              // the outline made
        std::vector<std::string> lines; // the report after the count
    };
    // A trailing line outside a card is reported by its line number, and an unfinished last card
    // by the line where it began. A BEGIN before the previous END drops the earlier card and keeps
    // the later one. Card numbers in reports count only cards that were read, so C is "Fiche 2".
    // The form-feed line after the last END is treated as outside a card.
    for (const Case& c : {
             Case{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nFN:B\r\n",
                  "c\r\n\tA\r\n",
                  {"Ligne 4 : hors d'une fiche, ignorée"}},
             Case{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B",
                  "c\r\n\tA\r\n",
                  {"Ligne 4 : fiche sans END:VCARD, ignorée"}},
             // A card begins before the last one ended: that one was cut short.
             Case{"BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n",
                  "c\r\n\tB\r\n",
                  {"Ligne 1 : fiche sans END:VCARD, ignorée"}},
             Case{"BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nBEGIN:VCARD\r\n"
                  "FN:C\r\nno colon\r\nEND:VCARD\r\n\x0C\r\n",
                  "c\r\n\tA\r\n\tC\r\n",
                  {"Ligne 4 : fiche sans END:VCARD, ignorée",
                   "Fiche 2 (C) : ligne 8 illisible, ignorée",
                   "Ligne 10 : hors d'une fiche, ignorée"}},
         }) {
        DirectoryTree tree;
        // "c" is the fallback title; every card here lacks CATEGORIES, so each kept card lands
        // under one shared "c" entry.
        const ImportResult result = ImportText(c.text, "c", tree);
        EXPECT_EQ(EncodeOutline(tree), c.added) << c.text;
        EXPECT_EQ(ImportReportLines(result), c.lines) << c.text;
    }
}

// Cards may come in any order: a card whose entry was made as a placeholder for its children
// fills it, instead of coming as a second entry of the same title.
TEST(ImportCards, ACardFillsThePlaceholderMadeForItsChildren) {
    DirectoryTree tree;
    // Bureau arrives first, so Amis and Marie are made as placeholders. The Amis card, with an
    // empty CATEGORIES, fills the top-level placeholder. The first Marie card fills the Marie
    // placeholder that already holds Bureau. The second Marie, with nothing left to fill, becomes
    // a new sibling.
    const std::string file =
        "BEGIN:VCARD\r\nFN:Bureau\r\nCATEGORIES:Amis/Marie\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Amis\r\nCATEGORIES:\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Paul\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Marie\r\nTEL:02\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Marie\r\nTEL:03\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n";
    // Five cards, five added, although two of them filled entries rather than making new ones.
    EXPECT_EQ(ImportCards(ReadCards(file), "c", tree).added, 5u);
    EXPECT_EQ(EncodeOutline(tree), "Amis\r\n\tMarie\r\n\t\tBureau\r\n\tPaul\r\n\tMarie\r\n");
    // child(0) is the filled placeholder, which took the first Marie's number.
    EXPECT_EQ(tree.topLevel(0)->child(0)->record().TelPrive.text(), "02");
    // child(2) is the second Marie, after Paul, and kept its own number rather than overwriting
    // the first.
    EXPECT_EQ(tree.topLevel(0)->child(2)->record().TelPrive.text(), "03");
}

// A card as the CardDAV sync writes it: X-KALEPO-PARENT holds the parent's UID (none at the top
// level) and X-KALEPO-ORDER the entry's rank among its siblings, from 0.
std::string SyncCard(std::string_view title, std::string_view uid, std::string_view categories,
                     std::string_view parentUid, std::string_view rank) {
    // N repeats the title as family name, with its other four parts empty, as the sync writes it.
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + std::string(uid) +
                       "\r\nFN:" + std::string(title) + "\r\nN:" + std::string(title) +
                       ";;;;\r\nCATEGORIES:" + std::string(categories) + "\r\n";
    // A top-level card has no parent, so the property is left out rather than written empty.
    if (!parentUid.empty())
        card += "X-KALEPO-PARENT:" + std::string(parentUid) + "\r\n";
    // Rank is passed as text, so callers can give any digits the sync would write.
    card += "X-KALEPO-ORDER:" + std::string(rank) + "\r\nEND:VCARD\r\n";
    return card;
}

// Fixed UIDs so the children below can name Amis and Paul as their parents.
constexpr std::string_view kAmisUid = "6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b";
constexpr std::string_view kPaulUid = "0a9b8c7d-6e5f-4a3b-9c2d-1e0f2a3b4c5d";

// Cards the sync wrote use the export's property names in another numbering: whatever order
// they come in, and also beside an export's cards, each goes where its CATEGORIES says, once.
TEST(ImportText, CardsOfTheSyncGoByTheirCategories) {
    // The same Amis card with rank 0 and with rank 1; a top-level card of rank 1 is what the
    // reader must first take for an export's.
    const std::string amisFirst = SyncCard("Amis", kAmisUid, "", "", "0");
    const std::string amisSecond = SyncCard("Amis", kAmisUid, "", "", "1");
    const std::string paul = SyncCard("Paul", kPaulUid, "Amis", kAmisUid, "0");
    // X sits two levels down: its CATEGORIES gives the full path, and its parent UID is Paul's.
    const std::string x = SyncCard("X", "c3", "Amis/Paul", kPaulUid, "0");
    const std::string marie = SyncCard("Marie", "c4", "Amis", kAmisUid, "1");
    const std::string bureauFirst = SyncCard("Bureau", "c5", "", "", "0");
    const std::string bureauSecond = SyncCard("Bureau", "c5", "", "", "1");
    // An export's cards number entries in their own way, so they use these properties with plain
    // numbers like 1 and 2 instead of UIDs; neither has a UID line.
    const std::string exported =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Famille\r\nCATEGORIES:\r\nX-KALEPO-ORDER:1\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Luc\r\nCATEGORIES:Famille\r\nX-KALEPO-ORDER:2\r\n"
        "X-KALEPO-PARENT:1\r\nEND:VCARD\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::string outline;
    };
    // Each file must give the same outline with no duplicate entry and no report, whatever the
    // order.
    for (const Case& c : {
             // A child whose rank is not 0 was put at the top level.
             Case{"TreeOrder", amisFirst + paul + x + marie + bureauSecond,
                  "Amis\r\n\tPaul\r\n\t\tX\r\n\tMarie\r\nBureau\r\n"},
             // Children before their parent, as a server may list them: a top-level card of rank 1
             // came a second time beside the entry its children's CATEGORIES had made.
             Case{"ChildrenFirst", paul + x + amisSecond + bureauFirst + marie,
                  "Amis\r\n\tPaul\r\n\t\tX\r\n\tMarie\r\nBureau\r\n"},
             // A top-level card of rank 1 looks like an export's until the next card.
             Case{"RankOneFirst", amisSecond + paul + bureauFirst, "Amis\r\n\tPaul\r\nBureau\r\n"},
             // An export's cards, then the sync's: the export's go by their CATEGORIES too.
             Case{"AfterAnExport", exported + amisFirst + paul,
                  "Famille\r\n\tLuc\r\nAmis\r\n\tPaul\r\n"},
             Case{"BeforeAnExport", amisSecond + paul + exported,
                  "Amis\r\n\tPaul\r\nFamille\r\n\tLuc\r\n"},
         }) {
        DirectoryTree tree;
        const ImportResult result = ImportText(c.file, "c", tree);
        EXPECT_EQ(EncodeOutline(tree), c.outline) << c.name;
        // Added equals the entry count, so every entry made came from a card: no placeholder is
        // left unfilled, and no card came twice.
        EXPECT_EQ(result.added, tree.EntryCount()) << c.name;
        // Sync properties, held cards and placeholders must leave no report line.
        EXPECT_TRUE(ImportReportLines(result).empty()) << c.name;
    }
}

// A card held for its order number and then placed by its CATEGORIES, because a later card is
// the sync's, has what making its path took told once, in its own report line.
TEST(ImportText, ACardHeldThenPlacedByItsCategoriesKeepsItsReport) {
    DirectoryTree tree;
    // The TAB in CATEGORIES is a change to report. The card is held for its order number first,
    // then placed by its CATEGORIES once the sync card follows; both steps must not each report
    // it.
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Luc\r\nTEL:01\r\nCATEGORIES:Fa\tmille\r\n"
        "X-KALEPO-ORDER:2\r\nX-KALEPO-PARENT:1\r\nEND:VCARD\r\n" +
        SyncCard("Amis", kAmisUid, "", "", "0");
    const ImportResult result = ImportText(file, "c", tree);
    // The TAB became a space in the path title, and Luc kept its fields through being held.
    EXPECT_EQ(EncodeOutline(tree), "Fa mille\r\n\tLuc\r\nAmis\r\n");
    EXPECT_EQ(tree.topLevel(0)->child(0)->record().TelPrive.text(), "01");
    ASSERT_EQ(result.changed.size(), 1u);
    EXPECT_EQ(result.changed.front().card, 1u);
    // One change, the TAB replacement, told once although the path was made after the hold.
    EXPECT_EQ(result.changed.front().changes.size(), 1u);
}

// A report line stays readable whatever the title: a long one is shortened, by characters, not
// bytes of UTF-8.
TEST(CardReportText, ShortensALongTitle) {
    struct Case {
        std::string title; // code page
        std::string shown; // UTF-8
    };
    // A Notes cut from 300 to 255 characters, the same for every row; the empty last member adds
    // nothing to the line.
    const Change cut{Change::Cut, "Notes", 300, 255, ""};
    for (const Case& c : {
             // 60 characters fit; 61 are cut to 60 plus an ellipsis.
             Case{std::string(60, 'a'), std::string(60, 'a')},
             Case{std::string(61, 'a'), std::string(60, 'a') + "\xE2\x80\xA6"},
             Case{std::string(200, '\xE9'),
                  [] {
                      std::string s;
                      for (int i = 0; i < 60; ++i)
                          s += "\xC3\xA9";
                      return s + "\xE2\x80\xA6";
                  }()},
         }) {
        // Card number 3 appears as "Fiche 3", and the title is converted from the code page to
        // UTF-8 before shortening.
        EXPECT_EQ(CardReportText({3, 0, c.title, {cut}}),
                  "Fiche 3 (" + c.shown + ") : Notes, coupé à 255 caractères (il y en avait 300)")
            << c.title;
    }
}

// Several cards: paths made once and matched by title, entries already there kept as they are.
TEST(ImportCards, PlacesMatchExistingEntriesAndTheFallbackEntryIsShared) {
    DirectoryTree tree;
    // An entry already in the tree, with a work number, so the test can show that matching it by
    // title leaves its record untouched.
    auto existing = std::make_unique<EntryRecord>();
    existing->TelPro.assign("01");
    DirectoryNode* amis = tree.AddChildEntry(nullptr, "Amis", std::move(existing));
    tree.AddChildEntry(amis, "Paul", std::make_unique<EntryRecord>());
    // Marie matches the existing Amis. Luc and Eve have no CATEGORIES and share one "carnet"
    // entry, made once at the end of the top level. Bureau's path Amis/Marie matches the Marie
    // just added by the first card.
    const std::string file = "BEGIN:VCARD\r\nFN:Marie\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:Luc\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:Bureau\r\nCATEGORIES:Amis/Marie\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:Eve\r\nEND:VCARD\r\n";
    const ImportResult result = ImportCards(ReadCards(file), "carnet", tree);
    // Four cards, four added; neither Amis nor Paul counts, as they were already there.
    EXPECT_EQ(result.added, 4u);
    EXPECT_EQ(EncodeOutline(tree),
              "Amis\r\n\tPaul\r\n\tMarie\r\n\t\tBureau\r\ncarnet\r\n\tLuc\r\n\tEve\r\n");
    // Placing cards under Amis did not touch its record.
    EXPECT_EQ(amis->record().TelPro.text(), "01");
    // No card needed any change noted.
    EXPECT_EQ(result.changed.size(), 0u);
}

// Of siblings of the same title, a path names the last one, also when it is not the last child.
TEST(ImportCards, PathNamesTheLastOfSiblingsOfTheSameTitle) {
    DirectoryTree tree;
    // Two top-level siblings titled "Amis" with Z after them, so the last "Amis" is neither the
    // last child nor the only match.
    tree.AddChildEntry(nullptr, "Amis", std::make_unique<EntryRecord>());
    DirectoryNode* second = tree.AddChildEntry(nullptr, "Amis", std::make_unique<EntryRecord>());
    tree.AddChildEntry(nullptr, "Z", std::make_unique<EntryRecord>());
    ImportCards(ReadCards("BEGIN:VCARD\r\nFN:A\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nFN:B\r\nCATEGORIES:Z\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nFN:C\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n"),
                "carnet", tree);
    // A and C, with Z's card between them, both go under the second Amis.
    ASSERT_EQ(second->childCount(), 2u);
    EXPECT_EQ(second->child(0)->title(), "A");
    EXPECT_EQ(second->child(1)->title(), "C");
    // The first Amis stays childless: the path never picks the first of same-titled siblings.
    EXPECT_EQ(tree.topLevel(0)->childCount(), 0u);
}

} // namespace
} // namespace kalepo::vcard
