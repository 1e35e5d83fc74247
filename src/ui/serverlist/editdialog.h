// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class ListCommands;
class UserDialogs;

// The edit dialog: changes the address, port and name of one row in place.
// It is not modal; the window that opens it keeps its list busy until the
// dialog says it has closed, which it does on every way out.
class EditDialog : public QDialog {
    Q_OBJECT
public:
    // Owned by `window`, so it stays above it and has no taskbar entry of
    // its own.
    EditDialog(ListCommands &commands, UserDialogs &dialogs, QWidget *window);

    // Fills the boxes from row `row`, the row the dialog then
    // edits, and shows the dialog.
    void openFor(int row);
    int row() const { return m_row; }
    // The Update button and Enter in either box.
    void confirm();

    QLineEdit *ip() const { return m_ip; }
    QLineEdit *sname() const { return m_sname; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // Row `row` was replaced by the text of the boxes.
    void rowReplaced(int row);
    // The dialog has closed, whichever way.
    void closed();

public slots:
    // Escape: the same as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    int m_row = 0;
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_sname = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
