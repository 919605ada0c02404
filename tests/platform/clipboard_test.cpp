// The clipboard layer on the platform's real clipboard (the offscreen platform keeps one).

#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMimeData>

namespace kalepo {
namespace {

// QClipboard takes ownership of the mime data passed to setMimeData, so former is not deleted
// here.
TEST(Clipboard, TheTextReplacesEveryFormerFormat) {
    auto* former = new QMimeData;
    former->setHtml(QStringLiteral("<b>avant</b>"));
    former->setText(QStringLiteral("avant"));
    QGuiApplication::clipboard()->setMimeData(former);

    // CRLF line ends and non-ASCII characters must come back unchanged, and only text/plain may
    // remain of the former HTML and text.
    const QString text = QStringLiteral("Nom :Amis\r\nNotes :\r\nété €");
    ASSERT_TRUE(PutTextOnClipboard(text));
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), text);
    EXPECT_EQ(held->formats(), QStringList{QStringLiteral("text/plain")});
}

TEST(Clipboard, AClipboardThePlatformDoesNotHaveCannotBeTaken) {
    // The offscreen platform has no find buffer. PutTextOnClipboard must report false for it
    // rather than pretend the text is held.
    ASSERT_FALSE(QGuiApplication::clipboard()->supportsFindBuffer());
    EXPECT_FALSE(PutTextOnClipboard(QStringLiteral("x"), QClipboard::FindBuffer));
}

} // namespace
} // namespace kalepo
