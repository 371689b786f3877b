#pragma once

#include <QString>
#include <QStringList>

class QLocale;

namespace orv::cli {

// What a program's command line accepts: one optional file, --help and --version, and for the
// player --check with files and folders. The texts are given in Japanese and in English; the
// user's locale picks one.
struct Program {
    QString name;    // "orvello", as the user types it
    QString version; // "1.11.0"
    QString fileJa;  // the file argument in the usage line: "問題ファイル"
    QString fileEn;  // "QUIZ-FILE"
    QString aboutJa; // what the program does with the file, a sentence or two
    QString aboutEn;
    bool checks = false; // takes -c, --check
};

Program player(const QString& version);
Program editor(const QString& version);

// The outcome of a command line: start the window (with a file to open, or none), check quiz
// files without a window, or print a text and end with an exit code (0 for --help and
// --version, 2 for a command line that is not understood).
struct Outcome {
    enum class Kind { Start, Exit, Check };
    Kind kind = Kind::Start;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    QString file;        // absolute and clean, in Qt's "/" form; empty when none was given
    QStringList checked; // Check: the files and folders to check, as given (never empty)
};

// Reads the arguments after the program's own name (the arguments Qt has left after taking its
// own options, such as -platform). A relative file is taken from currentFolder.
Outcome parse(const Program& program, const QStringList& arguments, bool japanese,
              const QString& currentFolder);

// parse() on the arguments as main() has them, before a window system is opened, so that every
// answer but Start needs no display: Qt's own options ("-platform NAME", "--display NAME",
// "-style=NAME", "-reverse", …), which QApplication takes out of the arguments later, are passed
// over here.
Outcome parseBeforeDisplay(const Program& program, const QStringList& arguments, bool japanese,
                           const QString& currentFolder);

// The arguments without Qt's own options, as parseBeforeDisplay() reads them. Everything after
// "--" is the program's.
QStringList withoutQtOptions(const QStringList& arguments);

// Whether the user's texts are Japanese.
bool prefersJapanese(const QLocale& locale);
bool prefersJapanese();

// The arguments of main() after the program's name, each as the text of a path on the disk
// (pathFromDisk() in common/textfile/diskpath.h): an argument in UTF-8 is its text, and a file name
// in other bytes (code page 932, as older systems write names) is decoded so that diskPath()
// finds that file again. After QApplication has taken its own options out of argv, these are
// the arguments to parse.
QStringList rawArguments(int argc, char** argv);

// Prints the outcome's texts to standard output and standard error; returns its exit code.
int finish(const Outcome& outcome);

} // namespace orv::cli
