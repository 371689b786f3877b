/*
 * Checks the JSON made from an element table, first in memory and then as the file the export
 * program writes. Both tests feed the same constant table in: one parses the JSON and compares it
 * row by row with the table, the other compares the written file byte for byte with the in-memory
 * result. The second also fixes the return codes: 0 when written, 1 when the file cannot be
 * created, 2 when no path is given.
 */
#include "common/platform/elementexport.h"
#include "tests/support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::platform;
using namespace Qt::StringLiterals;

namespace {

// A frame with a box in it, and a row of each other kind.
constexpr Element kTable[] = {
    {"Line1", "client", ElementKind::Line, 0, 10, 400, 0},
    {"Frame1", "client", ElementKind::Frame, 120, 240, 2055, 615, "フレーム"},
    {"T3", "Frame1", ElementKind::LineEdit, 120, 240, 615, 270, "11", "大きさ", "説明", 12},
    {"ラベル", "client", ElementKind::Label, 5, 6, 7, 8, "ラベル(&Z)："},
    {"Command1", "client", ElementKind::Button, 1, 2, 3, 4, "OK", nullptr, nullptr, 1},
    {"Text4", "client", ElementKind::TextBox, 9, 10, 11, 12, nullptr, nullptr, nullptr, 3},
    {"T", "client", ElementKind::Own, 0, 2280, 11850, 5295, nullptr, "文書", nullptr, 2},
};

} // namespace

class TestElementExport : public QObject {
    Q_OBJECT
private slots:
    // Every row in table order, with what a tool needs to find the element on the screen.
    void everyRowAsTheTableHasIt() {
        const QByteArray json = elementTableJson(kTable, ClientSize{11880, 8310});
        QJsonParseError error;
        const QJsonObject root = QJsonDocument::fromJson(json, &error).object();
        // A document that failed to parse gives an empty object, so this check reports bad JSON as
        // such before the values are compared.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root.value(u"client").toObject(),
                 (QJsonObject{{u"width"_s, 11880}, {u"height"_s, 8310}}));
        const QJsonArray rows = root.value(u"elements").toArray();
        // A failed QCOMPARE leaves the function, so this also keeps the loop's index inside kTable
        // and kinds.
        QCOMPARE(rows.size(), qsizetype(std::size(kTable)));
        // Runs parallel to kTable: a row added, removed or moved there needs the same change here.
        const char* kinds[] = {"Line", "Frame", "LineEdit", "Label", "Button", "TextBox", "Own"};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Element& row = kTable[i];
            const QJsonObject got = rows[i].toObject();
            QCOMPARE(got.value(u"name").toString(), QString::fromUtf8(row.name));
            QCOMPARE(got.value(u"parent").toString(), QString::fromUtf8(row.parent));
            QCOMPARE(got.value(u"kind").toString(), QString::fromLatin1(kinds[i]));
            // The fallback of -1 tells a missing or non-numeric value from a real 0, such as the
            // left of Line1; no place or size in the table is negative.
            QCOMPARE(got.value(u"left").toInt(-1), row.left);
            QCOMPARE(got.value(u"top").toInt(-1), row.top);
            QCOMPARE(got.value(u"width").toInt(-1), row.width);
            QCOMPARE(got.value(u"height").toInt(-1), row.height);
            QCOMPARE(got.value(u"tabPlace").toInt(-1), row.tabPlace);
        }
    }

    // The program the build runs writes the file it is given, and fails where it cannot.
    void exportWritesTheFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // argv points into this array's own bytes, so it has to live until the calls are done.
        QByteArray path = QFile::encodeName(dir.filePath(u"t.json"_s));
        char name[] = "exportelements";
        char* argv[] = {name, path.data(), nullptr};
        QCOMPARE(exportElementTable(2, argv, kTable, ClientSize{1, 2}), 0);
        // The file holds exactly the bytes of elementTableJson, with nothing added before or
        // after.
        QCOMPARE(orv::testsupport::readBytes(dir.filePath(u"t.json"_s)),
                 elementTableJson(kTable, ClientSize{1, 2}));
        // The parent folders do not exist, so the file cannot be created there.
        QByteArray missing = QFile::encodeName(dir.filePath(u"no/such/folder/t.json"_s));
        argv[1] = missing.data();
        QCOMPARE(exportElementTable(2, argv, kTable, ClientSize{1, 2}), 1);
        // With a count of 1 the path still standing in argv[1] must not be used.
        QCOMPARE(exportElementTable(1, argv, kTable, ClientSize{1, 2}), 2);
    }
};

// No application object is created, so the code under test has to work without one.
QTEST_APPLESS_MAIN(TestElementExport)
#include "tst_elementexport.moc"
