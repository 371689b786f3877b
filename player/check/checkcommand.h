#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// orvello --check: quiz files checked from the command line, without a window.
namespace orv::player::check {

struct CheckRun {
    QByteArray standardOutput; // the problems, one a line, and a summary line for each file
    QByteArray standardError;  // files and folders that could not be read
    int exitCode = 0;          // 0 no errors, 1 errors, 2 a file or folder could not be read
};

// Checks each quiz file given, and every ".orv" file in each folder given (as the player's file
// list shows them), each read with ReadTextFile as the player reads it. A problem is printed as
// "FILE:LINE:COLUMN: error: MESSAGE" or "…: warning: …", in the order of the file, the file
// named as it was given; the messages are Japanese or English. Relative names are taken from
// currentFolder.
CheckRun runCheck(const QStringList& given, const QString& currentFolder, bool japanese);

// Writes the run's texts to standard output and standard error; returns its exit code.
int finish(const CheckRun& run);

} // namespace orv::player::check
