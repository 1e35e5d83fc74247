#include "editdialog.h"

#include "app/quellan.h"

#include <QCloseEvent>

EditDialog::EditDialog(QUELLAN &main) : QDialog(nullptr), m_main(main) {}

void EditDialog::openFor(int) {}

void EditDialog::confirm() {}

void EditDialog::closeEvent(QCloseEvent *event) {
    m_main.setEnabled(true);
    event->accept();
}
