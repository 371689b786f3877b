#pragma once

#include "common/platform/elementtable.h"

namespace orv::player::window {

// The player window's elements, in twips of the client area. Before a test: the folder panel
// at the top, the quiz's title and author below it, Start and End. During a test, in the same
// place: the question number, the question, the answer box and Answer. Text6 and Text7 hold
// the test's state and are never shown.
inline constexpr platform::ClientSize kClientSize{4695, 4995};

inline constexpr platform::Element kElements[] = {
    // name, parent, kind, left, top, width, height, caption, accessible name, description, tab
    {"Label1", "client", platform::ElementKind::Label, 360, 120, 885, 180, "ファイル名："},
    {"Drive1", "client", platform::ElementKind::Own, 0, 120, 1815, 300, nullptr, "ドライブ",
     "問題ファイルのあるドライブを選びます", 6},
    {"Dir1", "client", platform::ElementKind::Own, 0, 480, 1815, 1560, nullptr, "フォルダー",
     "問題ファイルのあるフォルダーを開きます。ダブルクリックで開きます", 3},
    {"File1", "client", platform::ElementKind::Own, 1920, 120, 2775, 1890, nullptr, "問題ファイル",
     "開いているフォルダーの問題ファイル (.orv) です。選ぶと読みこみます", 4},
    {"Line1", "client", platform::ElementKind::Line, 0, 0, 4680, 0},
    {"Line2", "client", platform::ElementKind::Line, 0, 2280, 4680, 0},
    {"Label2", "client", platform::ElementKind::Label, 1800, 2400, 810, 180, "テスト情報"},
    {"Text2", "client", platform::ElementKind::LineEdit, 0, 2640, 4695, 495, nullptr,
     "テストのタイトル", "読みこんだ問題ファイルのタイトルです", 7},
    {"Text3", "client", platform::ElementKind::LineEdit, 0, 3360, 4695, 375, nullptr, "作者名",
     "読みこんだ問題ファイルの作者名です", 8},
    {"Command2", "client", platform::ElementKind::Button, 1560, 3840, 1575, 375, "開始", nullptr,
     nullptr, 1},
    {"Line3", "client", platform::ElementKind::Line, 0, 4320, 4680, 0},
    {"Command3", "client", platform::ElementKind::Button, 1800, 4440, 1095, 495, "終了", nullptr,
     nullptr, 2},
    {"Label3", "client", platform::ElementKind::Label, 240, 120, 240, 495, "1"},
    {"Label4", "client", platform::ElementKind::Label, 720, 120, 960, 495, "問目"},
    {"Text4", "client", platform::ElementKind::TextBox, 360, 600, 3975, 3255, nullptr, "問題",
     "いま答える問題の文です", 10},
    {"Text5", "client", platform::ElementKind::LineEdit, 360, 3960, 3975, 375, nullptr, "解答",
     "答えを入力して「回答」ボタンを押します", 9},
    {"Command4", "client", platform::ElementKind::Button, 1680, 4440, 1335, 495, "回答", nullptr,
     nullptr, 5},
    {"Text6", "client", platform::ElementKind::Own, 4320, 120, 255, 270},
    {"Text7", "client", platform::ElementKind::Own, 120, 1680, 255, 270},
};

// Label4's place in the table: it moves right when the question number grows, never left.
inline constexpr int kLabel4Left = 720;

} // namespace orv::player::window
