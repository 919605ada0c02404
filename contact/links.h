#pragma once
// The addresses behind the mail and web buttons, built from the fields' texts.

#include <QString>
#include <QUrl>

#include <optional>

namespace kalepo {

// "mailto:" followed by the mail field's text as one address: the text is unchanged (spaces
// included) but encoded, so that no part of it reads as header fields (?attach=, &bcc=), a
// fragment or a second recipient.
QUrl MailLink(const QString& field);

// The web field's text as typed when it names its scheme; a text without one ("www.kalepo.org")
// is read as a user would mean it (QUrl::fromUserInput). Only web pages (http, https) are
// opened: a text that names a local file or another kind of address gives nothing, so that a
// directory's web field can never make the desktop open or run a file of this machine.
std::optional<QUrl> WebLink(const QString& field);

} // namespace kalepo
