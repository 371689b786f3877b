// The elements whose text colour the windows fix, read from their pictures under light and dark
// palettes: on a dark palette every one keeps 4.5:1, on a light one it keeps its own colour.
#include "tests/player/window/playerfixture.h"

#include "common/platform/contrast.h"
#include "player/about/frmabout.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QTemporaryDir>

using orv::platform::contrastRatio;
using orv::testsupport::writeBytes;

namespace {

QPalette darkPalette(const QColor& window, const QColor& base) {
    QPalette p(QColor(Qt::white), window, window.lighter(150), window.darker(150), window,
               QColor(Qt::white), QColor(Qt::white), base, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

struct Measured {
    QColor background; // the commonest colour
    QColor text;       // the colour that stands out most from it, in enough pixels to be text
    double contrast = 0;
};

// What a user sees of the element: its picture without the frame.
Measured measure(QWidget* element) {
    const QImage picture = element->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = QRect(QPoint(0, 0), picture.size()).adjusted(4, 4, -4, -4);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y)];
    Measured m;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            m.background = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrastRatio(QColor(it.key()), m.background);
        if (it.value() >= 8 && c > m.contrast) {
            m.contrast = c;
            m.text = QColor(it.key());
        }
    }
    return m;
}

} // namespace

class tst_DarkPalette : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QPalette m_startPalette;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeBytes(m_dir.filePath(QStringLiteral("capitals.orv")), kWorkedExample);
        m_startPalette = QApplication::palette();
    }
    void cleanup() { QApplication::setPalette(m_startPalette); }

    void contrast_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("element");
        // The colour the element is given on a light palette; it is kept there.
        QTest::addColumn<QColor>("fixed");

        const struct {
            const char* name;
            QColor colour;
        } elements[] = {{"Text2", QColor(255, 0, 0)},
                        {"Text3", QColor(0, 0, 255)},
                        {"Label3", QColor(128, 0, 0)},
                        {"lblTitle", QColor(0, 0, 0)}};
        const struct {
            const char* name;
            QPalette palette;
        } palettes[] = {
            {"light", QApplication::style()->standardPalette()},
            {"dark grey", darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a))},
            {"black", darkPalette(QColor(0, 0, 0), QColor(0, 0, 0))},
            {"dark blue", darkPalette(QColor(0x1e, 0x22, 0x3c), QColor(0x10, 0x14, 0x28))},
        };
        for (const auto& p : palettes)
            for (const auto& e : elements)
                QTest::addRow("%s, %s", p.name, e.name) << p.palette << e.name << e.colour;
    }
    void contrast() {
        QFETCH(QPalette, palette);
        QFETCH(QString, element);
        QFETCH(QColor, fixed);
        QApplication::setPalette(palette);

        PlayerFixture f(m_dir.path());
        f.clickFile(QStringLiteral("capitals.orv"));
        QWidget* shown = nullptr;
        std::unique_ptr<orv::player::about::frmAbout> about;
        if (element == QLatin1String("lblTitle")) {
            about = std::make_unique<orv::player::about::frmAbout>();
            about->show();
            shown = about->findChild<QWidget*>(element);
        } else if (element == QLatin1String("Label3")) {
            f.click("Command2");
            f.onBox = nullptr;
            shown = f.find<QWidget>("Label3");
        } else {
            shown = f.find<QWidget>(qPrintable(element));
        }
        QVERIFY(shown);
        QVERIFY(shown->isVisible());

        const Measured m = measure(shown);
        // For a person to look at: ORV_SAVE_PICTURES=folder keeps every picture measured.
        if (const QString keep = qEnvironmentVariable("ORV_SAVE_PICTURES"); !keep.isEmpty())
            shown->window()->grab().save(
                keep + QLatin1Char('/') +
                QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), '_') +
                QStringLiteral(".png"));
        qInfo("text %s on %s: %.2f:1", qPrintable(m.text.name()), qPrintable(m.background.name()),
              m.contrast);
        if (palette.color(QPalette::Window).lightnessF() > 0.5) {
            // Smoothed edges leave the inner pixels within a step or two of the colour.
            const int off =
                qMax(qMax(qAbs(m.text.red() - fixed.red()), qAbs(m.text.green() - fixed.green())),
                     qAbs(m.text.blue() - fixed.blue()));
            QVERIFY2(off <= 8, qPrintable(m.text.name()));
        } else {
            QVERIFY2(m.contrast >= orv::platform::kReadableContrast,
                     qPrintable(QString::number(m.contrast)));
            // The colour keeps its hue: a red title stays red.
            if (fixed.hsvHue() >= 0)
                QVERIFY2(qAbs(m.text.hsvHue() - fixed.hsvHue()) <= 12, qPrintable(m.text.name()));
        }
    }
};

QTEST_MAIN(tst_DarkPalette)
#include "tst_darkpalette.moc"
