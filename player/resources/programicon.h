#pragma once

#include <QIcon>
#include <QPixmap>

namespace orv::player::resources {

// The program's icon, 32 × 32 in 16 colours, shared by the main window and the About box.
QIcon programIcon();
QPixmap programPixmap();

} // namespace orv::player::resources
