#include "common/platform/scaledbold.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace orv::platform {

namespace {

constexpr char kVariable[] = "QT_MAX_CACHED_GLYPH_SIZE";
constexpr int kQtLimit = 64; // Qt's own, in device pixels

} // namespace

int outlineGlyphSizeFor(int fromPixels, qreal devicePixelRatio) {
    if (devicePixelRatio <= 1.0 || fromPixels <= 0)
        return 0;
    // Qt caches a glyph while its size on the device is at most the limit: the smallest bold
    // text must be just over it.
    const int limit = int(std::ceil(fromPixels * devicePixelRatio)) - 1;
    return limit < kQtLimit ? limit : 0;
}

void keepBoldWhenScaled(qreal fromPoints) {
    if (qEnvironmentVariableIsSet(kVariable))
        return; // the user's own
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int fromPixels = qRound(fromPoints * screen->logicalDotsPerInchY() / 72.0);
    const int limit = outlineGlyphSizeFor(fromPixels, qGuiApp->devicePixelRatio());
    if (limit == 0)
        return;
    qputenv(kVariable, QByteArray::number(limit));
    // Qt reads the limit once, at the first text it draws; draw one, then take the setting out
    // of the environment again, so that the editor that F5 starts does not inherit it.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawText(QPointF(0, 7), QStringLiteral("x"));
    }
    qunsetenv(kVariable);
}

} // namespace orv::platform
