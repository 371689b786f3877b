// The editor window's element table as JSON, which the build writes for the tools that drive
// the window from outside: exportelements FILE.json
#include "common/platform/elementexport.h"
#include "editor/window/elements.h"

int main(int argc, char** argv) {
    using namespace orv::editor::window;
    return orv::platform::exportElementTable(argc, argv, kElements, kClientSize);
}
