// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QPushButton>

// `button` shows `action`: a click triggers it, and the button is enabled,
// and says what it does to the mouse and to a screen reader, as the action
// is. A command is then one action, whether the user reaches it by its
// button, its menu entry or its key.
inline void showActionOn(QAction *action, QPushButton *button) {
    const auto follow = [action, button] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
        button->setAccessibleDescription(action->toolTip());
    };
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, follow);
    follow();
}
