/*
 * Runs undo, redo and the clipboard commands on the current edit session, and builds the context
 * menu that calls the same methods. Outgoing text is made by createMimeDataFromSelection() with LF
 * line ends, and incoming text passes through insertFromMimeData(), which gives it CR LF; a lone
 * CR copied and pasted within the box so comes back as CR LF. The methods that edit the text
 * scroll to the caret themselves, whether a key or the menu called them.
 */
#include "editor/window/documentbox.h"

#include "editor/editing/drops.h"
#include "editor/editing/editmenu.h"
#include "editor/editing/lineends.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>

// The document box's undo, clipboard and context menu.
namespace orv::editor::window {

using editing::EditSession;
using Mode = EditSession::Mode;

// Undo and the clipboard

void DocumentBox::undo() {
    // With nothing to undo, the x kept for Up and Down stays; otherwise -1 forgets it, since the
    // caret is about to go elsewhere.
    if (m_session->canUndo())
        m_x = -1;
    // An open composition is ended first; committed after the undo, it would be a new edit on top
    // of the text just brought back.
    commitPreedit();
    m_session->undo();
    ensureCursorVisible();
}

void DocumentBox::redo() {
    if (m_session->canRedo())
        m_x = -1;
    commitPreedit();
    m_session->redo();
    ensureCursorVisible();
}

void DocumentBox::selectAll() {
    // As in the stock box, selecting everything is no move of the caret for the page keys, and
    // a screen reader is told of the selection, not of a caret move.
    const view::HeldNotices held(m_notices);
    const bool pageYValid = m_pageYValid;
    m_session->setSelection(0, m_session->buffer().length());
    // Put back last, so that it stands over whatever the selection change did to the flag.
    m_pageYValid = pageYValid;
    m_notices.caretMoved(false);
}

QMimeData* DocumentBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(editing::lineEndsAsLf(m_session->selectedText()));
    return data;
}

void DocumentBox::copy() {
    // Without this check, copying with nothing selected would replace the clipboard's content with
    // an empty text.
    if (!m_session->hasSelection())
        return;
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void DocumentBox::cut() {
    if (!m_session->hasSelection())
        return;
    // Must come before the removal, as it reads the selection.
    copy();
    m_session->removeSelectedText();
    ensureCursorVisible();
}

void DocumentBox::paste() {
    pasteFrom(QClipboard::Clipboard);
}

void DocumentBox::pasteFrom(QClipboard::Mode mode) {
    // The data belongs to the clipboard and may be null, in which case nothing is pasted.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode))
        insertFromMimeData(data);
}

void DocumentBox::insertFromMimeData(const QMimeData* source) {
    // URLs come as their text, as the stock box takes them; data with no text does nothing.
    if (!editing::carriesText(source))
        return;
    const QString text = editing::lineEndsAsCrLf(source->text());
    m_session->insertText(text, true);
    ensureCursorVisible();
}

void DocumentBox::setClipboardSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty selection leaves the previously selected text in place, so a click that merely
    // drops the selection does not take away what a middle click would paste.
    if (!m_session->hasSelection() || !clipboard->supportsSelection())
        return;
    clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

QMenu* DocumentBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    // Looks the texts up in the context of Qt's own text control, so that Qt's translations serve
    // them.
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("QWidgetTextControl", text);
    };
    // What follows the tab is shown as the shortcut, as in "&Undo\tCtrl+Z"; it registers no
    // shortcut.
    const auto accel = [](QKeySequence::StandardKey key) {
        if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            return QString();
        const QKeySequence sequence(key);
        return sequence.isEmpty() ? QString() : u'\t' + sequence.toString(QKeySequence::NativeText);
    };
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // The states are read once, while the menu is built; they do not follow later changes to the
    // text or clipboard.
    const editing::EditMenuItems items = editing::editMenuItems(
        {m_session->hasSelection(), m_session->canUndo(), m_session->canRedo(),
         clip && clip->hasText(), m_session->buffer().isEmpty()});
    QAction* a = menu->addAction(tr("&Undo") + accel(QKeySequence::Undo), this, &DocumentBox::undo);
    a->setEnabled(items.undo);
    a->setObjectName(QStringLiteral("edit-undo"));
    a = menu->addAction(tr("&Redo") + accel(QKeySequence::Redo), this, &DocumentBox::redo);
    a->setEnabled(items.redo);
    a->setObjectName(QStringLiteral("edit-redo"));
    menu->addSeparator();
    a = menu->addAction(tr("Cu&t") + accel(QKeySequence::Cut), this, &DocumentBox::cut);
    a->setEnabled(items.cut);
    a->setObjectName(QStringLiteral("edit-cut"));
    a = menu->addAction(tr("&Copy") + accel(QKeySequence::Copy), this, &DocumentBox::copy);
    a->setEnabled(items.copy);
    a->setObjectName(QStringLiteral("edit-copy"));
    a = menu->addAction(tr("&Paste") + accel(QKeySequence::Paste), this, &DocumentBox::paste);
    a->setEnabled(items.paste);
    a->setObjectName(QStringLiteral("edit-paste"));
    a = menu->addAction(tr("Delete"), this, [this] { m_session->removeSelectedText(); });
    a->setEnabled(items.remove);
    a->setObjectName(QStringLiteral("edit-delete"));
    menu->addSeparator();
    a = menu->addAction(tr("Select All") + accel(QKeySequence::SelectAll), this,
                        &DocumentBox::selectAll);
    a->setEnabled(items.selectAll);
    a->setObjectName(QStringLiteral("select-all"));
    for (QAction* action : menu->actions()) {
        // The object names double as theme icon names, so renaming an action also changes its
        // icon. An action the theme has no icon for stays without one.
        const QIcon icon = QIcon::fromTheme(action->objectName());
        if (!action->isSeparator() && !icon.isNull())
            action->setIcon(icon);
    }
    return menu;
}

void DocumentBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace orv::editor::window
