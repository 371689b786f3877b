#pragma once

#include <QColor>

namespace orv::platform {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white), as the web's
// accessibility guidelines define it from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

// The smallest contrast that keeps text readable: 4.5:1.
inline constexpr double kReadableContrast = 4.5;

// The colour in which a fixed text colour is drawn on a background. On a light background (the
// kind that the fixed colours were chosen for) the colour is kept as it is. On a dark one (a dark
// theme's palette), where it would be too faint, it is made lighter in the same hue until it
// keeps 4.5:1.
QColor readableOn(const QColor& text, const QColor& background);

} // namespace orv::platform
