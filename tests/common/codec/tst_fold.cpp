#include "common/codec/cp932.h"
#include "common/codec/fold.h"

#include <QTest>

using namespace orv::codec;
using namespace Qt::StringLiterals;

class TestFold : public QObject {
    Q_OBJECT

private slots:
    void foldsTheNineJisVariants_data();
    void foldsTheNineJisVariants();
    void leavesEverythingElse();
};

void TestFold::foldsTheNineJisVariants_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");

    QTest::newRow("wave dash") << u"1\u301C9"_s << u"1\uFF5E9"_s;
    QTest::newRow("double vertical line") << u"\u2016"_s << u"\u2225"_s;
    QTest::newRow("minus") << u"\u22125"_s << u"\uFF0D5"_s;
    QTest::newRow("cent") << u"\u00A2"_s << u"\uFFE0"_s;
    QTest::newRow("pound") << u"\u00A3"_s << u"\uFFE1"_s;
    QTest::newRow("not sign") << u"\u00AC"_s << u"\uFFE2"_s;
    QTest::newRow("em dash") << u"\u2014\u2014"_s << u"\u2015\u2015"_s;
    QTest::newRow("yen") << u"\u00A5100"_s << u"\\100"_s;
    QTest::newRow("overline") << u"\u203E"_s << u"~"_s;
}

void TestFold::foldsTheNineJisVariants() {
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    QCOMPARE(orv::codec::foldToCodePage(typed), folded);
    QVERIFY(orv::codec::foldsTo(typed, folded));
    QVERIFY(!orv::codec::foldsTo(typed, typed)); // the typed form itself is not the folded one
    QVERIFY(!orv::codec::foldsTo(typed, folded + u'x'));
    // Folding gives the text that reading the typed text's file back would give.
    QCOMPARE(orv::codec::decode(orv::codec::encode(typed)), folded);
}

void TestFold::leavesEverythingElse() {
    // The characters that the nine fold to, and their neighbours, stay as they are; so do
    // full-width and half-width forms of one another.
    const QString text = u"\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2\u2015\\~"
                         u"\u301B\u301D\u2015\u2013\u00A1\u00A4\u00A6\uFF21A\uFF71\u30A2"
                         u"\U00020B9F"_s;
    QCOMPARE(orv::codec::foldToCodePage(text), text);
    QVERIFY(orv::codec::foldsTo(text, text));
    QVERIFY(!orv::codec::foldsTo(text, text.chopped(1)));
    QVERIFY(orv::codec::foldsTo(QStringView(), QStringView()));
    QCOMPARE(orv::codec::foldToCodePage(QStringView()), QString());
}

QTEST_APPLESS_MAIN(TestFold)
#include "tst_fold.moc"
