#pragma once

#include "serverlist/serverentry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressBar;
class QString;
class QUELLAN;
class QWidget;

// The address finder: walks the paste box's text with the address scanner
// and adds every address and port not yet listed as a new row, under a small
// progress window, with the main window disabled while it runs.
class Finder : public QObject {
    Q_OBJECT
public:
    explicit Finder(QUELLAN &main);
    ~Finder() override;

    // Runs the finder on the current text of the paste box.
    void run();
    // Closes the progress window; the main window does this when it closes.
    // A run in progress then stops adding rows and writes nothing more.
    void closeProgress();

    // Hands the rows found so far to the list. Closing the main window does
    // this before it saves, so that a run it interrupts loses nothing.
    void flushFoundRows();

    // The progress window and its bar; null until the first run shows them.
    QWidget *progr() const;
    QProgressBar *prog() const;

private:
    enum class Ending { Finished, Failed, Stopped, Destroyed };

    void showProgress(qsizetype length);
    Ending scan(const QString &text, int &added);
    bool snapshotBeforeLastRow(int added);
    void end(bool failed, QWidget *focus);

    QUELLAN &m_main;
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
