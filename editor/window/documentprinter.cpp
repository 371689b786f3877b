/*
 * Prints texts one after another into a single print document, on the default printer or as a PDF
 * file. print() opens the document if none is open and splits the text into lines; printLine()
 * wraps each and draws its rows at m_y, going to a new page when a row no longer fits. A document
 * counts as open while m_painter is active. The painter must end before the QPrinter it paints on
 * is destroyed, and both finish() and abandon() keep to that order.
 */
#include "editor/window/documentprinter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

namespace orv::editor::window {

static const QString kNoPrinter =
    QStringLiteral("既定のプリンターがないため、印刷できません。プリンターを設定してください。");
static const QString kCannotBegin = QStringLiteral("印刷を始められませんでした。");
static const QString kPrinterFailed = QStringLiteral("印刷中にプリンターでエラーが起きました。");
static const QString kCannotFinish =
    QStringLiteral("印刷を終えてプリンターに送ることができませんでした。");

DocumentPrinter::DocumentPrinter() = default;

// A failure here has nobody left to be told, so the status is dropped.
DocumentPrinter::~DocumentPrinter() {
    (void)finish();
}

void DocumentPrinter::setOutputFile(const QString& pdfPath) {
    m_outputFile = pdfPath;
}

orv::core::Status DocumentPrinter::begin() {
    if (m_outputFile.isEmpty()) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (printer.isNull())
            return orv::core::Failure{kNoPrinter, {}, {}};
        m_printer = std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_outputFile);
    }
    m_printer->setDocName(QStringLiteral("カルドリン"));
    m_printer->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    if (!m_painter.begin(m_printer.get())) {
        // Read before the reset, which destroys the printer; the error paths below do the same.
        const QString name = m_printer->printerName();
        m_printer.reset();
        return orv::core::Failure{kCannotBegin, m_outputFile, name};
    }
    // Reset only here and at a page break, so the next print() goes on below the last one.
    m_y = 0;
    return orv::core::success();
}

void DocumentPrinter::abandon() {
    if (m_painter.isActive())
        m_painter.end();
    m_printer.reset();
}

orv::core::Status DocumentPrinter::print(const QString& text, const QFont& font) {
    if (!m_painter.isActive()) {
        orv::core::Status begun = begin();
        if (!begun)
            return begun;
    }
    // Bound to the printer, so that the point size is worked out at its resolution and not the
    // screen's.
    const QFont deviceFont(font, m_printer.get());
    // Every line end of the text, CR LF, a lone CR or a lone LF, starts a printed line; the
    // item's own line end follows the last one.
    qsizetype from = 0;
    // Runs one past the last character, so the text's end closes a line too: "a\r\nb" prints "a"
    // and "b", "a\n" prints "a" and an empty line, and an empty text one empty line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        printLine(text.mid(from, i - from), deviceFont);
        if (i + 1 < text.size() && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    if (m_printer->printerState() == QPrinter::Error) {
        const QString name = m_printer->printerName();
        // The whole document is given up; the next print() begins a new one.
        abandon();
        return orv::core::Failure{kPrinterFailed, m_outputFile, name};
    }
    return orv::core::success();
}

void DocumentPrinter::printLine(const QString& line, const QFont& font) {
    const QRectF page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    QTextLayout layout(line, font, m_printer.get());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(QFontMetricsF(font, m_printer.get()).horizontalAdvance(u' ') * 8);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine textLine = layout.createLine(); textLine.isValid();
         textLine = layout.createLine()) {
        textLine.setLineWidth(page.width());
        textLine.setPosition(QPointF(0, height));
        height += textLine.height();
    }
    layout.endLayout();

    m_painter.setFont(font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine textLine = layout.lineAt(i);
        // With 1000 pixels of page and m_y at 950, a row 60 high starts a new page. At the top of
        // a page a row is drawn even if it is too high, since another page would help nothing.
        if (m_y > 0 && m_y + textLine.height() > page.height()) {
            m_printer->newPage();
            m_y = 0;
        }
        // draw() adds the row's own y in the layout, so that is taken off first: after a page
        // break a row at 120 is drawn from -120 and lands at 0.
        textLine.draw(&m_painter, QPointF(0, m_y - textLine.y()));
        m_y += textLine.height();
    }
}

orv::core::Status DocumentPrinter::finish() {
    if (!m_painter.isActive())
        return orv::core::success();
    const QString name = m_printer->printerName();
    // end() comes first, so that the state read after it includes errors from closing the
    // document.
    const bool ended = m_painter.end() && m_printer->printerState() != QPrinter::Error;
    m_printer.reset();
    if (!ended)
        return orv::core::Failure{kCannotFinish, m_outputFile, name};
    return orv::core::success();
}

} // namespace orv::editor::window
