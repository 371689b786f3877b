#include "keep/keeprules.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kardo::keep;

Q_DECLARE_METATYPE(QList<KeptCopy>)

namespace {

const QDateTime kTime(QDate(2026, 12, 20), QTime(13, 5, 7));

QList<KeptCopy> copies(int count, qint64 size) {
    QList<KeptCopy> list;
    for (int i = 0; i < count; ++i)
        list.append(
            {QStringLiteral("copy %1").arg(i, 3, 10, QLatin1Char('0')), size, kTime.addSecs(i)});
    return list;
}

} // namespace

class TestKeepRules : public QObject {
    Q_OBJECT
private slots:
    void stateFolder_data() {
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "/data/state"
                             << "/data/state/kardo";
        QTest::newRow("trailing separator") << "/data/state/"
                                            << "/data/state/kardo";
        QTest::newRow("unset") << ""
                               << "/home/u/.local/state/kardo";
        // A relative value is not a valid one and is ignored.
        QTest::newRow("relative") << "state"
                                  << "/home/u/.local/state/kardo";
    }
    void stateFolder() {
        QFETCH(QString, stateHome);
        QFETCH(QString, expected);
        QCOMPARE(kardo::keep::stateFolder(stateHome, QStringLiteral("/home/u")), expected);
    }

    void discardedName_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << "quiz.orv" << 1 << "2026-12-20T13-05-07 quiz.orv.txt";
        QTest::newRow("same second") << "quiz.orv" << 2 << "2026-12-20T13-05-07 quiz.orv (2).txt";
        QTest::newRow("Japanese") << "問題　一.orv" << 1 << "2026-12-20T13-05-07 問題　一.orv.txt";
        QTest::newRow("empty") << "" << 1 << "2026-12-20T13-05-07.txt";
        QTest::newRow("empty, same second") << "" << 3 << "2026-12-20T13-05-07 (3).txt";
        QTest::newRow("folder part")
            << "sub/quiz.orv" << 1 << "2026-12-20T13-05-07 sub_quiz.orv.txt";
        QTest::newRow("out of the folder")
            << "../../.bashrc" << 1 << "2026-12-20T13-05-07 .._.._.bashrc.txt";
        QTest::newRow("absolute") << "/etc/passwd" << 1 << "2026-12-20T13-05-07 _etc_passwd.txt";
        QTest::newRow("backslash") << "a\\b" << 1 << "2026-12-20T13-05-07 a_b.txt";
        QTest::newRow("control characters") << QStringLiteral("a\nb\0c\x7f").append(QChar(0)) << 1
                                            << "2026-12-20T13-05-07 a_b_c__.txt";
        QTest::newRow("dots only") << ".." << 1 << "2026-12-20T13-05-07 ...txt";
    }
    void discardedName() {
        QFETCH(QString, fileName);
        QFETCH(int, number);
        QFETCH(QString, expected);
        const QString name = kardo::keep::discardedName(kTime, fileName, number);
        QCOMPARE(name, expected);
        QVERIFY(isDiscardedName(name));
        const QString folder = QStringLiteral("/state/kardo/discarded");
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + name).absolutePath(), folder);
    }

    // A long name is cut to 255 bytes, at a character, never inside a surrogate pair.
    void longNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("ASCII") << QString(100'000, QLatin1Char('a'));
        QTest::newRow("kanji") << QString(100'000, QChar(u'漢'));
        QString pairs;
        for (int i = 0; i < 1000; ++i)
            pairs += QString::fromUcs4(U"\U00020B9F");
        QTest::newRow("surrogate pairs") << pairs;
        QTest::newRow("offset pairs") << QStringLiteral("a") + pairs;
    }
    void longNames() {
        QFETCH(QString, fileName);
        for (int number : {1, 2, 1000}) {
            const QString name = kardo::keep::discardedName(kTime, fileName, number);
            QVERIFY(name.toUtf8().size() <= 255);
            QVERIFY(name.toUtf8().size() > 240);
            QVERIFY(name.startsWith(QStringLiteral("2026-12-20T13-05-07 ")));
            QVERIFY(name.endsWith(number > 1 ? QStringLiteral(" (%1).txt").arg(number)
                                             : QStringLiteral(".txt")));
            QVERIFY(!name.at(name.indexOf(QLatin1String(".txt")) - 1).isHighSurrogate());
            QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
            QVERIFY(isDiscardedName(name));
        }
    }

    void namesThatArePruned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("copy") << "2026-12-20T13-05-07 quiz.orv.txt" << true;
        QTest::newRow("unnamed") << "2026-12-20T13-05-07.txt" << true;
        QTest::newRow("numbered") << "2026-12-20T13-05-07 (2).txt" << true;
        QTest::newRow("a user's file") << "notes.txt" << false;
        QTest::newRow("other extension") << "2026-12-20T13-05-07 quiz.orv" << false;
        QTest::newRow("part") << ".kardo-abc.part" << false;
        QTest::newRow("no separator") << "2026-12-20T13-05-07x.txt" << false;
    }
    void namesThatArePruned() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(isDiscardedName(name), ours);
    }

    void pruning_data() {
        QTest::addColumn<QList<KeptCopy>>("copies");
        QTest::addColumn<QStringList>("pruned");
        QTest::newRow("under the limits") << copies(100, 1000) << QStringList();
        QTest::newRow("one too many") << copies(101, 1000) << QStringList{"copy 000"};
        QTest::newRow("many too many")
            << copies(103, 10) << QStringList{"copy 002", "copy 001", "copy 000"};
        // 90 MB each: the newest two fit in 200 MB.
        QTest::newRow("too large") << copies(4, 90LL << 20) << QStringList{"copy 001", "copy 000"};
        QList<KeptCopy> huge = copies(3, 10);
        huge.last().size = 300LL << 20;
        QTest::newRow("newest alone too large") << huge << QStringList{"copy 001", "copy 000"};
        QList<KeptCopy> sameTime = copies(101, 10);
        for (KeptCopy& copy : sameTime)
            copy.modified = kTime;
        QTest::newRow("same time: by name") << sameTime << QStringList{"copy 000"};
    }
    void pruning() {
        QFETCH(QList<KeptCopy>, copies);
        QFETCH(QStringList, pruned);
        std::reverse(copies.begin(), copies.end()); // the folder's order is no order
        QCOMPARE(copiesToPrune(copies, kMaxCopies, kMaxBytes), pruned);
    }

    void unsavedDelay_data() {
        QTest::addColumn<qint64>("lastWriteMs");
        QTest::addColumn<int>("delay");
        QTest::newRow("first") << qint64(0) << 2000;
        QTest::newRow("quick write") << qint64(40) << 2000;
        QTest::newRow("slow write") << qint64(300) << 6000;
        QTest::newRow("very slow write") << qint64(1'000'000) << 600'000;
    }
    void unsavedDelay() {
        QFETCH(qint64, lastWriteMs);
        QFETCH(int, delay);
        QCOMPARE(unsavedDelayMs(lastWriteMs), delay);
    }

    void baseline() {
        Baseline b;
        const QString opened = QStringLiteral("開いた文書\r\n");
        b.reset(opened);
        QVERIFY(!b.differs(QStringLiteral("other"))); // no edit: not even compared
        b.edited();
        QVERIFY(b.differs(QStringLiteral("other")));
        QVERIFY(!b.differs(opened));    // edited back to what was opened
        QVERIFY(!b.differs(QString())); // nothing to lose
        QVERIFY(b.differs(opened + QLatin1Char('x')));
        b.reset(QStringLiteral("other"));
        QVERIFY(!b.hasEdits());
        QVERIFY(!b.differs(opened));
    }
};

QTEST_APPLESS_MAIN(TestKeepRules)
#include "tst_keeprules.moc"
