// The access password's stored forms, without a window.

#include "access/access_password.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

namespace kalepo {
namespace {

// One row of the legacy-code table: `name` labels the generated test and `code` is the expected
// result, nullopt when the password has no legacy form.
struct CodeCase {
    const char* name;
    QString password;
    std::optional<QString> code;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

class OldCodes : public ::testing::TestWithParam<CodeCase> {};

// Each character becomes its code-page number in decimal, and the numbers are joined with no
// separator. "abc" gives 97, 98 and 99, so "979899", and " a " gives 32, 97 and 32, so "329732".
// One character outside the code page makes the whole result nullopt.
TEST_P(OldCodes, AreTheCodePageCodesInDecimal) {
    EXPECT_EQ(LegacyPasswordCode(GetParam().password), GetParam().code);
}

// The last argument names each generated test after its case, so a failure reads as
// OldCodes.AreTheCodePageCodesInDecimal/Accent.
INSTANTIATE_TEST_SUITE_P(
    Passwords, OldCodes,
    ::testing::Values(CodeCase{"Letters", "abc", QString("979899")},
                      CodeCase{"Capitals", "ABC", QString("656667")},
                      CodeCase{"Accent", QStringLiteral("é"), QString("233")},
                      CodeCase{"EuroSignOfTheCodePage", QStringLiteral("€"), QString("128")},
                      CodeCase{"Spaces", " a ", QString("329732")},
                      CodeCase{"Empty", "", QString("")},
                      CodeCase{"OutsideTheCodePage", QStringLiteral("ő"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty stored value means no password. Only the empty text opens it, not even a single space,
// and storing an empty password gives an empty string rather than a hash.
TEST(AccessPassword, NoPasswordMatchesOnlyTheEmptyText) {
    EXPECT_TRUE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches(" ", ""));
    EXPECT_EQ(StoredPassword(""), QString(""));
}

// Legacy codes compare exactly, so a trailing space, a change of case or an empty text all fail.
// "café" matches 99, 97, 102 and 233 joined as "9997102233".
TEST(AccessPassword, OldCodesMatchExactly) {
    EXPECT_TRUE(PasswordMatches("abc", "979899"));
    EXPECT_FALSE(PasswordMatches("abc ", "979899"));
    EXPECT_FALSE(PasswordMatches("ABC", "979899"));
    EXPECT_FALSE(PasswordMatches("", "979899"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("café"), "9997102233"));
}

// The stored form starts with the argon2id prefix and never holds the clear text. The check is
// strict on case and trailing space, and two stores of the same password differ because each draws
// its own salt.
TEST(AccessPassword, TheHashIsSaltedAndMatchesOnlyItsPassword) {
    const std::optional<QString> first = StoredPassword(QStringLiteral("Été 2024 "));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith("$argon2id$"));
    EXPECT_FALSE(first->contains(QStringLiteral("Été")));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Été 2024 "), *first));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("Été 2024"), *first));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("été 2024 "), *first));
    EXPECT_NE(StoredPassword(QStringLiteral("Été 2024 ")), first);
}

// The hashed form accepts characters that the legacy form above turns into nullopt.
TEST(AccessPassword, CharactersBeyondTheCodePageCanBeUsed) {
    const std::optional<QString> stored = StoredPassword(QStringLiteral("Őrség ☎"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Őrség ☎"), *stored));
}

// Each value is neither a decimal code nor a well-formed hash: plain text, a bare prefix and a
// 200-character run. None may match the same text or the empty one.
TEST(AccessPassword, AValueInNeitherFormMatchesNothing) {
    for (const QString& stored : {QStringLiteral("motdepasse"), QStringLiteral("$argon2id$abc"),
                                  QString(200, QLatin1Char('x'))}) {
        EXPECT_FALSE(PasswordMatches("motdepasse", stored)) << stored.toStdString();
        EXPECT_FALSE(PasswordMatches("", stored));
    }
}

// A hash made at the given costs, as another build's libsodium would make it.
std::optional<QString> HashAt(const char* password, unsigned long long passes,
                              std::size_t memoryBytes) {
    // sodium_init must succeed before any libsodium call. A failure gives nullopt, so the caller's
    // ASSERT_TRUE stops the test.
    if (::sodium_init() < 0)
        return std::nullopt;
    // crypto_pwhash_STRBYTES is the buffer size libsodium needs for the hash string, including its
    // terminating NUL.
    char hash[crypto_pwhash_STRBYTES];
    // Naming the algorithm and costs explicitly makes the string record these costs rather than
    // this build's defaults.
    if (::crypto_pwhash_str_alg(hash, password, std::strlen(password), passes, memoryBytes,
                                crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    // The hash string is ASCII, so reading it as Latin-1 keeps one character per byte.
    return QString::fromLatin1(hash);
}

// Costs for one hash: `passes` is libsodium's opslimit and `memoryBytes` its memlimit in bytes.
struct CostCase {
    const char* name;
    unsigned long long passes;
    std::size_t memoryBytes;
};

void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

// A build on an older or newer libsodium writes its own interactive costs: the password stored
// by it must still open the program, and only it.
class OtherCosts : public ::testing::TestWithParam<CostCase> {};

// Matching must rehash at whatever costs the string records. The right password matches, while the
// text without its trailing space and the empty text do not.
TEST_P(OtherCosts, AreCheckedAsWritten) {
    const std::optional<QString> stored =
        HashAt("Été 2024 ", GetParam().passes, GetParam().memoryBytes);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Été 2024 "), *stored)) << stored->toStdString();
    EXPECT_FALSE(PasswordMatches(QStringLiteral("Été 2024"), *stored));
    EXPECT_FALSE(PasswordMatches("", *stored));
}

// The rows run from libsodium's least costs through this build's interactive ones to mixes in
// between. 16u << 20 is 16 MiB, 96u << 20 is 96 MiB, and 12345u * 1024 is a memory size that is
// not a power of two.
INSTANTIATE_TEST_SUITE_P(Hashes, OtherCosts,
                         ::testing::Values(CostCase{"LeastOfLibsodium", crypto_pwhash_OPSLIMIT_MIN,
                                                    crypto_pwhash_MEMLIMIT_MIN},
                                           CostCase{"ThisBuildsInteractive",
                                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                    crypto_pwhash_MEMLIMIT_INTERACTIVE},
                                           CostCase{"MorePassesLessMemory", 3, 16u << 20},
                                           CostCase{"FewerPassesMoreMemory", 1, 96u << 20},
                                           CostCase{"MostPasses", 10, crypto_pwhash_MEMLIMIT_MIN},
                                           CostCase{"OddMemory", 2, 12345u * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// A real hash of the right password whose costs are beyond the bounds: were it hashed, it would
// match. It is refused as it stands.
TEST(AccessPassword, AHashBeyondTheBoundsIsRefusedEvenWithItsPassword) {
    // libsodium makes this eleven-pass hash without complaint, so the refusal below comes from the
    // check's own bounds.
    const std::optional<QString> stored = HashAt("abc", 11, crypto_pwhash_MEMLIMIT_MIN);
    ASSERT_TRUE(stored);
    // Checks the premise that the string really records t=11; otherwise the refusal below would
    // prove nothing.
    ASSERT_TRUE(stored->contains(",t=11,")) << stored->toStdString();
    EXPECT_FALSE(PasswordMatches("abc", *stored));
}

// A hash whose costs were edited by hand would make the check run for minutes, for ever or
// out of memory: costs beyond the bounds make the value damaged, refused at once like any other
// hand-edited value, even with the right password. Were one hashed, the endless ones would hang
// the test until its time-out.
struct EditCase {
    // `from` is a piece of a freshly stored hash and `to` is what replaces it.
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditedHash : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedHash, IsDamagedAndMatchesNothing) {
    // value() throws if the store gave nullopt, so the test ends with an error instead of reading
    // an empty optional.
    const QString written = StoredPassword("abc").value();
    // The unedited value must match first, so any later refusal comes from the edit alone.
    ASSERT_TRUE(PasswordMatches("abc", written));
    // Every edit relies on the stored hash using version 19 and the costs m=65536, t=2 and p=1. If
    // those defaults change, this assertion fails rather than the replace silently doing nothing.
    ASSERT_TRUE(written.contains(GetParam().from)) << written.toStdString();
    QString edited = written;
    edited.replace(GetParam().from, GetParam().to);
    // The right password and the empty text must both be refused.
    EXPECT_FALSE(PasswordMatches("abc", edited)) << edited.toStdString();
    EXPECT_FALSE(PasswordMatches("", edited));
}

// The rows cover costs out of range (t from 0 to beyond 64 bits, m from 7 up to 4294967295 KiB),
// numbers written non-canonically (leading zero, plus sign, space), costs reordered or extended,
// other Argon2 variants and versions, and a hash part that is empty or not base64.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditedHash,
    ::testing::Values(
        EditCase{"EndlessPasses", ",t=2,", ",t=4294967295,"},
        EditCase{"PassesBeyondTheNumber", ",t=2,", ",t=18446744073709551617,"},
        EditCase{"ElevenPasses", ",t=2,", ",t=11,"}, EditCase{"NoPasses", ",t=2,", ",t=0,"},
        EditCase{"HugeMemory", "m=65536,", "m=4294967295,"},
        EditCase{"JustOverAGibibyte", "m=65536,", "m=1048577,"},
        EditCase{"BelowTheLeastMemory", "m=65536,", "m=7,"},
        EditCase{"NoMemory", "m=65536,", "m=,"}, EditCase{"TwoLanes", ",p=1$", ",p=2$"},
        EditCase{"ManyLanes", ",p=1$", ",p=16777215$"},
        EditCase{"LanesWithLeadingZero", ",p=1$", ",p=01$"},
        EditCase{"OtherVersion", "$v=19$", "$v=16$"},
        EditCase{"OtherAlgorithm", "$argon2id$", "$argon2i$"},
        EditCase{"DataDependentAlgorithm", "$argon2id$", "$argon2d$"},
        EditCase{"LeadingZeros", ",t=2,", ",t=02,"}, EditCase{"SignedPasses", ",t=2,", ",t=+2,"},
        EditCase{"SpaceInCosts", ",t=2,", ", t=2,"},
        EditCase{"CostsSwapped", "m=65536,t=2", "t=2,m=65536"},
        EditCase{"ExtraParameter", ",p=1$", ",p=1,k=1$"}, EditCase{"NoHash", ",p=1$", ",p=1$$"},
        EditCase{"NotBase64", ",p=1$", ",p=1$*"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values cut short or padded: refused as a whole rather than read as far as they go.
TEST(AccessPassword, AMalformedHashMatchesNothing) {
    const QString written = StoredPassword("abc").value();
    // The last '$' separates the hash part from the parameters and the salt.
    const qsizetype lastDollar = written.lastIndexOf(u'$');
    // Eight variants: the value without its hash part, with an empty hash part, with '=' padding,
    // with an extra '$' or 80 more base64 characters appended, with a space after or before, and
    // in upper case, which changes the case-sensitive prefix and base64 text.
    for (const QString& stored :
         {written.left(lastDollar), written.left(lastDollar + 1), written + QStringLiteral("="),
          written + QStringLiteral("$"), written + QString(80, u'A'), written + QStringLiteral(" "),
          QStringLiteral(" ") + written, written.toUpper()}) {
        EXPECT_FALSE(PasswordMatches("abc", stored)) << stored.toStdString();
    }
}

} // namespace
} // namespace kalepo
