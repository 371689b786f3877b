/*
 * Three lists work as a chain: a picked drive sets the directory list's path, whose change sets
 * the file list's path, all synchronously through the signals wired in connectFolderPanel(). Both
 * setPath() methods read the new folder before they touch their items, so a failed read leaves the
 * old content and path standing. Each list starts from the current folder in its constructor, so
 * the three agree without a signal. Entries of the directory list carry their full path and depth
 * as item data, which open() and the delegate read back.
 */
#include "common/panel/folderpanel.h"

#include "common/panel/folderlisting.h"
#include "common/platform/messagebox.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

namespace orv::panel {

namespace {

// The full path of a directory list entry, needed because its text is usually the bare name.
// kLevelRole holds its depth, 0 for the root.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;

// Indents each entry of the directory list by its depth, as a tree would, while keeping the
// entry's text as the bare name (type-ahead matches names).
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // setLeft() keeps the right edge, so the entry is drawn in a narrower rectangle; moving
        // the whole rectangle would push its end out of the view.
        indented.rect.setLeft(indented.rect.left() + indent(option, index));
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width grows by the same indent that paint() uses, so that the list can be scrolled
        // far enough to show the end of a deep entry's name.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(option, index), 0);
    }

private:
    // Level 3 with characters 7 pixels wide gives 3 * 7 * 2 / 3 = 14 pixels. The division comes
    // last because 2 / 3 by itself is 0 in integers.
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
        // Two thirds of a character a level keeps deep folders readable in a narrow list.
        return index.data(kLevelRole).toInt() * option.fontMetrics.averageCharWidth() * 2 / 3;
    }
};

void setUpList(QListWidget* list) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(false);
}

// Whether the folder lies on the volume mounted at root.
bool onVolume(const QString& folder, const QString& root) {
    // A root that ends in a slash, such as "/" or "C:/", can be tested as a plain prefix; the
    // second test takes the root written without its slash. Other mount points need the slash
    // added, or /mnt/usb2 would count as lying on /mnt/usb.
    if (root.endsWith(QLatin1Char('/')))
        return folder.startsWith(root, Qt::CaseInsensitive) || folder + QLatin1Char('/') == root;
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

// ---- DriveList ----

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    QStringList roots;
#ifdef Q_OS_WIN
    for (const QFileInfo& drive : QDir::drives())
        roots << drive.absoluteFilePath();
#else
    roots << QStringLiteral("/");
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The size test leaves out pseudo file systems such as /proc, which report no bytes. "/"
        // is already in the list, and a mount point reported twice is taken once.
        if (volume.isValid() && volume.isReady() && volume.bytesTotal() > 0 &&
            root != QLatin1String("/") && !volumes.contains(root))
            volumes << root;
    }
    volumes.sort();
    roots << volumes;
#endif
    for (const QString& root : roots)
        addItem(QDir::toNativeSeparators(root), root);
    selectDriveOf(panel::normalizeFolderPath(QStringLiteral(".")));
    // activated() is raised by the user's choice and not by setCurrentIndex(), which is why
    // selectDriveOf() can move the selection without changed().
    connect(this, &QComboBox::activated, this, &DriveList::userPicked);
}

QString DriveList::drive() const {
    return currentData().toString();
}

void DriveList::selectDriveOf(const QString& folder) {
    // The longest matching root wins, because "/" matches any absolute path: for /mnt/usb/a both
    // "/" (length 1) and "/mnt/usb" (length 8) match, and the second is taken. With no match the
    // selection stays as it is.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        if (onVolume(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0)
        setCurrentIndex(best);
    // Keeps the shown drive for userPicked(), since activated() is also raised when the user picks
    // the entry that is already selected.
    m_index = currentIndex();
}

void DriveList::userPicked(int index) {
    if (index == m_index)
        return;
    // Stored before the signal goes out, because a handler may call selectDriveOf(), which sets
    // m_index back. Stored afterwards, it would undo that, and picking the failed drive again
    // would be ignored.
    m_index = index;
    emit changed();
}

// ---- DirList ----

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    setUpList(this);
    // The view does not take ownership of a delegate; having the list as its parent is what
    // deletes it.
    setItemDelegate(new IndentDelegate(this));
    // A single click only highlights; a double click (or Enter) opens.
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::open);
    const QString start = panel::normalizeFolderPath(QStringLiteral("."));
    if (!show(start))
        m_path = start; // an unreadable current folder: an empty list that still has a path
}

QString DirList::path() const {
    return m_path;
}

core::Status DirList::setPath(const QString& path) {
    core::Status shown = show(path);
    // Sent when the items and m_path are in place, so a handler that asks for path() gets the new
    // folder. Setting the folder already shown sends it too, which makes the file list read its
    // folder again.
    if (shown)
        emit changed();
    return shown;
}

QString DirList::folderProblem() const {
    return panel::folderProblem(m_path, m_opened);
}

core::Status DirList::show(const QString& path) {
    const QString folder = panel::normalizeFolderPath(path);
    const core::Result<QStringList> subfolders = panel::listSubfolders(folder);
    if (!subfolders)
        return subfolders.failure();

    clear();
    const QStringList chain = panel::parentChain(folder);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem* current = nullptr;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const QString& p = chain[i];
        // fileName() is empty for a root, so the first entry shows its whole path instead.
        const QString name = i == 0 ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(openIcon, name, this);
        item->setData(kPathRole, p);
        item->setData(kLevelRole, static_cast<int>(i));
        current = item;
    }
    // A root already ends in a slash, and a second one would give paths such as "//usr".
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : subfolders.value()) {
        auto* item = new QListWidgetItem(closedIcon, name, this);
        item->setData(kPathRole, base + name);
        // One level below the open folder: for /a/b the chain takes levels 0 to 2 and the
        // subfolders get 3.
        item->setData(kLevelRole, static_cast<int>(chain.size()));
    }
    m_path = folder;
    // Noted anew at each opening; folderProblem() measures the folder against this device until
    // the next one.
    m_opened = panel::identifyFolder(folder);
    // The last entry of the chain is the open folder. parentChain() returns at least the folder
    // itself, so current is not null here.
    setCurrentItem(current);
    // The open folder in the middle: some of its parents above, its subfolders below.
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
    return core::success();
}

void DirList::open(QListWidgetItem* item) {
    if (!item)
        return;
    // Copied out first, because a successful setPath() clears the list and deletes the item.
    const QString target = item->data(kPathRole).toString();
    if (core::Status s = setPath(target); !s)
        emit failed(s.failure());
}

void DirList::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    // The list filled at creation had no size to centre the open folder in.
    if (currentItem())
        scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
}

void DirList::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad arrives with KeypadModifier set, so that bit is masked out before the
    // test. Enter with Ctrl, Shift or Alt goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- FileList ----

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setUpList(this);
    setUniformItemSizes(true); // a folder can hold many files
    m_path = panel::normalizeFolderPath(QStringLiteral("."));
    if (const auto names = panel::listFiles(m_path, m_pattern))
        addItems(names.value());
}

QString FileList::path() const {
    return m_path;
}

core::Status FileList::setPath(const QString& path) {
    const QString folder = panel::normalizeFolderPath(path);
    const core::Result<QStringList> names = panel::listFiles(folder, m_pattern);
    if (!names)
        return names.failure();
    // The same folder keeps its selection (the player's editor command relies on it).
    const QString keep = folder == m_path ? fileName() : QString();
    // The selected name has to be read before this, as clear() drops the selection along with the
    // items.
    clear();
    addItems(names.value());
    m_path = folder;
    if (!keep.isEmpty()) {
        const auto found = findItems(keep, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A file that has gone from the folder meanwhile is not found, and then nothing is
        // selected.
        if (!found.isEmpty())
            setCurrentItem(found.first());
    }
    return core::success();
}

QString FileList::pattern() const {
    return m_pattern;
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    // Cleared before the reading, so an unreadable folder leaves an empty list and not the names
    // of the old pattern. The selection is lost as well, even when the chosen name matches the new
    // pattern, and no signal is sent.
    clear();
    if (const auto names = panel::listFiles(m_path, m_pattern))
        addItems(names.value());
}

QString FileList::fileName() const {
    const auto selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FileList::keyPressEvent(QKeyEvent* event) {
    // Comparing the name before and after covers arrows, paging and type-ahead with one test, and
    // a key that leaves the choice alone raises nothing.
    const QString before = fileName();
    QListWidget::keyPressEvent(event);
    const QString after = fileName();
    if (!after.isEmpty() && after != before)
        emit clicked();
}

// A left press on a name selects it, and its release raises clicked(): the selection changes by
// the mouse only together with clicked(). Other buttons, a press on the empty space below the
// names and dragging with the button held select nothing.
void FileList::mousePressEvent(QMouseEvent* event) {
    // The base class does not see such a press, so the selection stays. It does not set
    // m_pressedOnName either, which the release needs before it emits clicked().
    if (event->button() != Qt::LeftButton || !itemAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_pressedOnName = true;
    QListWidget::mousePressEvent(event);
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    // Held back from the base class, which would move the selection along with the pointer.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so that fileName() gives the final selection. The release counts
    // wherever it happens, as long as its press was on a name.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressedOnName)
        return;
    m_pressedOnName = false;
    if (!fileName().isEmpty())
        emit clicked();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    const auto command = QListWidget::selectionCommand(index, event);
    if (!(command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return command;
    // Ctrl with a click or Space toggles in a plain list; here it chooses the name instead.
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

// ---- the two handlers ----

void connectFolderPanel(DriveList* drives, DirList* dirs, FileList* files, QWidget* window) {
    // The lambda copies the list pointers, and window as the context object ends the connection
    // when it is destroyed.
    QObject::connect(drives, &DriveList::changed, window, [=] {
        // On success setPath() sends the directory list's changed() before it returns, so by then
        // the file list has been set as well.
        if (core::Status s = dirs->setPath(drives->drive()); !s) {
            platform::reportFailure(window, s.failure());
            drives->selectDriveOf(dirs->path());
        }
    });
    QObject::connect(dirs, &DirList::changed, window, [=] {
        if (core::Status s = files->setPath(dirs->path()); !s)
            platform::reportFailure(window, s.failure());
    });
    // open() runs from a double click or a key and has no caller to return a failure to, so it
    // comes by signal. setPath() returns its failure instead, so a failed drive is reported once.
    QObject::connect(dirs, &DirList::failed, window, [=](const core::Failure& failure) {
        platform::reportFailure(window, failure);
    });
}

QWidget* makeFolderPanelElement(const char* name, QWidget* parent) {
    // The view compares characters, case included, where == on two char pointers would compare
    // addresses.
    const QByteArrayView row(name);
    if (row == "Drive1")
        return new DriveList(parent);
    if (row == "Dir1")
        return new DirList(parent);
    if (row == "File1")
        return new FileList(parent);
    return nullptr;
}

} // namespace orv::panel
