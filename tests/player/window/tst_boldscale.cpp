// The player's bold texts keep their weight on a screen with a device pixel ratio of 2, as at 1.

#include "common/platform/program.h"
#include "common/platform/scaledbold.h"
#include "player/about/frmabout.h"
#include "player/window/form1.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QImage rendered(QWidget* widget, qreal ratio) {
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget->render(&image);
    return image;
}

// How much the text changes the widget's picture: the widget rendered with its text against
// the same widget without it.
double ink(QWidget* widget, const QString& text, qreal ratio) {
    widget->setProperty("text", QString());
    const QImage empty = rendered(widget, ratio);
    widget->setProperty("text", text);
    const QImage full = rendered(widget, ratio);
    double sum = 0;
    for (int y = 0; y < full.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(empty.constScanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            sum += qAbs(qRed(a[x]) - qRed(b[x])) + qAbs(qGreen(a[x]) - qGreen(b[x])) +
                   qAbs(qBlue(a[x]) - qBlue(b[x]));
        }
    }
    return sum;
}

// The text's ink in the widget's bold font over its ink in the same font at regular weight.
double boldOverRegular(QWidget* widget, const QString& text, qreal ratio) {
    const QFont bold = widget->font();
    QFont regular = bold;
    regular.setWeight(QFont::Normal);
    widget->setFont(regular);
    const double thin = ink(widget, text, ratio);
    widget->setFont(bold);
    const double thick = ink(widget, text, ratio);
    return thin > 0 ? thick / thin : 0;
}

} // namespace

class BoldScaleTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<orv::player::window::Form1> m_window;
    std::unique_ptr<orv::player::about::frmAbout> m_about;

private slots:
    void initTestCase() {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_window = std::make_unique<orv::player::window::Form1>();
        m_about = std::make_unique<orv::player::about::frmAbout>();
    }

    void cleanupTestCase() {
        m_about.reset();
        m_window.reset();
    }

    // The editor that the player starts is not handed the setting.
    void settingNotPassedOn() { QVERIFY(!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE")); }

    void limit_data() {
        QTest::addColumn<int>("fromPixels");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("limit");
        QTest::newRow("ratio 1: Qt's own") << 19 << 1.0 << 0;
        QTest::newRow("ratio 1.25") << 19 << 1.25 << 23;
        QTest::newRow("ratio 1.5") << 19 << 1.5 << 28;
        QTest::newRow("ratio 2") << 19 << 2.0 << 37;
        QTest::newRow("ratio 3") << 19 << 3.0 << 56;
        QTest::newRow("ratio 4: over Qt's own, which draws it as outlines") << 19 << 4.0 << 0;
    }

    // The smallest bold text is drawn as outlines, the size below it still through the cache.
    void limit() {
        QFETCH(int, fromPixels);
        QFETCH(qreal, ratio);
        QFETCH(int, limit);
        QCOMPARE(orv::platform::outlineGlyphSizeFor(fromPixels, ratio), limit);
        if (limit != 0) {
            QVERIFY(fromPixels * ratio > limit);
            QVERIFY((fromPixels - 1) * ratio <= limit);
        }
    }

    void weight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("title Text2") << "Text2" << QStringLiteral("都道府県庁所在地");
        QTest::newRow("author Text3") << "Text3" << QStringLiteral("地理クラブ");
        QTest::newRow("About box's lblTitle") << "lblTitle" << QStringLiteral("ORVELLO1.11");
    }

    void weight() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* widget = m_window->findChild<QLineEdit*>(name);
        if (!widget)
            widget = m_about->findChild<QLabel*>(name);
        QVERIFY(widget);
        QVERIFY(widget->font().bold());
        const double atOne = boldOverRegular(widget, text, 1.0);
        const double atTwo = boldOverRegular(widget, text, 2.0);
        // Bold shows: its strokes are clearly heavier than the regular ones.
        QVERIFY2(atOne > 1.3, qPrintable(QString::number(atOne)));
        QVERIFY2(qAbs(atTwo - atOne) <= 0.1 * atOne,
                 qPrintable(QStringLiteral("bold over regular: %1 at ratio 1, %2 at ratio 2")
                                .arg(atOne)
                                .arg(atTwo)));
    }
};

int main(int argc, char** argv) {
    // A screen of ratio 2. On an X server of the test's own (tests/tools/with-x.sh) as a user
    // sets it, with Xft.dpi 192 in the server's resources; elsewhere through Qt's scale factor.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")) {
        if (QProcess::execute(QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("-f"),
                               QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                               QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                               QStringLiteral("Xft.dpi:\t192\n")}) != 0) {
            qCritical("xprop could not set Xft.dpi");
            return 1;
        }
    } else {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    QApplication app(argc, argv);
    orv::platform::setupApplication(app);
    // As the player's main() does.
    orv::platform::keepBoldWhenScaled(14.25);
    BoldScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boldscale.moc"
