#pragma once

#include "common/platform/elementtable.h"

#include <QByteArray>

#include <span>

namespace orv::platform {

// A window's element table as JSON, for the tools that drive the window from outside (the
// random-input run): the client area's size, then every row in table order with its name,
// parent ("client" or a frame's name), kind, place in twips in its parent and place in the tab
// order.
//   {"client": {"width": 4695, "height": 4995},
//    "elements": [{"name": "Label1", "parent": "client", "kind": "Label", "left": 360, ...}]}
QByteArray elementTableJson(std::span<const Element> table, ClientSize client);

// The main of a program that the build runs to export a window's table: writes it to the file
// that its one argument names. Returns the exit status.
int exportElementTable(int argc, char** argv, std::span<const Element> table, ClientSize client);

} // namespace orv::platform
