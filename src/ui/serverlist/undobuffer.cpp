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

    // The undo section is read before the redo section goes in after it: a
    // section cut short by a change from outside would otherwise run on into
    // the redo section and read its lines as entries.
    FileResult error;
    const UndoFile::Section section = UndoFile::readUndo(path, &error);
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
    restore(section, error, QStringLiteral("undone"));
}

void UndoBuffer::redo() {
    const QString &path = m_main.globals().undoPath;
    m_main.undoafier()->setEnabled(true);
    m_main.redoafier()->setEnabled(false);

    FileResult error;
    const UndoFile::Section section = UndoFile::readNewestRedo(path, &error);
    restore(section, error, QStringLiteral("redone"));
}

void UndoBuffer::restore(const UndoFile::Section &section, const FileResult &error,
                         const QString &done) {
    if (!error) {
        warn(QStringLiteral("The undo buffer could not be read, so nothing was %1.").arg(done),
             error);
        return;
    }
    // A buffer changed from outside since the latest change leaves the list
    // as it is.
    if (!section.found)
        return;
    // Half a list is worse than none: a damaged section changes nothing.
    if (!section.complete) {
        warn(QStringLiteral("The undo buffer is damaged, so nothing was %1.").arg(done),
             FileResult::failure(m_main.globals().undoPath,
                                 QStringLiteral("The file ends inside an entry.")));
        return;
    }
    m_main.model()->replaceEntries(section.entries);
    m_main.redrawList();
}
