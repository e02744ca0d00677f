#pragma once

// A document as Qt's writers take it, made once from the program's own
// document, so that they write the same content: the XML as its events
// (elements, attributes, texts) and the JSON as a tree of plain values.

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>
#include <cstdint>
#include <vector>

namespace gpscard::bench {

struct XmlEvent {
    enum class Kind : uint8_t { Start, Text, End };
    Kind kind = Kind::Text;
    QString text;                     // the element's name, or the text
    QXmlStreamAttributes attributes;  // of a start
};
// The events of a document, texts of white space between elements left out.
std::vector<XmlEvent> ReadXmlEvents(const QByteArray& document);
// The document QXmlStreamWriter makes of them, indented by two blanks, into
// `out`, whose room is kept.
void WriteWithQXmlStreamWriter(const std::vector<XmlEvent>& events, QByteArray& out);
// Whether the document holds just these events.
bool HoldsXmlEvents(const QByteArray& document, const std::vector<XmlEvent>& events);

struct JsonNode {
    enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0;
    QString text;
    std::vector<QString> keys;  // of an object, one per item
    std::vector<JsonNode> items;
};
// The tree of a JSON document; a null node when it doesn't parse.
JsonNode ReadJsonTree(const QByteArray& document);
// The compact text QJsonDocument makes of the tree, built anew as
// QJsonObject and QJsonArray values.
QByteArray WriteWithQJsonDocument(const JsonNode& root);
// Whether two JSON texts hold the same values.
bool SameJson(const QByteArray& a, const QByteArray& b);

}  // namespace gpscard::bench
