// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class FolderList;
class UserDialogs;
struct Globaliserer;

// The Preferences dialog: the game folder and four options. On a first run it
// is the only window, and confirming it ends the program; during a normal
// run it is modeless, and a changed folder closes the program.
class Preferizer : public QDialog {
    Q_OBJECT
public:
    // Owned by `window`, which it stays above and asks to close through
    // folderChanged().
    Preferizer(Globaliserer &globals, UserDialogs &dialogs, QWidget *window);
    ~Preferizer() override;

    // Closes the dialog as part of the main window's closing, storing
    // nothing.
    void closeForExit();

    // The chosen folder, as the folder list shows it: a drive root ends in
    // its separator, any other folder does not.
    QString folderPath() const;
    // Moves the folder list, and the drive selector with it, to `folder`.
    void showFolder(const QString &folder);

    // The OK logic has run since the dialog opened. A first run's dialog
    // that is closed without it runs it then.
    bool isConfirmed() const { return m_confirmed; }

signals:
    // The game folder was changed and the settings stored: the main window
    // must close, saving its list where it was loaded from.
    void folderChanged();
    // The first run is done: the program must end at once.
    void endProgramRequested();

public slots:
    // Escape closes the dialog the way its close box does, so that the first
    // run's rules apply to every way out.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Outcome {
        Stopped,       // a test failed or the user said no: nothing stored
        Stored,        // settings stored, the program goes on
        FolderChanged, // settings stored and the main window asked to close
        ProgramEnded,  // first run done: the program has been ended
    };

    void createControls();
    // The places were drawn for an 8-point font. A platform font that runs
    // wider would cut the longer captions short, so the dialog's font gives
    // way, half a point at a time, until every caption fits its place.
    void fitCaptions();
    void load();
    Outcome confirm();
    void okClicked();
    void pickDrive(int index);
    // Sets the drive selector to the folder list's drive, leaving the list.
    void showDrive();

    Globaliserer &m_globals;
    UserDialogs &m_dialogs;
    bool m_closingForExit = false;
    bool m_programEnded = false;
    bool m_confirmed = false;

    QGroupBox *m_frame1 = nullptr;
    QLabel *m_label2 = nullptr;
    QComboBox *m_driverer = nullptr;
    FolderList *m_directorer = nullptr;
    QGroupBox *m_frame2 = nullptr;
    QCheckBox *m_checkforhl = nullptr;
    QCheckBox *m_attemptrepair = nullptr;
    QCheckBox *m_addonenter = nullptr;
    QLineEdit *m_versioner = nullptr;
    QLabel *m_label1 = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
