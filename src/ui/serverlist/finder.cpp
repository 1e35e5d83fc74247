// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/finder.h"

#include "ui/common/onscreen.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QFrame>
#include <QMoveEvent>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The progress window sits centred on the screen for the moment a scan
// takes and cannot be dragged away. Qt has no flag for an immovable window,
// so a move is undone; a window manager that insists on a place of its own
// gets it rather than a tug of war.
//
// It has no close box, and no minimise or maximise button, under any window
// manager: some managers give every window with a caption of theirs a close
// box whatever the window asks for, so it has no frame of the manager's at
// all, but a raised border of its own. It never takes the keyboard, so no
// close key reaches it either. Owned by the main window, it has no taskbar
// entry and stays above it.
class ProgressWindow : public QFrame {
public:
    explicit ProgressWindow(QWidget *owner)
        : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    void placeAt(QPoint place) {
        m_place = place;
        m_refused.reset();
        move(place);
    }

protected:
    void moveEvent(QMoveEvent *event) override {
        QWidget::moveEvent(event);
        if (!isVisible() || pos() == m_place || m_refused == pos())
            return;
        m_refused = pos();
        move(m_place);
    }

private:
    QPoint m_place;
    std::optional<QPoint> m_refused;
};

} // namespace

Finder::Finder(ListCommands &commands, UserDialogs &dialogs, QWidget *window)
    : QObject(window), m_commands(commands), m_dialogs(dialogs), m_window(window) {
    // Every pass of the event loop walks one stretch: the windows answer
    // between stretches and the bar moves with the walk.
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &Finder::step);
}

Finder::~Finder() {
    delete m_progr;
}

void Finder::showProgress(qsizetype length) {
    if (!m_progr) {
        auto *window = new ProgressWindow(m_window);
        window->setObjectName(QStringLiteral("progr"));
        window->setWindowTitle(tr("Progress...."));
        window->setFixedSize(185, 41);
        m_prog = new QProgressBar(window);
        m_prog->setObjectName(QStringLiteral("prog"));
        m_prog->setGeometry(8, 8, 169, 25);
        m_prog->setMinimum(0);
        // No text: a number on the bar would repaint it at every position.
        m_prog->setTextVisible(false);
        m_progr = window;
    }
    m_prog->setValue(0);
    m_prog->setMaximum(static_cast<int>(std::min<qsizetype>(length, INT_MAX)));

    const QScreen *screen = screenOf(m_window);
    QRect place(QPoint(), m_progr->size());
    if (screen)
        place.moveCenter(screen->geometry().center());
    static_cast<ProgressWindow *>(m_progr.data())->placeAt(place.topLeft());
    m_progr->show();
}

void Finder::run(const QString &text) {
    if (isRunning() || text.isEmpty())
        return;

    const ServerListModel &list = m_commands.list();
    m_walk.emplace(text, [&list](QStringView address, QStringView port) {
        return list.isListed(address.toString(), port.toString());
    });
    m_added = 0;
    showProgress(text.size());
    emit started();
    m_prog->setValue(m_walk->barValue());
    m_sinceFlush.start();
    m_steps.start();
}

void Finder::step() {
    if (m_walk->isTooLong()) {
        finish(Ending::Failed);
        return;
    }
    const std::optional<AddressScanner::Hit> hit = m_walk->walkStretch();
    if (hit) {
        // Only the snapshot before the last row of the run can ever be
        // undone, so the ones between are never written. The first is
        // written at once all the same: a buffer that cannot be written
        // must stop the run before the list changes.
        if (m_added == 0 && !m_commands.beginAdding()) {
            finish(Ending::Failed);
            return;
        }
        m_found.append({hit->address, hit->port, kAddedName.toString()});
        ++m_added;
        if (m_sinceFlush.elapsed() >= 100)
            flushFoundRows();
    }
    m_prog->setValue(m_walk->barValue());
    if (m_walk->isFinished())
        finish(Ending::Finished);
}

void Finder::finish(Ending ending) {
    m_steps.stop();
    m_walk.reset();
    // Rows found before a failure stay in the list.
    flushFoundRows();
    if (ending == Ending::Finished && !m_commands.endAdding(m_added))
        ending = Ending::Failed;
    emit scanFinished();
    if (ending == Ending::Stopped) {
        // The main window is closing: its favourites are saved and the undo
        // buffer is gone, so nothing more is written.
        emit finished(true);
        return;
    }
    if (ending == Ending::Failed) {
        warn(m_dialogs, m_window, tr("Too much text! Probably..."));
        emit failed();
    }
    emit finished(false);
    m_progr->hide();
}

void Finder::setHeld(bool held) {
    if (held)
        m_steps.stop();
    else if (isRunning())
        m_steps.start();
}

void Finder::flushFoundRows() {
    m_commands.add(m_found);
    m_found.clear();
    m_sinceFlush.restart();
}

void Finder::closeProgress() {
    if (isRunning())
        finish(Ending::Stopped);
    if (m_progr)
        m_progr->close();
}

QWidget *Finder::progr() const {
    return m_progr;
}

QProgressBar *Finder::prog() const {
    return m_prog;
}
