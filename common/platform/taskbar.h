#pragma once

class QWidget;

namespace orv::platform {

// Keeps a top-level window that is not yet shown out of the task bar and the pager, without
// making it a dialog or tool window of another (on X11 through its _NET_WM_STATE; elsewhere
// nothing).
void keepOutOfTaskBar(QWidget* window);

} // namespace orv::platform
