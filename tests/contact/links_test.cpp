// The addresses behind the mail, web and dial buttons.

#include "contact/links.h"
#include "platform/desktop_opener.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

TEST(MailLink, IsMailtoAndTheFieldUnchanged) {
    EXPECT_EQ(MailLink("jean@exemple.fr"), QUrl("mailto:jean@exemple.fr"));
    // The spaces before, inside and after the address are neither trimmed nor encoded away: path()
    // gives back exactly what the field held.
    const QUrl spaced = MailLink(" jean dupont@exemple.fr ");
    EXPECT_EQ(spaced.scheme(), "mailto");
    EXPECT_EQ(spaced.path(), " jean dupont@exemple.fr ");
}

// opened is the URL WebLink should give, or nullopt when the field must open nothing.
struct WebCase {
    const char* name;
    QString field;
    std::optional<QUrl> opened;
};

void PrintTo(const WebCase& c, std::ostream* os) {
    *os << c.name;
}

class WebLinks : public ::testing::TestWithParam<WebCase> {};

TEST_P(WebLinks, OpenWebPagesOnly) {
    EXPECT_EQ(WebLink(GetParam().field), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WebLinks,
    ::testing::Values(
        WebCase{"AsTyped", "https://kalepo.org/aide?x=1", QUrl("https://kalepo.org/aide?x=1")},
        WebCase{"PlainHttp", "http://exemple.fr", QUrl("http://exemple.fr")},
        WebCase{"BareHostName", "www.exemple.fr", QUrl("http://www.exemple.fr")},
        WebCase{"LocalFile", "file:///usr/bin/xterm", std::nullopt},
        WebCase{"PathWithoutScheme", "/usr/bin/xterm", std::nullopt},
        WebCase{"OtherScheme", "smb://serveur/partage/lanceur.desktop", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelUrl, CarriesTheNumberExactly) {
    // The two trailing spaces, '#' and '?' would otherwise be trimmed or split off as a fragment
    // or query; each must stay in the path.
    for (const QString& number :
         {QStringLiteral("01 23 45 67 89  "), QStringLiteral("0123#45?6")}) {
        const QUrl url = TelUrl(number);
        EXPECT_EQ(url.scheme(), "tel");
        EXPECT_EQ(url.path(), number);
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
    }
}

} // namespace
} // namespace kalepo
