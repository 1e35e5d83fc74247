// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prefs/preferizer.h"

#include "core/prefs/folderchoice.h"
#include "core/prefs/prefschoice.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "ui/common/fontfit.h"
#include "ui/common/globaliserer.h"
#include "ui/common/messages.h"
#include "ui/common/onscreen.h"
#include "ui/common/programicon.h"
#include "ui/common/twips.h"
#include "ui/common/userdialogs.h"
#include "ui/prefs/folderlist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>

#include <limits>
#include <optional>

namespace {

QString driveLabel(const QString &root) {
    const QString name = QStorageInfo(root).name();
    return name.isEmpty() ? root : QStringLiteral("%1 [%2]").arg(root, name);
}

} // namespace

Preferizer::Preferizer(Globaliserer &globals, UserDialogs &dialogs, QWidget *window)
    : QDialog(window), m_globals(globals), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("preferizer"));
    setWindowTitle(tr("Preferences"));
    setWindowIcon(programIcon());
    // A fixed dialog border with a close box only. As a window owned by the
    // main window it stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);

    createControls();

    // Always the same place on the screen, whatever the main window does.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    setFixedSize(toPixels(4680), toPixels(5160));
    setGeometry(QRect(keepOnScreen(origin + QPoint(toPixels(2760), toPixels(3750)), size(), screen),
                      size()));

    load();
}

Preferizer::~Preferizer() = default;

void Preferizer::createControls() {
    m_frame1 = new QGroupBox(tr("Locate your Half-Life Folder"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    placeInTwips(m_frame1, 120, 120, 4455, 2655);

    m_label2 = new QLabel(tr("Changing the path requires a restart of the program"), m_frame1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    placeInTwips(m_label2, 120, 2400, 4215, 255);

    // The drive selector and the folder list sit over the frame rather than
    // in it; their places are the dialog's own.
    m_driverer = new QComboBox(this);
    m_driverer->setObjectName(QStringLiteral("Driverer"));
    m_driverer->setAccessibleName(tr("Drive"));
    placeInTwips(m_driverer, 240, 360, 4215, 315);
    for (const QString &root : FolderChoice::driveRoots())
        m_driverer->addItem(driveLabel(root), root);
    // Only the user's own pick moves the folder list; the dialog setting the
    // selector to the folder's drive must not.
    connect(m_driverer, &QComboBox::activated, this, &Preferizer::pickDrive);

    m_directorer = new FolderList(this);
    m_directorer->setObjectName(QStringLiteral("directorer"));
    m_directorer->setAccessibleName(tr("Half-Life folder"));
    placeInTwips(m_directorer, 240, 720, 4215, 1665);

    m_frame2 = new QGroupBox(tr("Misc. Settings"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    placeInTwips(m_frame2, 120, 2880, 4455, 1695);

    m_checkforhl = new QCheckBox(tr("Check for HL.exe in folder"), m_frame2);
    m_checkforhl->setObjectName(QStringLiteral("checkforhl"));
    m_checkforhl->setChecked(true);
    placeInTwips(m_checkforhl, 120, 240, 3615, 255);

    m_attemptrepair = new QCheckBox(tr("Try to repair favsvrs.dat if it is corrupt"), m_frame2);
    m_attemptrepair->setObjectName(QStringLiteral("attemptrepair"));
    m_attemptrepair->setChecked(true);
    placeInTwips(m_attemptrepair, 120, 600, 3615, 255);

    m_addonenter = new QCheckBox(tr("Add IPs on enter"), m_frame2);
    m_addonenter->setObjectName(QStringLiteral("addonenter"));
    m_addonenter->setChecked(true);
    placeInTwips(m_addonenter, 120, 960, 3015, 255);

    m_versioner = new QLineEdit(Setting::HLVersion.defaultValue.toString(), m_frame2);
    m_versioner->setObjectName(QStringLiteral("versioner"));
    placeInTwips(m_versioner, 120, 1320, 735, 285);

    m_label1 = new QLabel(tr("Enter your Half-Life Version"), m_frame2);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setBuddy(m_versioner);
    placeInTwips(m_label1, 960, 1320, 2055, 255);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    placeInTwips(m_okButton, 960, 4680, 1215, 375);
    connect(m_okButton, &QPushButton::clicked, this, &Preferizer::okClicked);

    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    placeInTwips(m_cancelButton, 2520, 4680, 1215, 375);
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    // No default button: OK can end the program or write a favourites file
    // into the folder chosen, so a stray Enter elsewhere must not press it.
    for (QPushButton *button : {m_okButton, m_cancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    fitCaptions();

    setTabOrder(m_driverer, m_directorer);
    setTabOrder(m_directorer, m_checkforhl);
    setTabOrder(m_checkforhl, m_attemptrepair);
    setTabOrder(m_attemptrepair, m_addonenter);
    setTabOrder(m_addonenter, m_versioner);
    setTabOrder(m_versioner, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_directorer->setFocus();
}

void Preferizer::fitCaptions() {
    const QList<const QWidget *> captions{m_label2, m_checkforhl, m_attemptrepair, m_addonenter,
                                          m_label1};
    const auto fits = [&] {
        for (const QWidget *caption : captions) {
            if (caption->sizeHint().width() > caption->width())
                return false;
        }
        for (const QGroupBox *frame : {m_frame1, m_frame2}) {
            if (frame->minimumSizeHint().width() > frame->width())
                return false;
        }
        return true;
    };
    // The captions measure themselves in the dialog's font, so each smaller
    // font is tried on the dialog itself; the font the dialog starts with is
    // only measured, not set, and it gives way by at most eight steps.
    constexpr int kSteps = 8;
    shrinkToFit(
        font(),
        [&](const QFont &tried) {
            if (tried != font())
                setFont(tried);
            return fits();
        },
        std::numeric_limits<double>::lowest(), kSteps);
}

void Preferizer::load() {
    Globaliserer &g = m_globals;
    const SettingsStore settings;

    m_confirmed = false;
    m_label2->setVisible(true);
    if (g.firstRunFlag) {
        m_cancelButton->setEnabled(false);
        m_label2->setVisible(false);
    }
    m_addonenter->setChecked(settings.read(Setting::Addonenter));
    // A folder never chosen is told apart from the empty text that names
    // the root on Linux.
    showFolder(FolderChoice::startFolder(settings.stored(Setting::HLPath), QDir::homePath()));
    m_versioner->setText(settings.read(Setting::HLVersion));
    m_checkforhl->setChecked(settings.read(Setting::CheckforHLexe));
    m_attemptrepair->setChecked(settings.read(Setting::Attemptrepair));
}

QString Preferizer::folderPath() const {
    return m_directorer->path();
}

void Preferizer::showFolder(const QString &folder) {
    QStringList drives;
    for (int i = 0; i < m_driverer->count(); ++i)
        drives.append(m_driverer->itemData(i).toString());
    QString root = FolderChoice::rootHolding(folder, drives);
    if (root.isEmpty()) {
        // A folder on no listed drive (a network share, say) is its own
        // drive, so that it can still be shown and kept.
        root = folder;
    }
    m_directorer->moveTo(root, folder);
    showDrive();
}

void Preferizer::showDrive() {
    const QString root = m_directorer->driveRoot();
    int index = m_driverer->findData(root);
    if (index < 0) {
        m_driverer->addItem(driveLabel(root), root);
        index = m_driverer->count() - 1;
    }
    m_driverer->setCurrentIndex(index);
}

void Preferizer::pickDrive(int index) {
    const QString root = m_driverer->itemData(index).toString();
    if (!QFileInfo(root).isDir()) {
        warn(m_dialogs, this,
             tr("%1 cannot be read. Insert a disk or choose another drive.").arg(root));
        showDrive();
        return;
    }
    m_directorer->moveTo(root, root);
}

Preferizer::Outcome Preferizer::confirm() {
    Globaliserer &g = m_globals;
    UserDialogs &dialogs = m_dialogs;

    m_confirmed = true;

    PrefsChoice choice;
    choice.folder = m_directorer->path();
    choice.checkForGame = m_checkforhl->isChecked();
    choice.attemptRepair = m_attemptrepair->isChecked();
    choice.addOnEnter = m_addonenter->isChecked();
    choice.version = m_versioner->text();

    if (!choice.versionIsValid()) {
        warn(dialogs, this, tr("Invalid HL version number! Must be #.#.#.#!"));
        return Outcome::Stopped;
    }

    // Asked whatever checkforhl says: that box is about later starts, while
    // this is about the folder being chosen now.
    if (!choice.hasGame()) {
        const auto answer = dialogs.message(
            this, UserDialogs::Icon::Warning, tr("Warning:"),
            tr("Can't find an HL executable, or the directory don't exist! Continue anyway?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return Outcome::Stopped;
    }

    if (!choice.hasFavourites()) {
        dialogs.message(
            this, UserDialogs::Icon::Information, tr("Hmmm..."),
            tr("So, you ain't used the HL server browser before eh? Just making conversation..."),
            QMessageBox::Ok);
        const FileResult written = choice.writeBlankFavourites();
        if (!written) {
            // Without the file the next start could load nothing from this
            // folder, so the choice is not kept and the user may pick again.
            warn(dialogs, this,
                 describeFileFailure(
                     tr("A blank favourites file could not be created in this folder, "
                        "so your preferences were not stored. Choose a folder you can "
                        "write to."),
                     written));
            return Outcome::Stopped;
        }
    }

    const bool folderMoved = choice.store(g.firstRunFlag);
    if (g.firstRunFlag) {
        // Stored and on disk: the program ends without unwinding.
        dialogs.message(this, UserDialogs::Icon::Warning, tr("Program restart required:"),
                        tr("The program will now close."), QMessageBox::Ok);
        m_programEnded = true;
        emit endProgramRequested();
        return Outcome::ProgramEnded;
    }

    if (folderMoved) {
        dialogs.message(this, UserDialogs::Icon::Warning, tr("You've changed yer HL folder:"),
                        tr("The program will now close."), QMessageBox::Ok);
        // The paths of this run still name the old folder, so its list is
        // saved there; the next start loads the new one.
        emit folderChanged();
        return Outcome::FolderChanged;
    }
    return Outcome::Stored;
}

void Preferizer::okClicked() {
    QPointer<Preferizer> self(this);
    const Outcome outcome = confirm();
    if (!self)
        return;
    if ((outcome == Outcome::Stored || outcome == Outcome::FolderChanged) && isVisible())
        close();
}

void Preferizer::reject() {
    close();
}

void Preferizer::keyPressEvent(QKeyEvent *event) {
    // Enter that no control took (the version box, a check box, the drive
    // selector) does nothing; on a focused button it presses that button,
    // as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (button && button->isEnabled() && event->modifiers() == Qt::NoModifier)
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Preferizer::closeEvent(QCloseEvent *event) {
    const Globaliserer &g = m_globals;
    if (m_closingForExit || m_programEnded || !g.firstRunFlag) {
        event->accept();
        return;
    }
    if (!m_confirmed && confirm() == Outcome::ProgramEnded) {
        event->accept();
        return;
    }
    // The main window stays hidden until the first run is done, so closing
    // this dialog now would leave the program running with no window at all.
    event->ignore();
}

void Preferizer::closeForExit() {
    m_closingForExit = true;
    close();
}
