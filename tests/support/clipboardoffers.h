#pragma once

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

// What a clipboard, the primary selection or a drag can offer a text box, and the ways in which
// a user hands it over: for tests that paste and drop into the windows' real elements.
namespace orv::testsupport {

enum class Offer {
    Cleared,    // nobody holds the clipboard
    NoFormats,  // data that offers no format at all
    Picture,    // only an image
    Urls,       // only URLs
    Html,       // only rich text, no plain text
    Huge,       // a long text
    Nuls,       // text with NUL characters
    PrivateUse, // text with private-use characters
};

enum class Way { CtrlV, ShiftInsert, MiddleClick, Drop };

inline const char* name(Offer offer) {
    switch (offer) {
    case Offer::Cleared:
        return "cleared";
    case Offer::NoFormats:
        return "no formats";
    case Offer::Picture:
        return "picture";
    case Offer::Urls:
        return "URLs";
    case Offer::Html:
        return "HTML";
    case Offer::Huge:
        return "huge text";
    case Offer::Nuls:
        return "NULs";
    case Offer::PrivateUse:
        return "private use";
    }
    return "?";
}

inline const char* name(Way way) {
    switch (way) {
    case Way::CtrlV:
        return "Ctrl+V";
    case Way::ShiftInsert:
        return "Shift+Insert";
    case Way::MiddleClick:
        return "middle click";
    case Way::Drop:
        return "drop";
    }
    return "?";
}

inline constexpr Offer kOffers[] = {Offer::Cleared, Offer::NoFormats, Offer::Picture,
                                    Offer::Urls,    Offer::Html,      Offer::Huge,
                                    Offer::Nuls,    Offer::PrivateUse};
inline constexpr Way kWays[] = {Way::CtrlV, Way::ShiftInsert, Way::MiddleClick, Way::Drop};

// The text that an offer holds: null when it holds none. A multi-line offer has LF line ends;
// a one-line offer (for one-line boxes) has none, and its long text is `hugeLength` long.
inline QString offeredText(Offer offer, bool multiLine, qsizetype hugeLength) {
    switch (offer) {
    case Offer::Cleared:
    case Offer::NoFormats:
    case Offer::Picture:
    case Offer::Urls:
    case Offer::Html:
        return {};
    case Offer::Huge: {
        const QString piece = multiLine ? QStringLiteral("問題 No.1: 東京 Tokyo ｶﾀｶﾅ\n")
                                        : QStringLiteral("問題No.1:東京Tokyoｶﾀｶﾅ ");
        QString text;
        text.reserve(hugeLength);
        while (text.size() + piece.size() <= hugeLength)
            text += piece;
        text += QString(hugeLength - text.size(), QLatin1Char('x'));
        return text;
    }
    case Offer::Nuls:
        return multiLine ? QStringLiteral("a\0b\n\0\0漢字\0").append(QChar(0))
                         : QStringLiteral("a\0b\0\0漢字\0").append(QChar(0));
    case Offer::PrivateUse:
        // The code page's user-defined area (U+E000-U+E757) and private use beyond it.
        return QStringLiteral("\uE000\uE757外字\uF8FF") + QString::fromUcs4(U"\U000F0000") +
               (multiLine ? QStringLiteral("\n\uE001") : QStringLiteral("\uE001"));
    }
    return {};
}

// New data for the offer; null for Cleared.
inline QMimeData* makeData(Offer offer, bool multiLine, qsizetype hugeLength) {
    if (offer == Offer::Cleared)
        return nullptr;
    auto* data = new QMimeData;
    switch (offer) {
    case Offer::Picture: {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        break;
    }
    case Offer::Urls:
        data->setUrls({QUrl(QStringLiteral("https://example.invalid/quiz.orv")),
                       QUrl(QStringLiteral("mailto:someone@example.invalid"))});
        break;
    case Offer::Html:
        data->setHtml(QStringLiteral("<b>太字</b>"));
        break;
    case Offer::Cleared:
    case Offer::NoFormats:
        break;
    default:
        data->setText(offeredText(offer, multiLine, hugeLength));
    }
    return data;
}

// Puts the offer on the clipboard (Ctrl+V, Shift+Insert) or the primary selection (middle
// click). Cleared gives the clipboard up, so that no one holds it.
inline void offer(Offer what, QClipboard::Mode mode, bool multiLine, qsizetype hugeLength) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QMimeData* data = makeData(what, multiLine, hugeLength))
        clipboard->setMimeData(data, mode);
    else
        clipboard->clear(mode);
}

// Whether the platform has a primary selection for middle clicks (X has, offscreen has not).
inline bool hasSelection() {
    return QGuiApplication::clipboard()->supportsSelection();
}

// Hands the offer to `target` as the user would: the keys to the focused box, a middle click
// or a drag that ends at `point` of `area` (the widget that takes the mouse: the box itself,
// or its viewport). The caret is where the box puts it before. A drop carries no data for
// Cleared, which no drag can do, so it offers no formats instead.
inline void handOver(Offer what, Way way, QWidget* target, QWidget* area, QPoint point,
                     bool multiLine, qsizetype hugeLength) {
    switch (way) {
    case Way::CtrlV:
        offer(what, QClipboard::Clipboard, multiLine, hugeLength);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::ShiftInsert:
        offer(what, QClipboard::Clipboard, multiLine, hugeLength);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Way::MiddleClick:
        offer(what, QClipboard::Selection, multiLine, hugeLength);
        QTest::mouseClick(area, Qt::MiddleButton, {}, point);
        break;
    case Way::Drop: {
        std::unique_ptr<QMimeData> data(makeData(what, multiLine, hugeLength));
        if (!data)
            data = std::make_unique<QMimeData>();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDragMoveEvent move(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent drop(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        break;
    }
    }
}

} // namespace orv::testsupport

// Both go into test data tables.
Q_DECLARE_METATYPE(orv::testsupport::Offer)
Q_DECLARE_METATYPE(orv::testsupport::Way)
