#pragma once

#include "common/core/result.h"
#include "common/panel/folderlisting.h"

#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QString>

namespace orv::panel {

// Drive list: "/" and the ready mounted volumes on Linux, the drive letters on Windows; the
// current drive selected at creation. changed() when the user picks another drive.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    QString drive() const; // a path that DirList::setPath accepts
    // Selects the drive that holds the folder, without changed(); the panel uses it to go back
    // to the drive the directory list still shows after a drive failed to open.
    void selectDriveOf(const QString& folder);
signals:
    void changed();

private:
    void userPicked(int index);
    int m_index = -1;
};

// Directory list: the open folder's chain of parents and its subfolders. Setting the path (also
// by a double click or Enter on an entry) reads and shows that folder at once and emits
// changed() synchronously. path() ends with a separator only at a root. On failure nothing
// changes and the failure comes back.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);
    QString path() const;
    core::Status setPath(const QString& path);
    // Why a file should not be written into the folder now (it is gone, or its drive went
    // away); the empty text while it is where it was when it was opened.
    QString folderProblem() const;
signals:
    void changed();
    // A folder chosen by the user could not be opened.
    void failed(const orv::core::Failure& failure);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    core::Status show(const QString& path);
    void open(QListWidgetItem* item);
    QString m_path;
    panel::FolderIdentity m_opened;
};

// File list: the names in its folder that match the pattern ("*" and "?", case ignored; empty
// lists all), without hidden files, read synchronously whenever the path is set. Setting the
// path clears the selection unless it is the folder already shown. clicked() when the user
// selects a name with the mouse or the keyboard.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);
    QString path() const;
    core::Status setPath(const QString& path);
    QString pattern() const;
    void setPattern(const QString& pattern);
    QString fileName() const; // selected name, empty when none
signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A chosen name stays chosen until another one is chosen or the path is set.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    QString m_path;
    QString m_pattern;
    bool m_pressedOnName = false;
};

// The panel's two handlers: a drive change sets the directory list's path, a directory change
// sets the file list's path. Failures are reported with reportFailure on the window; the lists
// keep what they showed.
void connectFolderPanel(DriveList* drives, DirList* dirs, FileList* files, QWidget* window);

// The panel's list for a window's element table row named Drive1, Dir1 or File1 under parent;
// nothing for any other row.
QWidget* makeFolderPanelElement(const char* name, QWidget* parent);

} // namespace orv::panel
