#include "common/platform/contrast.h"

#include <cmath>

namespace orv::platform {

namespace {

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Below this luminance white gives more contrast than black: the background is dark.
constexpr double kDarkBelow = 0.179;

// A little above the threshold, so that the colour as drawn (8 bits a channel, smoothed edges)
// still reads 4.5:1.
constexpr double kAimedContrast = kReadableContrast + 0.2;

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& text, const QColor& background) {
    if (!text.isValid() || !background.isValid() || luminance(background) >= kDarkBelow ||
        contrastRatio(text, background) >= kReadableContrast)
        return text;
    // Lightness in small steps: the first that reads keeps as much of the colour as it can.
    const QColor hsl = text.toHsl();
    for (int step = 1; step <= 100; ++step) {
        const double lightness = hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 100.0;
        const QColor lighter =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
        if (contrastRatio(lighter, background) >= kAimedContrast)
            return lighter;
    }
    return QColor(Qt::white);
}

} // namespace orv::platform
