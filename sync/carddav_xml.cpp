/*
 * Writes the request bodies and reads multistatus and DAV:error answers with a QXmlStreamReader
 * pulled forward in a single pass. Each Read function consumes the children of the element the
 * reader stands on and returns at its end tag, skipping unknown elements whole. Errors are raised
 * on the reader itself, and ParseMultistatus turns them into one XmlError through Fail at the end.
 * Writing goes through Document, which binds the prefixes d and card to the two namespaces before
 * the body callback writes its elements.
 */
#include "sync/carddav_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace kalepo::sync::davxml {

namespace {

// Matching is on namespace URI and local name, so any prefix the server chooses works.
bool Is(const QXmlStreamReader& r, const char* ns, const char* name) {
    return r.namespaceUri() == QLatin1String(ns) && r.name() == QLatin1String(name);
}

std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

// Turns the reader's error into an XmlError that gives its line and column. A message set by
// raiseError (CustomError) is kept as written; other errors get a fixed French phrase.
[[noreturn]] void Fail(const QXmlStreamReader& r) {
    std::string what;
    switch (r.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        what = "réponse XML incomplète";
        break;
    case QXmlStreamReader::CustomError:
        what = r.errorString().toStdString();
        break;
    case QXmlStreamReader::UnexpectedElementError:
        what = "élément XML inattendu";
        break;
    default:
        what = "réponse XML mal formée";
        break;
    }
    throw XmlError(what + " (ligne " + std::to_string(r.lineNumber()) + ", colonne " +
                   std::to_string(r.columnNumber()) + ")");
}

// Reads up to the document's root element. A DTD is refused before anything in it is used: a
// DAV answer never needs one, and entity declarations are the classic way to blow a reader up.
bool ReachRoot(QXmlStreamReader& r) {
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            r.raiseError(QStringLiteral("réponse XML avec une déclaration de type (DTD) refusée"));
            return false;
        case QXmlStreamReader::StartElement:
            return true;
        default:
            break;
        }
    }
    // Reached only when the input ends before any element. Returning false with no error lets the
    // caller tell an empty answer from a refused DTD.
    return false;
}

// The rest of the document after the root: only comments and blanks may follow; anything else
// makes QXmlStreamReader report an error.
void ReadToEnd(QXmlStreamReader& r) {
    while (!r.atEnd())
        r.readNext();
}

std::string ElementText(QXmlStreamReader& r) {
    // ErrorOnUnexpectedElement makes a child element inside a text-only property an error instead
    // of silently dropping text.
    return r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toStdString();
}

std::vector<std::string> Hrefs(QXmlStreamReader& r) {
    std::vector<std::string> hrefs;
    // Children other than href are skipped; the href texts are trimmed and kept in document order.
    while (r.readNextStartElement()) {
        if (Is(r, kDav, "href"))
            hrefs.push_back(Trimmed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement)));
        else
            r.skipCurrentElement();
    }
    return hrefs;
}

void ReadResourceType(QXmlStreamReader& r, DavResponse& into) {
    while (r.readNextStartElement()) {
        // skipCurrentElement runs for every child, matched or not, to move past its end tag. The
        // flags are only ever set, never cleared.
        if (Is(r, kDav, "collection"))
            into.isCollection = true;
        else if (Is(r, kCardDav, "addressbook"))
            into.isAddressBook = true;
        r.skipCurrentElement();
    }
}

// A property given twice keeps its last value. The card data is stored untrimmed, unlike the etag
// and display name.
void ReadProp(QXmlStreamReader& r, DavResponse& into) {
    while (r.readNextStartElement()) {
        if (Is(r, kDav, "getetag"))
            into.etag = Trimmed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        else if (Is(r, kCardDav, "address-data"))
            into.addressData = ElementText(r);
        else if (Is(r, kDav, "displayname"))
            into.displayName =
                Trimmed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        else if (Is(r, kDav, "resourcetype"))
            ReadResourceType(r, into);
        else if (Is(r, kDav, "current-user-principal"))
            into.currentUserPrincipal = Hrefs(r);
        else if (Is(r, kCardDav, "addressbook-home-set"))
            into.addressBookHomeSet = Hrefs(r);
        else
            r.skipCurrentElement();
    }
}

// A propstat's properties count only when its status says they were found.
void ReadPropstat(QXmlStreamReader& r, DavResponse& into) {
    // Properties go into a scratch response and are merged only once the status is known, since
    // the status may come after the prop element. A missing or unreadable status stays 0, and the
    // whole propstat is dropped.
    DavResponse found;
    int status = 0;
    while (r.readNextStartElement()) {
        if (Is(r, kDav, "prop"))
            ReadProp(r, found);
        else if (Is(r, kDav, "status"))
            status = ParseStatusLine(ElementText(r));
        else
            r.skipCurrentElement();
    }
    if (status < 200 || status > 299)
        return;
    // A value from an earlier successful propstat survives unless this one sets it again, and the
    // type flags are ORed together.
    if (found.etag)
        into.etag = found.etag;
    if (found.addressData)
        into.addressData = found.addressData;
    if (found.displayName)
        into.displayName = found.displayName;
    into.isCollection = into.isCollection || found.isCollection;
    into.isAddressBook = into.isAddressBook || found.isAddressBook;
    if (!found.currentUserPrincipal.empty())
        into.currentUserPrincipal = found.currentUserPrincipal;
    if (!found.addressBookHomeSet.empty())
        into.addressBookHomeSet = found.addressBookHomeSet;
}

// A response may name several hrefs that share one status (RFC 4918's href*, status form): each
// becomes a response of its own.
void ReadResponse(QXmlStreamReader& r, std::vector<DavResponse>& into) {
    // All propstats are merged into this one response before it is copied once per href, so every
    // href shares the same status and properties.
    DavResponse response;
    std::vector<std::string> hrefs;
    while (r.readNextStartElement()) {
        if (Is(r, kDav, "href"))
            hrefs.push_back(Trimmed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement)));
        else if (Is(r, kDav, "status"))
            response.status = ParseStatusLine(ElementText(r));
        else if (Is(r, kDav, "propstat"))
            ReadPropstat(r, response);
        else
            r.skipCurrentElement();
    }
    // On a reader error nothing is added, and ParseMultistatus then fails as a whole.
    if (r.hasError())
        return;
    if (hrefs.empty()) {
        r.raiseError(QStringLiteral("réponse sans adresse (href)"));
        return;
    }
    // For example, two hrefs under one 404 status give two responses that differ only in href.
    for (const std::string& href : hrefs) {
        into.push_back(response);
        into.back().href = href;
    }
}

QByteArray Document(const std::function<void(QXmlStreamWriter&)>& body) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument();
    w.writeNamespace(QLatin1String(kDav), QStringLiteral("d"));
    w.writeNamespace(QLatin1String(kCardDav), QStringLiteral("card"));
    // The callback writes the whole body between the document's start and end, with the d and card
    // prefixes already bound.
    body(w);
    w.writeEndDocument();
    return bytes;
}

// Each property is written as an empty element inside DAV:prop, which is how PROPFIND and REPORT
// bodies name the properties they ask for.
void Props(QXmlStreamWriter& w, std::initializer_list<std::pair<const char*, const char*>> props) {
    w.writeStartElement(QLatin1String(kDav), QStringLiteral("prop"));
    for (const auto& [ns, name] : props)
        w.writeEmptyElement(QLatin1String(ns), QLatin1String(name));
    w.writeEndElement();
}

QByteArray Propfind(std::initializer_list<std::pair<const char*, const char*>> props) {
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("propfind"));
        Props(w, props);
        w.writeEndElement();
    });
}

} // namespace

int ParseStatusLine(const std::string& line) {
    // "HTTP/1.1 200 OK": the code is the second word.
    const QList<QByteArray> words = QByteArray::fromStdString(line).simplified().split(' ');
    // simplified() collapses runs of blanks before the split. At least two words are needed, the
    // first starting with "HTTP/" and the second three characters long: "HTTP/1.1 207
    // Multi-Status" gives 207, and "207 OK" gives 0.
    if (words.size() < 2 || !words[0].startsWith("HTTP/") || words[1].size() != 3)
        return 0;
    bool ok = false;
    const int code = words[1].toInt(&ok);
    // A three-character word that is no number, such as "2x7", or a code outside 100 to 599 gives
    // 0, which ReadPropstat treats as not found.
    return ok && code >= 100 && code <= 599 ? code : 0;
}

Multistatus ParseMultistatus(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);
    Multistatus result;
    // There are three outcomes. Without a root and without an error, the input was empty and is
    // reported as such. A root other than DAV:multistatus is reported with at most 60 characters
    // of its name. Otherwise the responses and the sync token are read, and the rest is drained so
    // that trailing content still raises an error.
    if (ReachRoot(r)) {
        if (!Is(r, kDav, "multistatus")) {
            r.raiseError(QStringLiteral("réponse inattendue (élément racine « %1 » au lieu de "
                                        "multistatus)")
                             .arg(r.name().left(60)));
        } else {
            while (r.readNextStartElement()) {
                if (Is(r, kDav, "response"))
                    ReadResponse(r, result.responses);
                else if (Is(r, kDav, "sync-token"))
                    result.syncToken =
                        Trimmed(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
                else
                    r.skipCurrentElement();
            }
            ReadToEnd(r);
        }
    } else if (!r.hasError()) {
        r.raiseError(QStringLiteral("réponse vide au lieu d'un document XML"));
    }
    // This single check covers an error raised by any earlier step, including a DTD refused by
    // ReachRoot.
    if (r.hasError())
        Fail(r);
    return result;
}

std::vector<std::string> ParseErrorConditions(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);
    std::vector<std::string> conditions;
    // A body that does not have DAV:error as its root, including an empty one or one with a DTD,
    // gives an empty list and never throws.
    if (!ReachRoot(r) || !Is(r, kDav, "error"))
        return {};
    while (r.readNextStartElement()) {
        // For example, a DAV:valid-sync-token child gives "DAV:valid-sync-token"; whatever the
        // child contains is skipped.
        conditions.push_back((r.namespaceUri().toString() + r.name().toString()).toStdString());
        r.skipCurrentElement();
    }
    ReadToEnd(r);
    // A body that turns malformed after its conditions gives none at all rather than a partial
    // list.
    return r.hasError() ? std::vector<std::string>{} : conditions;
}

QByteArray DiscoveryPropfind() {
    return Propfind({{kDav, "resourcetype"},
                     {kDav, "displayname"},
                     {kDav, "current-user-principal"},
                     {kCardDav, "addressbook-home-set"}});
}

QByteArray HomeSetPropfind() {
    return Propfind({{kCardDav, "addressbook-home-set"}});
}

QByteArray ListingPropfind() {
    return Propfind({{kDav, "resourcetype"}, {kDav, "displayname"}});
}

QByteArray EtagPropfind() {
    return Propfind({{kDav, "getetag"}, {kDav, "resourcetype"}});
}

QByteArray SyncCollectionReport(const std::string& token, bool withAddressData) {
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("sync-collection"));
        w.writeTextElement(QLatin1String(kDav), QStringLiteral("sync-token"),
                           QString::fromStdString(token));
        // sync-level 1 limits the report to direct members of the collection. Without address data
        // only etags are asked for, so the cards must be fetched by another request.
        w.writeTextElement(QLatin1String(kDav), QStringLiteral("sync-level"), QStringLiteral("1"));
        if (withAddressData)
            Props(w, {{kDav, "getetag"}, {kCardDav, "address-data"}});
        else
            Props(w, {{kDav, "getetag"}});
        w.writeEndElement();
    });
}

QByteArray AddressBookMultiget(const std::vector<std::string>& hrefs) {
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(kCardDav), QStringLiteral("addressbook-multiget"));
        Props(w, {{kDav, "getetag"}, {kCardDav, "address-data"}});
        // Hrefs are written as given and in order; the writer escapes their text as XML.
        for (const std::string& href : hrefs)
            w.writeTextElement(QLatin1String(kDav), QStringLiteral("href"),
                               QString::fromStdString(href));
        w.writeEndElement();
    });
}

// The body nests mkcol, set and prop, with resourcetype holding both collection and addressbook,
// and displayname beside it. The three writeEndElement calls after displayname close, in order,
// prop, set and mkcol.
QByteArray MakeAddressBook(const std::string& displayName) {
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("mkcol"));
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("set"));
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("prop"));
        w.writeStartElement(QLatin1String(kDav), QStringLiteral("resourcetype"));
        w.writeEmptyElement(QLatin1String(kDav), QStringLiteral("collection"));
        w.writeEmptyElement(QLatin1String(kCardDav), QStringLiteral("addressbook"));
        w.writeEndElement();
        w.writeTextElement(QLatin1String(kDav), QStringLiteral("displayname"),
                           QString::fromStdString(displayName));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

} // namespace kalepo::sync::davxml
