/*
 * Checks the helpers that turn twips into pixels and use them to place elements, size windows and
 * draw lines, along with those for fonts and colours. Most expected places are computed with the
 * same conversion functions, so those tests do not depend on the screen's resolution; only the
 * conversion table assumes 96 dpi. Tests of colours and stacking show the window, wait until it is
 * exposed, and then read single pixels from a grabbed image.
 */
#include "common/platform/geometry.h"
#include "common/platform/line.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

using namespace orv::platform;

class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void twipsAt96Dpi_data();
    void twipsAt96Dpi();
    void elementsThatMeetInTwipsMeetInPixels();
    void elementHasItsNameAndPlace();
    void fixedWindowKeepsItsClientAreaBelowTheMenuBar();
    void sizableWindowStartsWithItsClientArea();
    void fontKeepsFractionalPoints_data();
    void fontKeepsFractionalPoints();
    void systemColoursComeFromThePalette();
    void colorsShowOnTheElement();
    void lineCoversItsEndPointsAndLiesBeneath();
};

// An inch is 1440 twips, so at 96 dpi a pixel is 15 twips: 4695 / 15 = 313. 7 twips are 0.47 of a
// pixel and round to 0, 8 are 0.53 and round to 1.
void TestGeometry::twipsAt96Dpi_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("an inch") << 1440 << 96;
    QTest::newRow("player width") << 4695 << 313;
    QTest::newRow("player height") << 4995 << 333;
    QTest::newRow("editor width") << 11880 << 792;
    QTest::newRow("rounds down below half") << 7 << 0;
    QTest::newRow("rounds up from half") << 8 << 1;
    QTest::newRow("zero") << 0 << 0;
}

void TestGeometry::twipsAt96Dpi() {
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QWidget w;
    // The pixel column holds only at 96 dpi, so on another screen the rows are skipped rather than
    // failed.
    if (w.logicalDpiX() != 96 || w.logicalDpiY() != 96)
        QSKIP("the screen's logical dpi is not 96");
    QCOMPARE(twipsToPixelsX(&w, twips), pixels);
    QCOMPARE(twipsToPixelsY(&w, twips), pixels);
}

void TestGeometry::elementsThatMeetInTwipsMeetInPixels() {
    QWidget parent;
    QWidget a(&parent), b(&parent);
    // 7 twips apart from a whole pixel: sizes alone would round to a gap or an overlap.
    placeTwips(&a, 7, 7, 1000, 100);
    // Starts where the first one ends, 7 + 1000. At 96 dpi the edges 7, 1007 and 2007 round to 0,
    // 67 and 134, so both widgets share the edge at 67.
    placeTwips(&b, 1007, 7, 1000, 100);
    // QRect::right() is the last column inside the rectangle, hence the + 1 to get the edge.
    QCOMPARE(a.geometry().right() + 1, b.geometry().left());
    QCOMPARE(a.x(), twipsToPixelsX(&parent, 7));
    QCOMPARE(b.geometry().right() + 1, twipsToPixelsX(&parent, 2007));
}

void TestGeometry::elementHasItsNameAndPlace() {
    QWidget parent;
    auto* label =
        element<QLabel>(&parent, "Label1", 360, 120, 885, 180, QStringLiteral("ファイル名："));
    QCOMPARE(label->parent(), &parent);
    QCOMPARE(label->objectName(), QStringLiteral("Label1"));
    QCOMPARE(label->text(), QStringLiteral("ファイル名："));
    // The size is the difference of two rounded edges, not a rounded size: at 96 dpi 1245 becomes
    // 83 and 360 becomes 24, giving a width of 59.
    QCOMPARE(label->geometry(), QRect(twipsToPixelsX(&parent, 360), twipsToPixelsY(&parent, 120),
                                      twipsToPixelsX(&parent, 1245) - twipsToPixelsX(&parent, 360),
                                      twipsToPixelsY(&parent, 300) - twipsToPixelsY(&parent, 120)));
    QCOMPARE(parent.findChild<QLabel*>(QStringLiteral("Label1")), label);
}

void TestGeometry::fixedWindowKeepsItsClientAreaBelowTheMenuBar() {
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("編集(&E)"));
    window.menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    setClientSizeTwips(&window, client, 4695, 4995, true);
    window.show();
    // The layout gives the menu bar and the client their final sizes when the window is shown, so
    // sizes are read only after this.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize expected(twipsToPixelsX(&window, 4695), twipsToPixelsY(&window, 4995));
    QCOMPARE(client->size(), expected);
    QCOMPARE(client->y(), window.menuBar()->height());
    // Equal limits are what make the window fixed; the resize below is then held to them and
    // leaves the client as it was.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    window.resize(window.width() + 100, window.height() + 100);
    QCOMPARE(client->size(), expected);
}

void TestGeometry::sizableWindowStartsWithItsClientArea() {
    // Has to come before the window is built: from here on, a warning that mentions setMinimumSize
    // fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("setMinimumSize")));
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    setClientSizeTwips(&window, client, 11880, 8310, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(client->size(), QSize(twipsToPixelsX(&window, 11880), twipsToPixelsY(&window, 8310)));
    // Far below the starting size, which is 792 by 554 pixels for the client at 96 dpi. It works
    // only if the starting size was not left behind as a minimum.
    window.resize(300, 200);
    QCOMPARE(window.size(), QSize(300, 200));
    QVERIFY(client->width() < twipsToPixelsX(&window, 11880));
}

void TestGeometry::fontKeepsFractionalPoints_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::newRow("11.25 pt regular") << 11.25 << 400 << false;
    QTest::newRow("14.25 pt bold italic") << 14.25 << 700 << true;
    QTest::newRow("24 pt") << 24.0 << 400 << false;
}

void TestGeometry::fontKeepsFractionalPoints() {
    QFETCH(double, points);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    const QFont font = makeFont(QStringLiteral("ＭＳ Ｐゴシック"), points, weight, italic);
    // QFont::family() returns the family that was asked for, so the font need not be installed.
    QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    // A size kept in whole points would turn 11.25 into 11.
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.weight(), QFont::Weight(weight));
    QCOMPARE(font.italic(), italic);
}

void TestGeometry::systemColoursComeFromThePalette() {
    const QPalette p = QApplication::palette();
    // Compared with the current palette rather than fixed colours, so the test holds under any
    // style or theme.
    QCOMPARE(systemColor(0), p.color(QPalette::Button));
    QCOMPARE(systemColor(4), p.color(QPalette::Window));
    QCOMPARE(systemColor(14), p.color(QPalette::HighlightedText));
    // An index without a colour gives an invalid QColor, which callers can test for.
    QVERIFY(!systemColor(99).isValid());
}

void TestGeometry::colorsShowOnTheElement() {
    QWidget window;
    window.resize(200, 100);
    auto* text = new QLineEdit(&window);
    text->setReadOnly(true);
    // Without a frame and with no text, a point near the right end shows nothing but the
    // background colour.
    text->setFrame(false);
    text->setGeometry(0, 0, 200, 40);
    auto* label = new QLabel(&window);
    label->setGeometry(0, 50, 200, 40);
    setColors(text, QColor(255, 0, 0), QColor(10, 200, 30));
    setColors(label, QColor(0, 0, 255));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(QColor(shot.pixel(190, 20)), QColor(10, 200, 30));
    QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // No background given: the label keeps its window's.
    QVERIFY(!label->autoFillBackground());
}

void TestGeometry::lineCoversItsEndPointsAndLiesBeneath() {
    QWidget window;
    window.resize(400, 300);
    // A plain white ground makes sure that black or red in the image comes from a line.
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qt::white);
    window.setPalette(pal);
    auto* label = new QLabel(QStringLiteral("テスト情報"), &window);
    label->setGeometry(0, 0, 60, 30);
    // Without its own background the label would let the line beneath show through.
    label->setAutoFillBackground(true);
    auto* across = new Line(&window, QStringLiteral("Line2"), 0, 2280, 4680, 2280, Qt::black);
    auto* over = new Line(&window, QStringLiteral("Line1"), 0, 150, 4680, 150, Qt::black);
    // Given from the lower right point to the upper left one, so the widget's top left corner has
    // to come from the second point.
    auto* diagonal = new Line(&window, QStringLiteral("Line9"), 1500, 3000, 150, 1500, Qt::red);
    QCOMPARE(across->objectName(), QStringLiteral("Line2"));
    const int y = twipsToPixelsY(&window, 2280);
    // Both end points belong to the line: at 96 dpi it runs from column 0 to 312, which makes it
    // 313 wide and 1 high.
    QCOMPARE(across->geometry(), QRect(0, y, twipsToPixelsX(&window, 4680) + 1, 1));
    QCOMPARE(diagonal->geometry().topLeft(),
             QPoint(twipsToPixelsX(&window, 150), twipsToPixelsY(&window, 1500)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QCOMPARE(QColor(shot.pixel(200, y)), QColor(Qt::black));
    // Line1 crosses the label, which was created first yet stays on top.
    const int labelRowY = twipsToPixelsY(&window, 150);
    QCOMPARE(window.childAt(10, labelRowY), label);
    // Column 100 lies to the right of the label, which is 60 wide, so the line is visible there.
    QCOMPARE(QColor(shot.pixel(100, labelRowY)), QColor(Qt::black));
    // childAt() passes over widgets that are transparent for the mouse, as the line is, so it is
    // this pixel that shows the label is painted above it.
    QVERIFY(QColor(shot.pixel(10, labelRowY)) != QColor(Qt::black));
    // The diagonal runs from its first point to its second one.
    QCOMPARE(QColor(shot.pixel(twipsToPixelsX(&window, 1500), twipsToPixelsY(&window, 3000))),
             QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(twipsToPixelsX(&window, 150), twipsToPixelsY(&window, 1500))),
             QColor(Qt::red));
    // A line is mere decoration: it must neither take the focus nor catch clicks meant for what
    // lies around it.
    QCOMPARE(over->focusPolicy(), Qt::NoFocus);
    QVERIFY(over->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Widgets, palettes and fonts need the QApplication that this main function creates.
QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
