/*
 * Checks the rules behind kept copies with made-up values: the state folder path, the choice of
 * copies to prune, the delay before an unsaved write, and whether a text differs from its clean
 * baseline. Table rows come from the slot ending in _data and go to the slot of the same name,
 * which makes one call and compares the result. The baseline tests depend on order instead: a
 * reset sets the clean text and forgets edits, and differs() can be true only after edited().
 * Sliced feeds them the same text cut at other places.
 */
#include "editor/keep/keeprules.h"

#include <QTest>

#include <memory>

using namespace orv::editor::keep;

// The pruning table has a column of this type, and QTest stores column values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<KeptCopy>)

namespace {

const QDateTime kTime(QDate(2026, 12, 20), QTime(13, 5, 7));

// Copy i is i seconds newer than copy 0, so "copy 000" is the oldest. The number is padded to
// three digits so that order by name matches order by time, also past 99.
QList<KeptCopy> copies(int count, qint64 size) {
    QList<KeptCopy> list;
    for (int i = 0; i < count; ++i)
        list.append(
            {QStringLiteral("copy %1").arg(i, 3, 10, QLatin1Char('0')), size, kTime.addSecs(i)});
    return list;
}

// A text handed over in pieces of `size` characters.
class Sliced final : public orv::textfile::TextPieces {
public:
    Sliced(const QString& text, qsizetype size) : m_text(text), m_size(size) {}
    // Ten characters in pieces of 4 arrive as 4, 4 and 2; an empty text gives no piece at all. The
    // size must be above zero or the loop would not advance.
    void forEachPiece(const Piece& piece) const override {
        for (qsizetype at = 0; at < m_text.size(); at += m_size) {
            if (!piece(QStringView(m_text).sliced(at, std::min(m_size, m_text.size() - at)), -1))
                return;
        }
    }
    const orv::textfile::KeptBytes* kept() const override { return nullptr; }

private:
    // A reference, not a copy: the text must outlive this object, also when a Baseline holds it
    // through a shared pointer.
    const QString& m_text;
    qsizetype m_size;
};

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
        // Qualified because the slot of the same name hides the free function here.
        QCOMPARE(orv::editor::keep::stateFolder(stateHome, QStringLiteral("/home/u")), expected);
    }

    void pruning_data() {
        QTest::addColumn<QList<KeptCopy>>("copies");
        QTest::addColumn<QStringList>("pruned");
        // Exactly 100 copies are still within the limit. The expected names run from the newest
        // pruned copy to the oldest.
        QTest::newRow("under the limits") << copies(100, 1000) << QStringList();
        QTest::newRow("one too many") << copies(101, 1000) << QStringList{"copy 000"};
        QTest::newRow("many too many")
            << copies(103, 10) << QStringList{"copy 002", "copy 001", "copy 000"};
        // 90 MB each: the newest two fit in 200 MB.
        QTest::newRow("too large") << copies(4, 90LL << 20) << QStringList{"copy 001", "copy 000"};
        // The newest copy stays even though its 300 MB exceed the limit alone; the small older
        // ones go, since the total is already over.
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

    // The rows fit twenty times the last write, held between 2000 and 600000 ms: 40 gives 800,
    // raised to 2000, while 300 gives 6000.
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
        // The text does differ from the new baseline, but the reset dropped the earlier edit, so
        // no difference is reported.
        QVERIFY(!b.differs(opened));
    }

    // After a Save the clean text is known by its digest: the same answers.
    void baselineByDigest_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("differs");
        const QString saved = QStringLiteral("保存した文書\r\n") + QString(100'000, u'字');
        QTest::newRow("the saved text") << QString(saved) << false;
        QTest::newRow("one character more") << saved + QLatin1Char('x') << true;
        QTest::newRow("one character less") << saved.chopped(1) << true;
        QString changed = saved;
        // Position 50,000 lies inside the long run of one character, so the length and both ends
        // stay equal and only the content can tell the texts apart.
        changed[50'000] = u'文';
        QTest::newRow("one character changed, same length") << changed << true;
        QTest::newRow("empty") << QString() << false;
    }
    // The same answers, from the text, its digest or the text in pieces (a snapshot that was
    // kept), for the current text whole or in pieces of any size: neither a digest nor a
    // comparison depends on where the pieces are cut.
    void baselineByDigest() {
        QFETCH(QString, current);
        QFETCH(bool, differs);
        // Must stay the same text as in the data slot, whose expected answers are relative to it.
        const QString saved = QStringLiteral("保存した文書\r\n") + QString(100'000, u'字');
        // Kind 0 keeps a digest, 1 the whole text, 2 and 3 a snapshot in pieces. The text has
        // 100,008 characters, so kind 3 cuts it into 100,000 and 8.
        for (const int kind : {0, 1, 2, 3}) {
            Baseline b;
            if (kind == 0)
                b.resetToDigest(TextDigest::of(Sliced(saved, 7)));
            else if (kind == 1)
                b.reset(saved);
            else
                b.reset(std::make_shared<Sliced>(saved, kind == 2 ? 7 : 100'000));
            QVERIFY(!b.differs(current + QLatin1Char('y'))); // no edit yet
            b.edited();
            QCOMPARE(b.differs(current), differs);
            // These sizes cut at other places than the baseline's 7: pieces of 5 and 7 end
            // together only every 35 characters, so a comparison must carry on across unequal
            // pieces.
            for (const qsizetype size : {1, 3, 4, 5, 4096})
                QCOMPARE(b.differs(Sliced(current, size)), differs);
        }
    }
};

QTEST_APPLESS_MAIN(TestKeepRules)
#include "tst_keeprules.moc"
