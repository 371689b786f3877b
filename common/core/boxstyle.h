#pragma once

namespace orv::core {

// Message box styles: 0 an OK button only, 48 OK with the warning icon. The logic names the
// style of a box it asks for; the platform layer shows it.
enum BoxStyle : int { BoxPlain = 0, BoxWarning = 48 };

} // namespace orv::core
