#pragma once

#include "common/platform/elementtable.h"

namespace orv::player::about {

// The About box's elements, in twips of the box: the icon, the program's title and version,
// the notice and OK.
inline constexpr platform::Element kElements[] = {
    // name, parent, kind, left, top, width, height, caption, accessible name, description, tab
    {"cmdOK", "client", platform::ElementKind::Button, 4245, 2400, 1380, 345, "OK", nullptr,
     nullptr, 1},
    {"picIcon", "client", platform::ElementKind::Label, 240, 120, 540, 540, nullptr,
     "orvello のアイコン"},
    {"lblTitle", "client", platform::ElementKind::Label, 1080, 120, 2520, 285},
    {"lblVersion", "client", platform::ElementKind::Label, 1080, 480, 810, 225},
    {"Text1", "client", platform::ElementKind::TextBox, 1080, 960, 4335, 1335,
     "orvello 問題ファイルで学ぶテストプレーヤー\n"
     "(C) 2026 orvello プロジェクト\n"
     "\n"
     "成績表は問題ファイルの横に書き出します。",
     "著作権表示", "このプログラムについてのお知らせです", 2},
    {"Label1", "client", platform::ElementKind::Label, 3480, 480, 870, 240, "orvello"},
};

} // namespace orv::player::about
