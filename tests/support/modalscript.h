// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Acts on the real modal windows (message boxes, file dialogs) as they open,
// the way a user at the keyboard would. Each step waits for a modal window
// whose title matches, then runs its action on it; steps run in order. The
// program's modal loops let the script's timer run, so the steps happen
// inside them.
class ModalScript : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *window)>;

    ModalScript();

    // `className` narrows the match to one kind of window (a file dialog and
    // its own question can share a title); empty takes any.
    void then(const QString &title, Action action, const char *className = nullptr);

    bool finished() const { return m_steps.isEmpty(); }
    // The titles of the windows the script acted on, in order.
    QStringList handled;

private:
    struct Step {
        QString title;
        QString className;
        Action action;
    };
    void poll();

    QList<Step> m_steps;
    QTimer m_timer;
};

// Keys and clicks as the user gives them to a modal window.
namespace ModalKeys {
// Escape to the window's focused control, or to the window itself.
void escape(QWidget *window);
// Clicks the message box button with this standard role, as QMessageBox
// names them (QMessageBox::Yes and so on).
void clickButton(QWidget *box, int standardButton);
} // namespace ModalKeys
