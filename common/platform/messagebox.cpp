#include "common/platform/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>

#include <utility>

namespace orv::platform {

namespace {

MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case BoxWarning:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The widest a box may be: the limit up to which QMessageBox itself lets a box grow, so that
// its own sizing (again when the details are shown) agrees with the box's.
int widthLimit(const QScreen* screen) {
    const QSize size = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return size.width() <= 1024 ? size.width() * 9 / 10 : qMin(size.width() - 480, 1000);
}

int heightLimit(const QScreen* screen, const QFontMetrics& fm) {
    const int height = screen ? screen->availableGeometry().height() : 768;
    // The window manager's title bar and frame come on top.
    return height * 9 / 10 - 3 * fm.height();
}

// The text with a line break after each sentence of a line wider than the width; lines that
// fit, and a line of one sentence, stay as they are.
QString breakAtSentences(const QString& text, const QFontMetrics& fm, int width) {
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[。！？])(?=.)"));
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (fm.horizontalAdvance(line) <= width) {
            out << line;
            continue;
        }
        for (QString sentence : line.split(sentenceEnd)) {
            // The space that followed a sentence starts no line.
            out << sentence.remove(QRegularExpression(QStringLiteral("^[ 　]+")));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// A message box as wide as its title and its longest line, so that no sentence is broken while
// the screen has room for it; a text too tall for the screen scrolls inside a box that fits the
// screen, its OK button on the screen.
class FittedBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Sets the text, sized for the screen; call with the title set.
    void setFittedText(const QString& text, const QScreen* screen) {
        m_grid = qobject_cast<QGridLayout*>(layout());
        m_label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!m_grid || !m_label) {
            setText(text);
            return;
        }
        m_screen = screen;
        const int maxWidth = widthLimit(screen);
        const QFontMetrics fm(m_label->font());
        m_maxHeight = heightLimit(screen, fm);

        // What the box needs beside the text (icon, margins): its width with the label at a
        // known width, less that width.
        constexpr int probe = 4000;
        m_label->setWordWrap(false);
        m_label->setMinimumWidth(probe);
        m_grid->activate();
        const int besides = m_grid->totalMinimumSize().width() - probe;
        m_label->setMinimumWidth(0);
        // A few characters to spare, so that rounding never pushes the last one over.
        const int spare = 2 * fm.averageCharWidth();

        // A line too wide for the screen is broken after its sentences first, so that no
        // sentence loses its last characters to a line of their own.
        const QString shown = breakAtSentences(text, fm, maxWidth - besides - spare);
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QList<int> widths;
        widths.reserve(lines.size());
        int longest = 0;
        for (const QString& line : lines) {
            widths << fm.horizontalAdvance(line);
            longest = qMax(longest, widths.last());
        }
        longest += spare;

        // The title: the window manager draws it bold, beside its buttons and an icon.
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics tfm(titleFont);
        const int titleWidth = tfm.horizontalAdvance(windowTitle()) + 8 * tfm.height();

        const int labelWidth = qMin(qMax(longest, titleWidth - besides), maxWidth - besides);
        m_width = besides + labelWidth;
        qint64 lineCount = 0; // wrapped, as the label would show them
        for (int w : widths)
            lineCount += qMax(1, (w + labelWidth - 1) / qMax(1, labelWidth));
        if (lineCount * fm.lineSpacing() <= m_maxHeight - 8 * fm.height()) {
            setText(shown);
            m_label->setWordWrap(true);
            m_label->setMinimumWidth(labelWidth);
            sizeNow();
            return;
        }

        // Too tall: a read-only text view in the label's place scrolls the text; the label,
        // which would lay out the whole text at every change of the box, stays empty.
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_grid->getItemPosition(m_grid->indexOf(m_label), &row, &column, &rowSpan, &columnSpan);
        m_grid->removeWidget(m_label);
        m_label->hide();
        auto* view = new QPlainTextEdit(this);
        view->setObjectName(QStringLiteral("orvMessageText"));
        view->setReadOnly(true);
        view->setFrameShape(QFrame::NoFrame);
        view->setFont(m_label->font());
        view->setBackgroundRole(QPalette::Window);
        view->viewport()->setBackgroundRole(QPalette::Window);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setPlainText(text);
        view->setAccessibleName(windowTitle());
        const int scrollBar = view->verticalScrollBar()->sizeHint().width();
        const int viewWidth = qMin(labelWidth + scrollBar, maxWidth - besides);
        view->setMinimumWidth(viewWidth);
        m_grid->addWidget(view, row, column, rowSpan, columnSpan);
        m_width = besides + viewWidth;
        m_scrolls = true;
        sizeNow();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box its own way first
        if (!m_label)
            return;
        applySize();
        // Placed before it had its size: centred again, over the window, within the screen.
        const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect area = m_screen ? m_screen->availableGeometry() : QRect();
        QRect placed(QPoint(), size());
        placed.moveCenter(over ? over->frameGeometry().center() : area.center());
        if (area.isValid()) {
            const int titleBar = 2 * fontMetrics().height();
            placed.moveLeft(qBound(area.left(), placed.left(), area.right() - width()));
            placed.moveTop(qBound(area.top() + titleBar, placed.top(), area.bottom() - height()));
        }
        move(placed.topLeft());
    }

    // QMessageBox sizes itself again whenever its layout changes (the details shown, a font).
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && m_label)
            applySize();
        return handled;
    }

private:
    // The box takes its size before its window is created, so that the window system never
    // sees the window at another size first.
    void sizeNow() {
        QEvent request(QEvent::LayoutRequest); // QMessageBox sizes itself on it, then applySize
        QCoreApplication::sendEvent(this, &request);
    }

    void applySize() {
        if (m_scrolls) {
            setFixedSize(qMax(m_width, width()), m_maxHeight);
            return;
        }
        if (width() < m_width) {
            const int h =
                m_grid->hasHeightForWidth() ? m_grid->totalHeightForWidth(m_width) : height();
            setFixedSize(m_width, qMin(h, m_maxHeight));
        }
    }

private:
    QGridLayout* m_grid = nullptr;
    QLabel* m_label = nullptr;
    const QScreen* m_screen = nullptr;
    int m_width = 0;
    int m_maxHeight = 0;
    bool m_scrolls = false;
};

} // namespace

void MsgBox(QWidget* parent, const QString& text, const QString& title, int style,
            const QString& details) {
    if (hook()) {
        hook()(MessageBoxCall{parent, text, title, style, details});
        return;
    }
    FittedBox box(parent);
    box.setObjectName(QStringLiteral("orvMessageBox"));
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(style));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (!details.isEmpty())
        box.setDetailedText(details);
    const QWidget* anchor = parent ? parent->window() : nullptr;
    box.setFittedText(text, anchor && anchor->screen() ? anchor->screen()
                                                       : QGuiApplication::primaryScreen());
    box.exec();
}

void setMessageBoxHook(MessageBoxHook h) {
    hook() = std::move(h);
}

QString failureText(const core::Failure& failure) {
    QString text = failure.what;
    if (!failure.path.isEmpty())
        text += QStringLiteral("\n\n場所：") + QDir::toNativeSeparators(failure.path);
    if (!failure.reason.isEmpty())
        text += (failure.path.isEmpty() ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
                QStringLiteral("理由：") + failure.reason;
    return text;
}

void reportFailure(QWidget* parent, const core::Failure& failure, const QString& details) {
    MsgBox(parent, failureText(failure), QStringLiteral("エラー"), BoxWarning, details);
}

} // namespace orv::platform
