/*
 * Takes XML and JSON apart with Qt's readers, builds them again with Qt's writers and compares
 * documents by content. ForEachXmlEvent is the one XML parsing loop: ReadXmlEvents collects its
 * events for the writer, and HoldsXmlEvents checks a document against such a list. For JSON,
 * FromValue and ToValue mirror each other between Qt's values and JsonNode trees. A failed parse
 * comes back as an empty list, a null node or false.
 */
#include "qt_replay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>

namespace gpscard::bench {

namespace {

// Hands on every event of the document; false when it doesn't parse or
// `take` says stop.
template <typename Take>
bool ForEachXmlEvent(const QByteArray& document, Take take) {
    QXmlStreamReader reader(document);
    // The default namespace stays an attribute, as the writer writes it.
    reader.setNamespaceProcessing(false);
    std::map<QString, QString> names;  // one string for every element of a name
    while (!reader.atEnd()) {
        XmlEvent event;
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                QString& name = names[reader.qualifiedName().toString()];
                if (name.isEmpty()) name = reader.qualifiedName().toString();
                // Copied out: the reader's own strings would keep its buffers.
                QXmlStreamAttributes attributes;
                for (const QXmlStreamAttribute& a : reader.attributes())
                    attributes.append(a.qualifiedName().toString(), a.value().toString());
                event = {XmlEvent::Kind::Start, name, attributes};
                break;
            }
            case QXmlStreamReader::Characters:
                // Indentation makes no events, so documents that differ only in it compare equal.
                // The `continue` goes on with the outer loop, past `take`.
                if (reader.isWhitespace()) continue;
                event = {XmlEvent::Kind::Text, reader.text().toString(), {}};
                break;
            case QXmlStreamReader::EndElement:
                // An end carries no name, since the writer closes the element opened last.
                event = {XmlEvent::Kind::End, {}, {}};
                break;
            // The XML declaration and comments are dropped here. So is the Invalid token of an
            // error, which then ends the loop and shows in hasError.
            default:
                continue;
        }
        if (!take(std::move(event))) return false;
    }
    return !reader.hasError();
}

}  // namespace

std::vector<XmlEvent> ReadXmlEvents(const QByteArray& document) {
    std::vector<XmlEvent> events;
    const bool read = ForEachXmlEvent(document, [&](XmlEvent&& e) {
        events.push_back(std::move(e));
        return true;
    });
    // After an error the events read so far are thrown away, so no caller gets half a document.
    return read ? events : std::vector<XmlEvent>{};
}

bool HoldsXmlEvents(const QByteArray& document, const std::vector<XmlEvent>& events) {
    size_t i = 0;
    return ForEachXmlEvent(document,
                           [&](XmlEvent&& e) {
                               // A document with more events stops here, before the index runs
                               // past the list; one with fewer is caught by the count after the
                               // loop.
                               if (i == events.size()) return false;
                               const XmlEvent& x = events[i++];
                               // Attributes compare as a list, so their order counts too.
                               return e.kind == x.kind && e.text == x.text &&
                                      e.attributes == x.attributes;
                           }) &&
           i == events.size();
}

void WriteWithQXmlStreamWriter(const std::vector<XmlEvent>& events, QByteArray& out) {
    out.resize(0);
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    for (const XmlEvent& e : events) {
        switch (e.kind) {
            case XmlEvent::Kind::Start:
                writer.writeStartElement(e.text);
                writer.writeAttributes(e.attributes);
                break;
            case XmlEvent::Kind::Text:
                writer.writeCharacters(e.text);
                break;
            case XmlEvent::Kind::End:
                writer.writeEndElement();
                break;
        }
    }
    writer.writeEndDocument();
}

namespace {

JsonNode FromValue(const QJsonValue& value) {
    JsonNode node;
    switch (value.type()) {
        case QJsonValue::Bool:
            node.kind = JsonNode::Kind::Bool;
            node.flag = value.toBool();
            break;
        case QJsonValue::Double:
            node.kind = JsonNode::Kind::Number;
            // Whole numbers are exact up to 2 to the 53rd; 9007199254740993 would become
            // 9007199254740992.
            node.number = value.toDouble();
            break;
        case QJsonValue::String:
            node.kind = JsonNode::Kind::String;
            node.text = value.toString();
            break;
        case QJsonValue::Array:
            node.kind = JsonNode::Kind::Array;
            for (const QJsonValue& item : value.toArray()) node.items.push_back(FromValue(item));
            break;
        case QJsonValue::Object: {
            node.kind = JsonNode::Kind::Object;
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // keys and items must grow together, as ToValue pairs them by index. Their order
                // is that of QJsonObject, not of the document.
                node.keys.push_back(it.key());
                node.items.push_back(FromValue(it.value()));
            }
            break;
        }
        default:
            break;
    }
    return node;
}

QJsonValue ToValue(const JsonNode& node) {
    switch (node.kind) {
        case JsonNode::Kind::Bool:
            return node.flag;
        case JsonNode::Kind::Number:
            return node.number;
        case JsonNode::Kind::String:
            return node.text;
        case JsonNode::Kind::Array: {
            QJsonArray array;
            for (const JsonNode& item : node.items) array.append(ToValue(item));
            return array;
        }
        case JsonNode::Kind::Object: {
            QJsonObject object;
            for (size_t i = 0; i < node.items.size(); ++i)
                object.insert(node.keys[i], ToValue(node.items[i]));
            return object;
        }
        case JsonNode::Kind::Null:
            break;
    }
    return QJsonValue();
}

}  // namespace

JsonNode ReadJsonTree(const QByteArray& document) {
    const QJsonDocument parsed = QJsonDocument::fromJson(document);
    // Only an object is taken as the root: a document that is an array gives a null node as well.
    return parsed.isObject() ? FromValue(parsed.object()) : JsonNode{};
}

QByteArray WriteWithQJsonDocument(const JsonNode& root) {
    // toObject gives an empty object for any other kind, so a null root is written as {}.
    return QJsonDocument(ToValue(root).toObject()).toJson(QJsonDocument::Compact);
}

bool SameJson(const QByteArray& a, const QByteArray& b) {
    const QJsonDocument x = QJsonDocument::fromJson(a);
    // Two texts that both fail to parse would compare equal as null documents, hence the check.
    // The order of keys doesn't count, that of array items does.
    return !x.isNull() && x == QJsonDocument::fromJson(b);
}

}  // namespace gpscard::bench
