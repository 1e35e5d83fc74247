// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/finderwalk.h"
#include "core/serverlist/serverentry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QProgressBar;
class QString;
class QWidget;
class ListCommands;
class UserDialogs;

// The address finder: walks a text with the address scanner and adds every
// address and port not yet listed as a new row, under a small progress
// window. A run goes on in steps from the event loop, one stretch of the
// walk each, so the windows answer throughout; it says when it starts and
// ends, and the window it works for keeps the list busy in between.
class Finder : public QObject {
    Q_OBJECT
public:
    // `window` owns the finder and its progress window, and is the parent of
    // its messages.
    Finder(ListCommands &commands, UserDialogs &dialogs, QWidget *window);
    ~Finder() override;

    // Starts a run on `text` and returns; finished() says when it is over.
    // An empty text does nothing at all, and so does a call during a run.
    void run(const QString &text);
    bool isRunning() const { return m_walk.has_value(); }
    // Holds a run where it is, or lets it go on. The main window holds it
    // while it asks whether to save, so that no row is found behind the
    // save.
    void setHeld(bool held);
    // Closes the progress window; the main window does this when it closes.
    // A run in progress ends at once and writes nothing more.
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
    enum class Ending { Finished, Failed, Stopped };

    void showProgress(qsizetype length);
    // One stretch of the walk, and the row it found, if any.
    void step();
    void finish(Ending ending);

    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    QWidget *m_window;
    QPointer<QWidget> m_progr;
    QProgressBar *m_prog = nullptr;
    // The running walk; empty between runs.
    std::optional<FinderWalk> m_walk;
    QTimer m_steps;
    int m_added = 0;
    // Rows found by the running scan and not yet in the list: a list view
    // lays out all its rows again after every insertion, so rows reach it in
    // batches rather than one at a time.
    ServerEntries m_found;
    QElapsedTimer m_sinceFlush;
};
