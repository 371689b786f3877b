/*
 * Turns a window's element table into JSON and writes it out as a small command-line program.
 * exportElementTable() checks its arguments, lets elementTableJson() build the whole text in
 * memory and saves it through a temporary file, so that the target gets all of it or stays as it
 * was.
 */
#include "common/platform/elementexport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace orv::platform {

namespace {

QString kindName(ElementKind kind) {
    // With no default label, the compiler can warn when a kind is added to the enum but not here.
    switch (kind) {
    case ElementKind::Label:
        return QStringLiteral("Label");
    case ElementKind::Button:
        return QStringLiteral("Button");
    case ElementKind::LineEdit:
        return QStringLiteral("LineEdit");
    case ElementKind::TextBox:
        return QStringLiteral("TextBox");
    case ElementKind::Frame:
        return QStringLiteral("Frame");
    case ElementKind::Line:
        return QStringLiteral("Line");
    case ElementKind::Own:
        break;
    }
    return QStringLiteral("Own");
}

} // namespace

QByteArray elementTableJson(std::span<const Element> table, ClientSize client) {
    QJsonArray rows;
    for (const Element& row : table) {
        // QJsonObject keeps its keys sorted, so the order written here is not the order in the
        // file and readers should go by key. The array does keep the order of the rows.
        rows.append(QJsonObject{
            {QStringLiteral("name"), QString::fromUtf8(row.name)},
            {QStringLiteral("parent"), QString::fromUtf8(row.parent)},
            {QStringLiteral("kind"), kindName(row.kind)},
            {QStringLiteral("left"), row.left},
            {QStringLiteral("top"), row.top},
            {QStringLiteral("width"), row.width},
            {QStringLiteral("height"), row.height},
            {QStringLiteral("tabPlace"), row.tabPlace},
        });
    }
    const QJsonObject size{{QStringLiteral("width"), client.width},
                           {QStringLiteral("height"), client.height}};
    return QJsonDocument(
               QJsonObject{{QStringLiteral("client"), size}, {QStringLiteral("elements"), rows}})
        .toJson(QJsonDocument::Indented);
}

int exportElementTable(int argc, char** argv, std::span<const Element> table, ClientSize client) {
    if (argc != 2) {
        // argc can be 0, and then there is no program name to print. Status 2 stands for wrong
        // usage, 1 for a failed write.
        std::fprintf(stderr, "usage: %s FILE.json\n", argc > 0 ? argv[0] : "export");
        return 2;
    }
    QSaveFile file(QFile::decodeName(argv[1]));
    const QByteArray json = elementTableJson(table, client);
    // The steps run in this order and stop at the first failure. Until commit() the data lies in
    // the temporary file, so a short write does not touch an existing file at the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

} // namespace orv::platform
