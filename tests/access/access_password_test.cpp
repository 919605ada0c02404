// The access password's stored forms, without a window.

#include "access/access_password.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

struct CodeCase {
    const char* name;
    QString password;
    std::optional<QString> code;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

class OldCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(OldCodes, AreTheCodePageCodesInDecimal) {
    EXPECT_EQ(LegacyPasswordCode(GetParam().password), GetParam().code);
}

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

TEST(AccessPassword, NoPasswordMatchesOnlyTheEmptyText) {
    EXPECT_TRUE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches(" ", ""));
    EXPECT_EQ(StoredPassword(""), QString(""));
}

TEST(AccessPassword, OldCodesMatchExactly) {
    EXPECT_TRUE(PasswordMatches("abc", "979899"));
    EXPECT_FALSE(PasswordMatches("abc ", "979899"));
    EXPECT_FALSE(PasswordMatches("ABC", "979899"));
    EXPECT_FALSE(PasswordMatches("", "979899"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("café"), "9997102233"));
}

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

TEST(AccessPassword, CharactersBeyondTheCodePageCanBeUsed) {
    const std::optional<QString> stored = StoredPassword(QStringLiteral("Őrség ☎"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("Őrség ☎"), *stored));
}

TEST(AccessPassword, AValueInNeitherFormMatchesNothing) {
    for (const QString& stored : {QStringLiteral("motdepasse"), QStringLiteral("$argon2id$abc"),
                                  QString(200, QLatin1Char('x'))}) {
        EXPECT_FALSE(PasswordMatches("motdepasse", stored)) << stored.toStdString();
        EXPECT_FALSE(PasswordMatches("", stored));
    }
}

// A hash whose costs were edited by hand would make the check run for minutes, for ever or
// out of memory: costs this program never writes make the value damaged, refused at once
// like any other hand-edited value, even with the right password.
struct EditCase {
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditedHash : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedHash, IsDamagedAndMatchesNothing) {
    const QString written = StoredPassword("abc").value();
    ASSERT_TRUE(PasswordMatches("abc", written));
    ASSERT_TRUE(written.contains(GetParam().from)) << written.toStdString();
    QString edited = written;
    edited.replace(GetParam().from, GetParam().to);
    EXPECT_FALSE(PasswordMatches("abc", edited)) << edited.toStdString();
    EXPECT_FALSE(PasswordMatches("", edited));
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedHash,
                         ::testing::Values(EditCase{"EndlessPasses", ",t=2,", ",t=4294967295,"},
                                           EditCase{"HugeMemory", "m=65536,", "m=4294967295,"},
                                           EditCase{"GibibyteOfMemory", "m=65536,", "m=1048576,"},
                                           EditCase{"MorePasses", ",t=2,", ",t=3,"},
                                           EditCase{"FewerPasses", ",t=2,", ",t=1,"},
                                           EditCase{"ManyLanes", ",p=1$", ",p=16777215$"},
                                           EditCase{"OtherVersion", "$v=19$", "$v=16$"},
                                           EditCase{"OtherAlgorithm", "$argon2id$", "$argon2i$"},
                                           EditCase{"LeadingZeros", ",t=2,", ",t=02,"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalepo
