// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;
class DriveBranchFilter;

// The folder list of the Preferences dialog: the folders of one drive as a
// tree that the user walks down and up with the mouse or the arrow keys. The
// drive's root is the top item, so the root itself can be chosen.
class FolderList : public QTreeView {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);
    ~FolderList() override;

    // Shows the drive whose root is `driveRoot` and selects `folder` on it
    // (both list paths). A folder that cannot be shown selects the root.
    void moveTo(const QString &driveRoot, const QString &folder);

    // The chosen folder as a list path: a drive root ends in its separator,
    // any other folder does not.
    QString path() const;
    QString driveRoot() const { return m_driveRoot; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void select(const QString &folder);
    void keepChoiceInView();
    QModelIndex indexOf(const QString &folder) const;

    QFileSystemModel *m_files = nullptr;
    DriveBranchFilter *m_branch = nullptr;
    QString m_driveRoot;
    // True from a move until the user first touches the list: while the
    // drive's folders are still arriving, the choice is kept in sight.
    bool m_settling = false;
};
