#pragma once

#include "common/platform/elementtable.h"

namespace orv::editor::window {

// The editor window's elements, in twips of the client area (or of their frame): the folder
// panel and the file name at the top left, the buttons beside them, the font size, search and
// font name frames, and the document box below.
inline constexpr platform::ClientSize kClientSize{11880, 8310};

inline constexpr platform::Element kElements[] = {
    // name, parent, kind, left, top, width, height, caption, accessible name, description, tab
    {"Line2", "client", platform::ElementKind::Line, 0, 0, 11880, 0},
    {"Drive1", "client", platform::ElementKind::Own, 120, 360, 2295, 300, nullptr, "ドライブ",
     "フォルダーを選ぶドライブの一覧", 2},
    {"Dir1", "client", platform::ElementKind::Own, 120, 840, 2295, 1140, nullptr, "フォルダー",
     "文書を開いたり保存したりするフォルダーの一覧", 3},
    {"File1", "client", platform::ElementKind::Own, 2520, 360, 2775, 1530, nullptr, "ファイル一覧",
     "選んだフォルダーのファイル。選ぶとその名前がファイル名に入ります", 4},
    {"ファイル名", "client", platform::ElementKind::Label, 5400, 360, 1215, 255,
     "ファイル名(&Z)："},
    {"fbox", "client", platform::ElementKind::LineEdit, 6480, 360, 1815, 270, nullptr, "ファイル名",
     "開く、または保存する文書のファイル名", 5},
    {"Command2", "client", platform::ElementKind::Button, 5520, 720, 735, 375, "開く", nullptr,
     nullptr, 7},
    {"Command3", "client", platform::ElementKind::Button, 6240, 720, 735, 375, "保存", nullptr,
     nullptr, 8},
    {"Command4", "client", platform::ElementKind::Button, 6960, 720, 735, 375, "新規", nullptr,
     nullptr, 9},
    {"Command1", "client", platform::ElementKind::Button, 7680, 720, 735, 375, "印刷", nullptr,
     nullptr, 6},
    {"Frame1", "client", platform::ElementKind::Frame, 8520, 240, 2055, 615, "フォントサイズ"},
    {"T3", "Frame1", platform::ElementKind::LineEdit, 120, 240, 615, 270, "11", "フォントサイズ",
     "文書の文字の大きさ（ポイント）", 12},
    {"Command6", "Frame1", platform::ElementKind::Button, 960, 240, 855, 255, "OK", nullptr,
     nullptr, 13},
    {"検索", "client", platform::ElementKind::Frame, 8520, 1080, 2055, 975, "検索"},
    {"T4", "検索", platform::ElementKind::LineEdit, 120, 240, 1695, 270, nullptr, "検索する文字列",
     "文書の中で探す文字列", 14},
    {"Command7", "検索", platform::ElementKind::Button, 120, 600, 615, 255, "検索", nullptr,
     nullptr, 15},
    {"z", "検索", platform::ElementKind::Label, 840, 600, 495, 255, nullptr, "検索結果",
     "見つかった文字の位置（何文字目か）。見つからないときは 0"},
    {"Label2", "検索", platform::ElementKind::Label, 1320, 600, 615, 255, "文字目"},
    {"フォント", "client", platform::ElementKind::Frame, 5520, 1200, 2895, 975, "フォント名"},
    {"T2", "フォント", platform::ElementKind::LineEdit, 120, 240, 2655, 270, "ＭＳ Ｐゴシック",
     "フォント名", "文書を表示するフォントの名前", 10},
    {"Command5", "フォント", platform::ElementKind::Button, 240, 600, 975, 255, "OK", nullptr,
     nullptr, 11},
    {"T", "client", platform::ElementKind::Own, 0, 2280, 11850, 5295, nullptr, "文書",
     "編集している文書の本文", 1},
};

} // namespace orv::editor::window
