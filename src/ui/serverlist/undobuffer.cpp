// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/undobuffer.h"

#include "core/serverlist/undofile.h"
#include "ui/common/messages.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QWidget>

UndoBuffer::UndoBuffer(ServerListModel &model, UserDialogs &dialogs, QWidget *window)
    : QObject(window), m_model(model), m_dialogs(dialogs), m_window(window) {}

void UndoBuffer::startFrom(const QString &path) {
    m_path = path;
    setState(false, false);
}

bool UndoBuffer::startFromLoaded(const QString &path) {
    startFrom(path);
    const FileResult written = UndoFile::writeSnapshot(m_path, m_model.entries());
    if (!written) {
        warn(tr("The undo buffer could not be written. Your favourites are loaded, but changes "
                "to the list cannot be made until it can be."),
             written);
        return false;
    }
    return true;
}

void UndoBuffer::setState(bool canUndo, bool canRedo) {
    const bool undoChanged = canUndo != m_canUndo;
    const bool redoChanged = canRedo != m_canRedo;
    m_canUndo = canUndo;
    m_canRedo = canRedo;
    if (undoChanged)
        emit canUndoChanged(canUndo);
    if (redoChanged)
        emit canRedoChanged(canRedo);
}

void UndoBuffer::warn(const QString &what, const FileResult &failure) {
    ::warn(m_dialogs, m_window, describeFileFailure(what, failure));
}

bool UndoBuffer::prepundo() {
    return prepundo(m_model.entries());
}

bool UndoBuffer::prepundo(const ServerEntries &snapshot) {
    const FileResult written = UndoFile::writeSnapshot(m_path, snapshot);
    if (!written) {
        warn(tr("The undo buffer could not be written, so the list was not changed."), written);
        return false;
    }
    setState(true, false);
    return true;
}

void UndoBuffer::undo() {
    setState(false, true);

    // The undo section is read before the redo section goes in after it: a
    // section cut short by a change from outside would otherwise run on into
    // the redo section and read its lines as entries.
    FileResult error;
    const UndoFile::Section section = UndoFile::readUndo(m_path, &error);
    const FileResult appended = UndoFile::appendRedo(m_path, m_model.entries());
    if (!appended) {
        // Without the redo section the list of this moment could not be
        // brought back, so nothing is undone.
        setState(true, false);
        warn(tr("The undo buffer could not be written, so nothing was undone."), appended);
        return;
    }
    restore(section, error, tr("undone"));
}

void UndoBuffer::redo() {
    setState(true, false);

    FileResult error;
    const UndoFile::Section section = UndoFile::readNewestRedo(m_path, &error);
    restore(section, error, tr("redone"));
}

void UndoBuffer::restore(const UndoFile::Section &section, const FileResult &error,
                         const QString &done) {
    if (!error) {
        warn(tr("The undo buffer could not be read, so nothing was %1.").arg(done), error);
        return;
    }
    // A buffer changed from outside since the latest change leaves the list
    // as it is.
    if (!section.found)
        return;
    // Half a list is worse than none: a damaged section changes nothing.
    if (!section.complete) {
        warn(tr("The undo buffer is damaged, so nothing was %1.").arg(done),
             FileResult::failure(m_path, tr("The file ends inside an entry.")));
        return;
    }
    // The model's reset repaints the list.
    m_model.replaceEntries(section.entries);
}
