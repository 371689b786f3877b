#pragma once

#include "tests/support/testfiles.h"

#include <QByteArray>

// Byte fixtures of the player's tests, which write and read them with the shared helpers.
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

// The sample quiz of the documentation, and its grade report in code page 932 after the
// answers Paris and tokyo.
inline const QByteArray kWorkedExample = "Sample quiz for the player\r\n"
                                         "#title:World capitals\r\n"
                                         "#teacher:Geography club\r\n"
                                         "#mtitle:Before you start\r\n"
                                         "#mwindow:Type each answer in English.\r\n"
                                         "Good luck!;\r\n"
                                         "#1q:What is the capital of France?;\r\n"
                                         "#1a:Paris;\r\n"
                                         "#2q:What is the capital of Japan?;\r\n"
                                         "#2a:Tokyo;\r\n";

inline const QByteArray kWorkedExampleReport = QByteArray::fromHex(
    // 問題ファイルcapitals.orvの成績
    "96e291e8837483408343838b6361706974616c732e6f727682cc90ac90d10d0a"
    // タイトル：World capitals　作者名：Geography club
    "835e83438367838b8146576f726c64206361706974616c7381408dec8ed296bc8146"
    "47656f67726170687920636c75620d0a"
    // No.1:正解
    "4e6f2e313a90b389f00d0a"
    // No.2:不正解。答えは、Tokyo
    "4e6f2e323a957390b389f08142939a82a682cd8141546f6b796f0d0a"
    // 以上
    "88c88fe30d0a");
