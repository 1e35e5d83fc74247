#include "undobuffer.h"

#include "app/globaliserer.h"
#include "app/messages.h"
#include "app/quellan.h"
#include "app/userdialogs.h"
#include "serverlist/serverlistmodel.h"
#include "serverlist/undofile.h"

#include <QAction>

UndoBuffer::UndoBuffer(QUELLAN &main) : QObject(&main), m_main(main) {}

void UndoBuffer::warn(const QString &what, const FileResult &failure) {
    m_main.dialogs().message(&m_main, UserDialogs::Icon::Warning, QStringLiteral("Warning:"),
                             describeFileFailure(what, failure), QMessageBox::Ok);
}

bool UndoBuffer::prepundo() {
    return prepundo(m_main.model()->entries());
}

bool UndoBuffer::prepundo(const ServerEntries &snapshot) {
    const FileResult written = UndoFile::writeSnapshot(m_main.globals().undoPath, snapshot);
    if (!written) {
        warn(QStringLiteral("The undo buffer could not be written, so the list was not changed."),
             written);
        return false;
    }
    m_main.undoafier()->setEnabled(true);
    m_main.redoafier()->setEnabled(false);
    return true;
}

void UndoBuffer::undo() {
    const QString &path = m_main.globals().undoPath;
    m_main.undoafier()->setEnabled(false);
    m_main.redoafier()->setEnabled(true);

    const FileResult appended = UndoFile::appendRedo(path, m_main.model()->entries());
    if (!appended) {
        // Without the redo section the list of this moment could not be
        // brought back, so nothing is undone.
        m_main.undoafier()->setEnabled(true);
        m_main.redoafier()->setEnabled(false);
        warn(QStringLiteral("The undo buffer could not be written, so nothing was undone."),
             appended);
        return;
    }
    FileResult error;
    const UndoFile::Section section = UndoFile::readUndo(path, &error);
    if (!error) {
        warn(QStringLiteral("The undo buffer could not be read, so nothing was undone."), error);
        return;
    }
    if (!section.found)
        return;
    if (!section.complete) {
        warn(QStringLiteral("The undo buffer is damaged, so nothing was undone."),
             FileResult::failure(path, QStringLiteral("The file ends inside an entry.")));
        return;
    }
    m_main.model()->replaceEntries(section.entries);
    m_main.redrawList();
}

void UndoBuffer::redo() {
    const QString &path = m_main.globals().undoPath;
    m_main.undoafier()->setEnabled(true);
    m_main.redoafier()->setEnabled(false);

    FileResult error;
    const UndoFile::Section section = UndoFile::readNewestRedo(path, &error);
    if (!error) {
        warn(QStringLiteral("The undo buffer could not be read, so nothing was redone."), error);
        return;
    }
    if (!section.found)
        return;
    if (!section.complete) {
        warn(QStringLiteral("The undo buffer is damaged, so nothing was redone."),
             FileResult::failure(path, QStringLiteral("The file ends inside an entry.")));
        return;
    }
    m_main.model()->replaceEntries(section.entries);
    m_main.redrawList();
}
