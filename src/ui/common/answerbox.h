// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

// A message box that leaves only by an answer the user gave. A box with a
// Cancel button takes Escape and the close box as Cancel, and a notice with
// one button takes them as that button; a question whose buttons are all
// answers, Yes and No, ignores both: taking either as No would throw away
// what the user was asked about.
class AnswerBox : public QMessageBox {
    Q_OBJECT
public:
    AnswerBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
              QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_wayOut;
};
