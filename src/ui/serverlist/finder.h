// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressBar;
class QString;
class QWidget;
class ServerListModel;
class UndoBuffer;
class UserDialogs;

// The address finder: walks a text with the address scanner and adds every
// address and port not yet listed as a new row, under a small progress
// window. It says when a run starts and ends; the window it works for keeps
// itself disabled in between.
class Finder : public QObject {
    Q_OBJECT
public:
    // `window` owns the finder and its progress window, and is the parent of
    // its messages.
    Finder(ServerListModel &model, UndoBuffer &undo, UserDialogs &dialogs, QWidget *window);
    ~Finder() override;

    // Runs the finder on `text`. An empty text does nothing at all.
    void run(const QString &text);
    // Closes the progress window; the main window does this when it closes.
    // A run in progress then stops adding rows and writes nothing more.
    void closeProgress();

    // Hands the rows found so far to the list. Closing the main window does
    // this before it saves, so that a run it interrupts loses nothing.
    void flushFoundRows();

    // The progress window and its bar; null until the first run shows them.
    QWidget *progr() const;
    QProgressBar *prog() const;

signals:
    // A run begins: the progress window is up and nothing is found yet.
    void started();
    // The scan is over and its rows are in the list, which can be painted.
    void scanFinished();
    // The run failed and the user has been told so.
    void failed();
    // The run is over. `closing` when the window's closing stopped it.
    void finished(bool closing);

private:
    enum class Ending { Finished, Failed, Stopped, Destroyed };

    void showProgress(qsizetype length);
    Ending scan(const QString &text, int &added);
    bool snapshotBeforeLastRow(int added);
    void end(bool wentWrong);

    ServerListModel &m_model;
    UndoBuffer &m_undo;
    UserDialogs &m_dialogs;
    QWidget *m_window;
    QPointer<QWidget> m_progr;
    QProgressBar *m_prog = nullptr;
    bool m_running = false;
    // Rows found by the running scan and not yet in the list: a list view
    // lays out all its rows again after every insertion, so rows reach it in
    // batches rather than one at a time.
    ServerEntries m_found;
    QElapsedTimer m_sinceFlush;
    bool m_stopRequested = false;
};
