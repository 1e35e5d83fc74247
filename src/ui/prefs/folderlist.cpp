// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prefs/folderlist.h"

#include "core/prefs/folderchoice.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>

// Keeps only the picked drive: its root, the folders below it, and the
// folders on the way down to it, which the view needs as parents but never
// shows (a mounted volume such as /home hangs below "/").
class DriveBranchFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setDriveRoot(const QString &root) {
        m_root = root;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
        const QString path = files->filePath(files->index(row, 0, parent));
        return !m_root.isEmpty() && FolderChoice::onBranch(path, m_root);
    }

    bool filterAcceptsColumn(int column, const QModelIndex &) const override { return column == 0; }

private:
    QString m_root;
};

FolderList::FolderList(QWidget *parent) : QTreeView(parent) {
    m_files = new QFileSystemModel(this);
    // Hidden folders stay in: on Linux the game usually lives under a Wine
    // or Steam folder whose name starts with a dot.
    m_files->setFilter(QDir::AllDirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    m_files->setReadOnly(true);

    m_branch = new DriveBranchFilter(this);
    m_branch->setSourceModel(m_files);

    setModel(m_branch);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setIndentation(12);
    setAnimated(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    // The folders arrive from a background reader and are sorted after they
    // arrive, which moves the choice out of the place it was scrolled to.
    connect(m_files, &QFileSystemModel::directoryLoaded, this, &FolderList::keepChoiceInView);
    connect(m_branch, &QAbstractItemModel::layoutChanged, this, &FolderList::keepChoiceInView);
    connect(m_branch, &QAbstractItemModel::rowsInserted, this, &FolderList::keepChoiceInView);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_settling = false; });

    // Folding away the branch that holds the chosen folder would leave the
    // choice out of sight; the folder folded becomes the choice instead.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &folded) {
        for (QModelIndex i = currentIndex().parent(); i.isValid(); i = i.parent()) {
            if (i == folded) {
                setCurrentIndex(folded);
                return;
            }
        }
    });
}

FolderList::~FolderList() = default;

void FolderList::moveTo(const QString &driveRoot, const QString &folder) {
    m_driveRoot = driveRoot;
    m_branch->setDriveRoot(QDir::fromNativeSeparators(driveRoot));
    const QModelIndex root = m_files->setRootPath(QDir::fromNativeSeparators(driveRoot));
    // The view's root is the root's parent, so that the drive's root shows
    // as the one top item.
    setRootIndex(m_branch->mapFromSource(root.parent()));
    expand(m_branch->mapFromSource(root));
    select(folder);
}

QModelIndex FolderList::indexOf(const QString &folder) const {
    if (!FolderChoice::contains(m_driveRoot, folder))
        return {};
    return m_branch->mapFromSource(m_files->index(QDir::fromNativeSeparators(folder)));
}

void FolderList::select(const QString &folder) {
    QModelIndex index = indexOf(folder);
    if (!index.isValid())
        index = indexOf(m_driveRoot);
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        expand(up);
    // Opened, the chosen folder shows the folders the user may go down to.
    expand(index);
    setCurrentIndex(index);
    m_settling = true;
    keepChoiceInView();
}

void FolderList::keepChoiceInView() {
    if (m_settling && currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void FolderList::keyPressEvent(QKeyEvent *event) {
    m_settling = false;
    // Enter opens the chosen folder, showing the folders in it, as a
    // folder list does; it is not an answer to the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        expand(currentIndex());
        scrollTo(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderList::mousePressEvent(QMouseEvent *event) {
    m_settling = false;
    QTreeView::mousePressEvent(event);
}

void FolderList::wheelEvent(QWheelEvent *event) {
    m_settling = false;
    QTreeView::wheelEvent(event);
}

QString FolderList::path() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_driveRoot;
    return QDir::toNativeSeparators(
        QDir::cleanPath(m_files->filePath(m_branch->mapToSource(current))));
}
