/*
 * Sets SIGXFSZ to be ignored process-wide, where the platform defines it.
 */
#include "common/textfile/processlimits.h"

#include <QtGlobal>

#include <csignal>

namespace orv::textfile {

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace orv::textfile
