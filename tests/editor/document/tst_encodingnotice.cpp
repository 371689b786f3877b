#include "common/codec/cp932.h"
#include "editor/document/encodingnotice.h"
#include "tests/support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orv::editor::document;
using orv::testsupport::writeBytes;

class tst_EncodingNotice : public QObject {
    Q_OBJECT

private slots:
    void files_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("noticed");
        const QString line = QStringLiteral("北海道の道庁所在地は札幌です。\r\n");
        QTest::newRow("UTF-8") << line.toUtf8() << true;
        QTest::newRow("code page 932") << orv::codec::encode(line) << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Only the start of a large file is looked at; it may end inside a character.
        // 18 MB of 47-byte lines: the first 16 MiB end inside a character.
        const QByteArray large = line.repeated(400000).toUtf8();
        QTest::newRow("large UTF-8, cut inside a character") << large << true;
        QTest::newRow("large code page 932") << orv::codec::encode(line.repeated(400000)) << false;
    }
    void files() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, noticed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("メモ.txt"));
        writeBytes(path, bytes);
        QCOMPARE(encodingNotice(path), noticed ? kUtf8Notice : QString());
    }

    // A file that cannot be read gives no notice; Open reports that failure itself.
    void unreadable() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(encodingNotice(dir.filePath(QStringLiteral("none.txt"))), QString());
        QCOMPARE(encodingNotice(dir.path()), QString());
    }
};

QTEST_APPLESS_MAIN(tst_EncodingNotice)
#include "tst_encodingnotice.moc"
