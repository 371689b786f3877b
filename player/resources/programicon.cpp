#include "player/resources/programicon.h"

// The resources live in a static library: register them before the first use.
static void initResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(orvello);
        return true;
    }();
    (void)done;
}

namespace orv::player::resources {

QPixmap programPixmap() {
    initResources();
    return QPixmap(QStringLiteral(":/orvello/orvello.png"));
}

QIcon programIcon() {
    return QIcon(programPixmap());
}

} // namespace orv::player::resources
