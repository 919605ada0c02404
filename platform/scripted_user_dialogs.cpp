/*
 * Plays the user for tests. Each expect* call queues an Expected at the back of expected_. Each
 * box method first appends a Box to the public shown list, then calls take, which pops the front
 * expectation and matches it by kind, and by text and caption where the expectation sets them. A
 * mismatch or an empty queue adds a gtest failure, and the box then returns a fallback answer
 * instead of the scripted one. So the queued order is the order in which the code under test must
 * show its boxes, and ScopedScriptedDialogs reports whatever is still queued when it goes.
 */
#include "platform/scripted_user_dialogs.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <string>

namespace kalepo {

namespace {

// Builds the failure text, e.g. "question box captioned \"X\" with text \"Y\"". The caption and
// text parts are left out when absent, which for an expectation means any value matched.
std::string Describe(const QString& kind, const std::optional<QString>& caption,
                     const std::optional<QString>& text) {
    std::string result = kind.toStdString() + " box";
    if (caption)
        result += " captioned \"" + caption->toStdString() + "\"";
    if (text)
        result += " with text \"" + text->toStdString() + "\"";
    return result;
}

} // namespace

void ScriptedUserDialogs::expectNotice(const QString& text) {
    expected_.push_back({.kind = QStringLiteral("notice"), .text = text});
}

// Unlike the one-argument form this also pins the caption, so the message kind is checked through
// the caption CaptionOf gives it.
void ScriptedUserDialogs::expectNotice(MessageKind kind, const QString& text) {
    expected_.push_back(
        {.kind = QStringLiteral("notice"), .text = text, .caption = CaptionOf(kind)});
}

void ScriptedUserDialogs::expectError(const QString& text) {
    expected_.push_back({.kind = QStringLiteral("error"), .text = text});
}

void ScriptedUserDialogs::expectPlainNotice(const QString& text) {
    expected_.push_back({.kind = QStringLiteral("plain"), .text = text});
}

void ScriptedUserDialogs::expectQuestion(const QString& text, Answer answer) {
    expected_.push_back({.kind = QStringLiteral("question"), .text = text, .answer = answer});
}

void ScriptedUserDialogs::expectChoice(const QString& text, int button) {
    expected_.push_back({.kind = QStringLiteral("choice"), .text = text, .button = button});
}

// The prompt stays unset, so any prompt matches; an empty answer makes inputBox hand back the
// box's default text.
void ScriptedUserDialogs::expectInput(std::optional<QString> answer) {
    expected_.push_back({.kind = QStringLiteral("input"), .reply = std::move(answer)});
}

void ScriptedUserDialogs::expectInput(const QString& prompt, std::optional<QString> answer) {
    expected_.push_back(
        {.kind = QStringLiteral("input"), .text = prompt, .reply = std::move(answer)});
}

void ScriptedUserDialogs::expectOpen(std::optional<QString> path) {
    expected_.push_back({.kind = QStringLiteral("open"), .reply = std::move(path)});
}

void ScriptedUserDialogs::expectSave(std::optional<QString> path) {
    expected_.push_back({.kind = QStringLiteral("save"), .reply = std::move(path)});
}

// No reply is set, so an accepted print leaves the printer's output as the code under test
// configured it.
void ScriptedUserDialogs::expectPrint(bool accepted) {
    expected_.push_back({.kind = QStringLiteral("print"),
                         .print = accepted ? PrintChoice::Print : PrintChoice::Cancel});
}

// The PDF path rides in reply; printDialog then switches the printer to PDF output into that file.
void ScriptedUserDialogs::expectPrintToFile(const QString& pdfPath) {
    expected_.push_back(
        {.kind = QStringLiteral("print"), .reply = pdfPath, .print = PrintChoice::Print});
}

void ScriptedUserDialogs::expectNoPrinter() {
    expected_.push_back({.kind = QStringLiteral("print"), .print = PrintChoice::NoPrinter});
}

// Clearing after reporting means a later call, such as the one from ScopedScriptedDialogs'
// destructor, does not report the same expectations twice.
void ScriptedUserDialogs::verifyAllAnswered() {
    for (const Expected& left : expected_)
        ADD_FAILURE() << "expected a " << Describe(left.kind, left.caption, left.text)
                      << ", but it was never shown";
    expected_.clear();
}

// The front expectation is consumed even when it does not match, so each later box is compared
// with the expectations after it.
std::optional<ScriptedUserDialogs::Expected> ScriptedUserDialogs::take(const Box& box) {
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected " << Describe(box.kind, box.caption, box.text);
        return std::nullopt;
    }
    Expected next = expected_.front();
    expected_.pop_front();
    if (next.kind != box.kind || (next.text && *next.text != box.text) ||
        (next.caption && *next.caption != box.caption)) {
        ADD_FAILURE() << "expected a " << Describe(next.kind, next.caption, next.text)
                      << ", but got a " << Describe(box.kind, box.caption, box.text);
        return std::nullopt;
    }
    return next;
}

void ScriptedUserDialogs::notice(MessageKind kind, const QString& text) {
    shown.push_back({.kind = QStringLiteral("notice"), .caption = CaptionOf(kind), .text = text});
    // A notice has no answer, so the result of take only serves its checks.
    take(shown.back());
}

void ScriptedUserDialogs::errorBox(const QString& text) {
    shown.push_back({.kind = QStringLiteral("error"), .caption = ApplicationTitle(), .text = text});
    take(shown.back());
}

void ScriptedUserDialogs::plainNotice(const QString& text) {
    shown.push_back({.kind = QStringLiteral("plain"), .caption = ApplicationTitle(), .text = text});
    take(shown.back());
}

Answer ScriptedUserDialogs::question(MessageKind kind, const QString& text) {
    shown.push_back({.kind = QStringLiteral("question"), .caption = CaptionOf(kind), .text = text});
    const auto expected = take(shown.back());
    // After a failure the answer is No, which leaves the code under test doing nothing.
    return expected ? expected->answer : Answer::No;
}

int ScriptedUserDialogs::choice(MessageKind kind, const QString& text, const QStringList& buttons) {
    shown.push_back({.kind = QStringLiteral("choice"),
                     .caption = CaptionOf(kind),
                     .text = text,
                     .buttons = buttons});
    // An out-of-range scripted button is handled like an unexpected box. With three buttons,
    // button 5 yields 2, the last one; with no buttons the fallback is -1.
    const auto expected = take(shown.back());
    // Unexpected: the Escape button, the answer that does nothing.
    if (!expected || expected->button < 0 || expected->button >= buttons.size())
        return static_cast<int>(buttons.size()) - 1;
    return expected->button;
}

QString ScriptedUserDialogs::inputBox(const QString& caption, const QString& prompt,
                                      const QString& defaultText, InputEcho echo) {
    shown.push_back({.kind = QStringLiteral("input"),
                     .caption = caption,
                     .text = prompt,
                     .defaultText = defaultText,
                     .echo = echo});
    const auto expected = take(shown.back());
    // A scripted reply is cut to its first 255 characters; without one the default text comes back
    // unchanged.
    return expected && expected->reply ? expected->reply->left(255) : defaultText;
}

std::optional<QString> ScriptedUserDialogs::openFile(const FileDialogSettings& settings) {
    // The preset file name goes in text, so an expectation's text is compared with it.
    shown.push_back({.kind = QStringLiteral("open"),
                     .caption = settings.caption,
                     .text = settings.fileName,
                     .fileDialog = settings});
    const auto expected = take(shown.back());
    return expected ? expected->reply : std::nullopt;
}

std::optional<QString> ScriptedUserDialogs::saveFile(const FileDialogSettings& settings) {
    shown.push_back({.kind = QStringLiteral("save"),
                     .caption = settings.caption,
                     .text = settings.fileName,
                     .fileDialog = settings});
    const auto expected = take(shown.back());
    return expected ? expected->reply : std::nullopt;
}

PrintChoice ScriptedUserDialogs::printDialog(QPrinter& printer) {
    shown.push_back({.kind = QStringLiteral("print")});
    const auto expected = take(shown.back());
    // An unexpected print dialog cancels, so nothing is printed.
    if (!expected)
        return PrintChoice::Cancel;
    // Only Print with a path redirects output; Cancel and NoPrinter leave the printer untouched.
    if (expected->print == PrintChoice::Print && expected->reply) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*expected->reply);
    }
    return expected->print;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto dialogs = std::make_unique<ScriptedUserDialogs>();
    // The raw pointer is kept before ownership moves into SetDialogs; it stays valid while this
    // object is installed.
    dialogs_ = dialogs.get();
    former_ = SetDialogs(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    // Verification must come first: SetDialogs hands back the scripted object, and dropping that
    // return value destroys it.
    dialogs_->verifyAllAnswered();
    SetDialogs(std::move(former_));
}

} // namespace kalepo
