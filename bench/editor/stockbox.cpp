// stockbox FILE
//
// The peer of kardo's document box for end-to-end timings: a stock QPlainTextEdit without
// wrapping, in kardo's font, holding FILE read as kardo reads it (ReadTextFile), in a window
// captioned "stockbox - " and the file's name. Its accessible name is "stock".

#include "common/textfile/textfile.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QPlainTextEdit>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stockbox FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto text = orv::textfile::ReadTextFile(path);
    if (!text) {
        std::fprintf(stderr, "stockbox: %s cannot be read\n", argv[1]);
        return 1;
    }
    QPlainTextEdit box;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setFont(QFont(QStringLiteral("IPAGothic"), 11));
    box.setAccessibleName(QStringLiteral("stock"));
    box.setPlainText(text.value());
    box.setWindowTitle(QStringLiteral("stockbox - ") + QFileInfo(path).fileName());
    box.resize(790, 353);
    box.show();
    return app.exec();
}
