// The memo's lines as it shows them, on a real memo.

#include "output/memo_lines.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

namespace kalepo {
namespace {

// Shows a real 200 by 120 memo and waits until it is exposed, so its lines come from a layout at
// that width.
class ScreenLinesOf : public ::testing::Test {
protected:
    void SetUp() override {
        memo_.resize(200, 120);
        memo_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo_));
    }
    QPlainTextEdit memo_;
};

TEST_F(ScreenLinesOf, AnEmptyMemoIsOneEmptyLine) {
    // Even an empty document has one block, which shows one empty line.
    EXPECT_EQ(ScreenLines(memo_), QStringList{QString()});
}

TEST_F(ScreenLinesOf, ATextEndingInALineBreakEndsWithAnEmptyLine) {
    // The final line break starts a block of its own, which is empty.
    memo_.setPlainText(QStringLiteral("1 rue\nLyon\n"));
    EXPECT_EQ(ScreenLines(memo_),
              (QStringList{QStringLiteral("1 rue"), QStringLiteral("Lyon"), QString()}));
}

TEST_F(ScreenLinesOf, AParagraphWiderThanTheMemoGivesOneLinePerWrappedPiece) {
    const QString paragraph =
        QStringLiteral("12 avenue des Champs, batiment B, escalier 4, porte gauche, 69000 Lyon");
    memo_.setPlainText(paragraph);
    const QStringList lines = ScreenLines(memo_);
    ASSERT_GE(lines.size(), 3);
    // Joined again, the wrapped pieces give back the paragraph, so wrapping drops no character.
    EXPECT_EQ(lines.join(QString()), paragraph);
    const QFontMetricsF metrics(memo_.font());
    // Trimmed, because a piece can end in the space at which it wrapped.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), memo_.viewport()->width())
            << line.toStdString();
    // A wider memo shows the same paragraph in fewer lines.
    memo_.resize(1200, 120);
    EXPECT_LT(ScreenLines(memo_).size(), lines.size());
}

TEST_F(ScreenLinesOf, ASoftLineBreakEndsALineAndIsNotText) {
    // U+2028 breaks the line inside one block and does not appear in either piece.
    memo_.setPlainText(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    EXPECT_EQ(ScreenLines(memo_), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
} // namespace kalepo
