// kardo_sample FILE MB: writes the generated code page 932 text of about MB megabytes (the
// same text for the same size) to FILE, with the needle "NEEDLE-NEAR-THE-END" on its last but
// one line.

#include "bench/sampletext.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kardo_sample FILE MB\n");
        return 2;
    }
    const qsizetype size = qsizetype(std::atof(argv[2]) * 1000 * 1000);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (size <= 0 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kardo_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    const QByteArray text = orv::bench::sampleText(size) +
                            "NEEDLE-NEAR-THE-END \x8C\x9F\x8D\xF5\r\n\x8D\xC5\x8C\xE3\r\n";
    if (file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "kardo_sample: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
