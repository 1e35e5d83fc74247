#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QUELLAN;

// The edit dialog: changes the address, port and name of one row in place.
// It is not modal; the main window is disabled while it is open and enabled
// again on every way out.
class EditDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditDialog(QUELLAN &main);

    // Fills the boxes from row `editIndex` (1-based) and shows the dialog.
    void openFor(int editIndex);
    // The Update button and Enter in either box.
    void confirm();

    QLineEdit *ip() const { return m_ip; }
    QLineEdit *sname() const { return m_sname; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    // Escape: the same as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void replaceRow(int index, const QString &address, const QString &port);

    QUELLAN &m_main;
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_sname = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
