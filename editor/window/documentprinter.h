#pragma once

#include "common/core/result.h"

#include <QFont>
#include <QPainter>
#include <QString>

#include <memory>

class QPrinter;

namespace orv::editor::window {

// One print document for the default printer: begun by the first print(), added to by the
// later ones, and handed to the printer by finish(). Each item starts on a new line; long lines
// wrap at the page's width and a full page goes on to the next.
class DocumentPrinter {
public:
    DocumentPrinter();
    ~DocumentPrinter(); // finishes an open print document
    DocumentPrinter(const DocumentPrinter&) = delete;
    DocumentPrinter& operator=(const DocumentPrinter&) = delete;

    // Tests: the next print document is written as a PDF file at the path instead.
    void setOutputFile(const QString& pdfPath);

    // Adds the text, followed by a line end, laid out in the font.
    orv::core::Status print(const QString& text, const QFont& font);

    // Ends the print document and hands it to the printer; nothing when none is open.
    orv::core::Status finish();

    bool isPrinting() const { return m_painter.isActive(); }

private:
    orv::core::Status begin();
    void printLine(const QString& line, const QFont& font);
    void abandon();

    QString m_outputFile;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    qreal m_y = 0; // top of the next line on the current page, in device pixels
};

} // namespace orv::editor::window
