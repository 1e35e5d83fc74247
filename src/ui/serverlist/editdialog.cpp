// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/editdialog.h"

#include "core/serverlist/addressscanner.h"
#include "ui/common/onscreen.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/listcommands.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Enough for any a.b.c.d:port with room to spare; a longer text is not an
// address the scanner would take.
constexpr int kIpLength = 25;

// Built when asked, so that the texts are looked up in the translation of
// the moment rather than before one is installed.
QString invalidText() {
    return EditDialog::tr(
        "The IP you entered is not valid, it must have the format: '*.*.*.*:#' Where * is 1 to 3 "
        "numbers, and # is 1 to 5 numbers.");
}

QString sameText() {
    return EditDialog::tr("This IP is the same as another one already on the list, or "
                          "has not been altered. No changes will be made.");
}

} // namespace

EditDialog::EditDialog(ListCommands &commands, UserDialogs &dialogs, QWidget *window)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_commands(commands), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("addserver"));
    setWindowTitle(tr("Edit favourite"));
    setModal(false);
    setFixedSize(217, 104);

    m_ip = new QLineEdit(this);
    m_ip->setObjectName(QStringLiteral("ip"));
    m_ip->setAccessibleName(tr("Server address and port"));
    m_ip->setGeometry(8, 8, 201, 25);
    m_ip->setMaxLength(kIpLength);
    m_ip->setToolTip(tr("Change the ip if you like....it will be checked for "
                        "validity. If you enter more than one, the first one will be "
                        "used."));

    m_sname = new QLineEdit(this);
    m_sname->setObjectName(QStringLiteral("sname"));
    m_sname->setAccessibleName(tr("Server name"));
    m_sname->setGeometry(8, 40, 201, 25);
    m_sname->setToolTip(tr("Name of the server, change it all ya want"));

    m_ok = new QPushButton(tr("Update"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setGeometry(8, 72, 89, 25);
    // Enter in either box presses the default button.
    m_ok->setDefault(true);

    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setGeometry(112, 72, 97, 25);

    connect(m_ok, &QPushButton::clicked, this, &EditDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

void EditDialog::openFor(int row) {
    m_row = row;
    const ServerEntry entry = m_commands.entryAt(m_row);
    const QString address = addressText(entry);
    // The limit is on typing: a longer text from the favourites file is shown
    // whole rather than cut, so the user sees what is there.
    m_ip->setMaxLength(std::max(kIpLength, static_cast<int>(address.size())));
    m_ip->setText(address);
    m_sname->setText(oneLine(entry.name));

    const QScreen *screen = screenOf(parentWidget());
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    // 5025, 5265 twips from the top left of the screen, where it was placed.
    move(origin + QPoint(335, 351));
    show();
    // Shown, the window knows its frame, and the whole of it must fit.
    move(keepOnScreen(pos(), frameGeometry().size(), screen));
    raise();
    activateWindow();
}

void EditDialog::confirm() {
    AddressScanner scanner;
    const std::optional<AddressScanner::Hit> hit = scanner.firstHit(m_ip->text());
    if (!hit) {
        m_dialogs.message(this, UserDialogs::Icon::Warning, tr("Invalid Entry:"), invalidText(),
                          QMessageBox::Ok);
        return;
    }
    if (m_commands.isListedElsewhere(hit->address, hit->port, m_row)) {
        const auto answer = m_dialogs.message(this, UserDialogs::Icon::Warning, tr("Warning:"),
                                              sameText(), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Ok)
            close();
        return;
    }
    // The user has been told why; the dialog stays open with the texts as
    // typed, to try again or to cancel.
    if (!m_commands.replace(m_row, {hit->address, hit->port, m_sname->text()}))
        return;
    emit rowReplaced(m_row);
    close();
}

void EditDialog::reject() {
    close();
}

void EditDialog::closeEvent(QCloseEvent *event) {
    event->accept();
    emit closed();
}
