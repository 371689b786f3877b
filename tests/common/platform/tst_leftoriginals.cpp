// Both programs, at start, tell once of the copies that writes in place which never ended left
// in their state folders.
#include "common/platform/messagebox.h"
#include "common/textfile/originals.h"
#include "editor/keep/keeprules.h"
#include "editor/window/form1.h"
#include "player/testrun/testrun.h"
#include "player/window/form1.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

namespace {

// The name "kardo" picks the editor's window and another name the player's. The caller holds the
// window through a QWidget pointer, so ending a block destroys the whole window.
std::unique_ptr<QWidget> makeWindow(const QString& program) {
    if (program == u"kardo"_s)
        return std::make_unique<orv::editor::window::Form1>();
    return std::make_unique<orv::player::window::Form1>();
}

// This makes the same choice as makeWindow, so the copy is put in the state folder of the program
// whose window is opened.
QString originalsOf(const QString& program) {
    return program == u"kardo"_s ? orv::editor::keep::stateFolder() + u"/inplace"_s
                                 : orv::player::testrun::keptReportsFolder();
}

} // namespace

class TestLeftOriginals : public QObject {
    Q_OBJECT

private slots:
    void toldOnceAtStart_data();
    void toldOnceAtStart();
};

void TestLeftOriginals::toldOnceAtStart_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::newRow("kardo") << u"kardo"_s << u"日記.txt"_s;
    QTest::newRow("orvello") << u"orvello"_s << u"capitals.orv.txt"_s;
}

void TestLeftOriginals::toldOnceAtStart() {
    QFETCH(QString, program);
    QFETCH(QString, name);
    QTemporaryDir files;
    const QString file = files.filePath(name);
    writeBytes(file, "half new, half old"_ba);
    // What a write in place leaves when it is killed: the whole old bytes and the record of
    // the file they belong to.
    const QString folder = originalsOf(program);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString copyName = u"2026-12-20T10-00-00 "_s + name;
    const QString copy = folder + u'/' + copyName;
    writeBytes(copy, "the old bytes"_ba);
    // The record is a dot file beside the copy that holds the target's path in UTF-8. For 日記.txt
    // the copy is "2026-12-20T10-00-00 日記.txt" and the record ".2026-12-20T10-00-00
    // 日記.txt.target".
    writeBytes(folder + u"/."_s + copyName + u".target"_s, file.toUtf8());

    QList<orv::platform::MessageBoxCall> boxes;
    orv::platform::setMessageBoxHook(
        [&](const orv::platform::MessageBoxCall& call) { boxes.append(call); });
    {
        const std::unique_ptr<QWidget> window = makeWindow(program);
        window->show();
        // The message need not come before show() returns: this check runs the event loop until
        // the hook has caught one call.
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].parent, window.get());
        QCOMPARE(boxes[0].title, orv::textfile::kLeftOriginalsTitle);
        QVERIFY(boxes[0].text.contains(u"控え："_s + QDir::toNativeSeparators(copy) + u'\n'));
        QVERIFY(boxes[0].text.endsWith(u"元のファイル："_s + QDir::toNativeSeparators(file)));
    }
    // The next start says nothing more; the copy stays for the user.
    {
        // A second window in the same process stands for the next start; the first was destroyed
        // with its block.
        const std::unique_ptr<QWidget> window = makeWindow(program);
        window->show();
        // Silence can't be waited for, so events are handled twice: a message queued during the
        // first round would still come in the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    orv::platform::setMessageBoxHook({});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(readBytes(copy), "the old bytes"_ba);
    // The copy lies outside the temporary folder, so it is removed by hand.
    QVERIFY(QFile::remove(copy));
}

QTEST_MAIN(TestLeftOriginals)
#include "tst_leftoriginals.moc"
