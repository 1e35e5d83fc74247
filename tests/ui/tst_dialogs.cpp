// SPDX-License-Identifier: GPL-3.0-or-later
#include "listrows.h"
#include "modalscript.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/common/passworddialog.h"
#include "ui/common/userdialogs.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the program's real message boxes, file dialogs and password dialog through QtUserDialogs
// and the QUELLAN main window. Each modal window is answered by a ModalScript step. A test queues
// its steps with then(), starts the action that opens the windows, and afterwards checks
// finished() and the flags its handlers recorded while the dialog call had not yet returned.
// RealDialogsWindow is a main window over a test game folder holding Alpha, and dismiss() leaves a
// window without answering it.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const ServerEntry kAlpha{"1.1.1.1", "10", "Alpha"};
const ServerEntry kBravo{"2.2.2.2", "20", "Bravo"};

// The main window with the real message boxes and file dialog, over a game
// folder holding Alpha.
struct RealDialogsWindow {
    // Members are built in declaration order, so folder, globals and dialogs exist before window
    // is given globals and dialogs; the favourites file is written before load() reads it.
    RealDialogsWindow() : window(globals, dialogs) {
        // In this fixture the end-program hook only increments programEnded.
        window.setEndProgram([this] { ++programEnded; });
        // One favourite block for Alpha, with CRLF line ends, written before load() so the window
        // starts with exactly that entry.
        folder.write("favsvrs.dat", "{\r\n" + TestGameFolder::favouriteBlock(kAlpha) + "}\r\n");
        window.load();
    }

    TestGameFolder folder;
    Globaliserer globals;
    QtUserDialogs dialogs;
    QUELLAN window;
    int programEnded = 0;
};

// How a modal window is dismissed without an answer.
enum class WayOut { Escape, CloseBox };

// Escape goes through ModalKeys, while the close box is QWidget::close(), which sends a close
// event the window may ignore; callers check isVisible() afterwards to learn whether it left.
void dismiss(QWidget *window, WayOut way) {
    if (way == WayOut::Escape)
        ModalKeys::escape(window);
    else
        window->close();
}

} // namespace

Q_DECLARE_METATYPE(WayOut)

// The program's real message boxes and file dialog: the ones a user meets,
// driven from the keyboard and the window's close box.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void escapeAndTheCloseBox_data();
    void escapeAndTheCloseBox();
    void everyYesNoQuestionOfTheProgramStaysUntilAnswered_data();
    void everyYesNoQuestionOfTheProgramStaysUntilAnswered();
    void yesCreatesTheNewExportFile();
    void everyFileDialogIsUsable_data();
    void everyFileDialogIsUsable();
    void captionsOfTheProgramsOwn_data();
    void captionsOfTheProgramsOwn();
    void thePasswordDialog_data();
    void thePasswordDialog();
};

// Yes/No has no Cancel, so both ways out leave it up (NoButton); adding Cancel makes both give
// Cancel; a lone OK notice answers Ok to either.
void DialogsTest::escapeAndTheCloseBox_data() {
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<WayOut>("way");
    // NoButton: the box stays up.
    QTest::addColumn<int>("answer");
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const QMessageBox::StandardButtons yesNoCancel = yesNo | QMessageBox::Cancel;
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("Yes/No, Escape") << yesNo << WayOut::Escape << int(QMessageBox::NoButton);
    QTest::newRow("Yes/No, close box") << yesNo << WayOut::CloseBox << int(QMessageBox::NoButton);
    QTest::newRow("Yes/No/Cancel, Escape")
        << yesNoCancel << WayOut::Escape << int(QMessageBox::Cancel);
    QTest::newRow("Yes/No/Cancel, close box")
        << yesNoCancel << WayOut::CloseBox << int(QMessageBox::Cancel);
    QTest::newRow("OK/Cancel, Escape") << okCancel << WayOut::Escape << int(QMessageBox::Cancel);
    QTest::newRow("OK notice, Escape")
        << QMessageBox::StandardButtons(QMessageBox::Ok) << WayOut::Escape << int(QMessageBox::Ok);
    QTest::newRow("OK notice, close box") << QMessageBox::StandardButtons(QMessageBox::Ok)
                                          << WayOut::CloseBox << int(QMessageBox::Ok);
}

// A box that stayed up must still be answered by the script so that message() can return and the
// checks below can run.
void DialogsTest::escapeAndTheCloseBox() {
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(WayOut, way);
    QFETCH(int, answer);
    QtUserDialogs dialogs;
    ModalScript script;
    bool stayed = false;
    script.then("Question", [&](QWidget *box) {
        dismiss(box, way);
        // Read straight after the way out and before any click, so it reflects only Escape or the
        // close box.
        stayed = box->isVisible();
        // A box that stayed is answered with its first button, as a user
        // finally would.
        if (stayed)
            ModalKeys::clickButton(box, buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                           : QMessageBox::Ok);
    });
    const auto given =
        dialogs.message(nullptr, UserDialogs::Icon::Question, "Question", "Keep going?", buttons);
    QVERIFY(script.finished());
    // Stayed exactly when the row expects NoButton; the returned value is compared only when the
    // way out closed the box, since otherwise it is the click's answer.
    QCOMPARE(stayed, answer == QMessageBox::NoButton);
    if (!stayed)
        QCOMPARE(int(given), answer);
}

// The three Yes/No questions the program asks during real work, each reached by its own path in
// the switch below.
enum class Question { SaveAfterFolderChange, NoGameInFolder, CreateExportFile };
Q_DECLARE_METATYPE(Question)

void DialogsTest::everyYesNoQuestionOfTheProgramStaysUntilAnswered_data() {
    QTest::addColumn<Question>("question");
    QTest::addColumn<WayOut>("way");
    for (WayOut way : {WayOut::Escape, WayOut::CloseBox}) {
        const char *how = way == WayOut::Escape ? "Escape" : "close box";
        QTest::addRow("save question after a folder change, %s", how)
            << Question::SaveAfterFolderChange << way;
        QTest::addRow("no hl.exe in the chosen folder, %s", how) << Question::NoGameInFolder << way;
        QTest::addRow("create the export file, %s", how) << Question::CreateExportFile << way;
    }
}

// Escape and the close box are not answers: after them the question is
// still up, and nothing was saved, stored or written on its behalf.
void DialogsTest::everyYesNoQuestionOfTheProgramStaysUntilAnswered() {
    QFETCH(Question, question);
    QFETCH(WayOut, way);
    // Bravo is appended after load, so the in-memory list no longer matches favsvrs.dat and saving
    // has something to write.
    RealDialogsWindow f;
    QCOMPARE(f.window.model()->entries(), ServerEntries{kAlpha});
    appendEntry(*f.window.model(), kBravo);

    ModalScript script;
    bool stayed = false;
    // Dismisses the question, then gives the answer that keeps the user's
    // work: Yes to saving, No to the rest.
    const auto dismissThenAnswer = [&](int finally) {
        // finally is captured by value because it is a parameter of the outer lambda and is gone
        // once that returns; way and stayed outlive the script.
        return [&, finally](QWidget *box) {
            dismiss(box, way);
            stayed = box->isVisible();
            if (stayed)
                ModalKeys::clickButton(box, finally);
        };
    };

    switch (question) {
    // Changing folder first asks about saving; the box must survive the way out, and the Yes
    // clicked afterwards must put Bravo into favsvrs.dat before closeForNewFolder() reports true.
    case Question::SaveAfterFolderChange: {
        script.then("I propose the following question:", dismissThenAnswer(QMessageBox::Yes));
        QVERIFY(f.window.closeForNewFolder());
        // The answer given after Escape or the close box is the one that counts.
        QVERIFY(f.folder.read("favsvrs.dat").contains("Bravo"));
        break;
    }
    // A fresh temporary directory has no game in it, so OK in the preferences raises the Warning
    // question; No must keep the preferences open, keep HLPath on the fixture folder and write no
    // favourites into the new directory.
    case Question::NoGameInFolder: {
        QTemporaryDir other;
        f.window.showPreferences();
        Preferizer *prefs = f.window.preferizer();
        prefs->showFolder(QDir::toNativeSeparators(other.path()));
        script.then("Warning:", dismissThenAnswer(QMessageBox::No));
        prefs->findChild<QPushButton *>("OKButton")->click();
        QVERIFY(f.window.preferizer());
        QVERIFY(f.window.preferizer()->isVisible());
        QCOMPARE(f.folder.setting("HLPath"), QDir::toNativeSeparators(f.folder.path()));
        QVERIFY(!QFile::exists(other.filePath("favsvrs.dat")));
        break;
    }
    // Three steps share the title Export to..., told apart by the class name in the third
    // argument: the file dialog picks a name that does not exist, the question is dismissed then
    // answered No, and the reopened file dialog is cancelled.
    case Question::CreateExportFile: {
        const QString target = f.folder.file("tonight");
        script.then(
            "Export to...",
            [&](QWidget *dialog) {
                auto *files = static_cast<QFileDialog *>(dialog);
                files->selectFile(target);
                static_cast<QDialog *>(files)->accept();
            },
            "QFileDialog");
        script.then("Export to...", dismissThenAnswer(QMessageBox::No), "QMessageBox");
        // No goes back to the dialog, with the name kept, and the user then
        // cancels it.
        QString nameShown;
        script.then(
            "Export to...",
            [&](QWidget *dialog) {
                // The reopened dialog's name field must hold the bare name tonight, not the full
                // path given to selectFile().
                nameShown = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
                ModalKeys::escape(dialog);
            },
            "QFileDialog");
        f.window.exporter()->trigger();
        QVERIFY(!QFile::exists(target));
        QCOMPARE(nameShown, QStringLiteral("tonight"));
        break;
    }
    }
    QVERIFY(script.finished());
    QVERIFY(stayed);
}

// The real file dialog and the real question: a name typed for a file that
// is not there is written after Yes.
void DialogsTest::yesCreatesTheNewExportFile() {
    // Here the name is typed into fileNameEdit rather than passed to selectFile(); the question's
    // text, Warning icon and enabled state are checked before Yes, and the Notice after it is
    // acknowledged.
    RealDialogsWindow f;
    const QString target = f.folder.file("tonight");
    ModalScript script;
    bool questionEnabled = false;
    script.then(
        "Export to...",
        [&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(target);
            static_cast<QDialog *>(dialog)->accept();
        },
        "QFileDialog");
    script.then(
        "Export to...",
        [&](QWidget *box) {
            auto *question = static_cast<QMessageBox *>(box);
            questionEnabled = question->isEnabled();
            QCOMPARE(question->text(),
                     QStringLiteral("tonight\nThis file does not exist.\nCreate the file?"));
            QCOMPARE(question->icon(), QMessageBox::Warning);
            ModalKeys::clickButton(box, QMessageBox::Yes);
        },
        "QMessageBox");
    script.then("Notice:", [](QWidget *box) { ModalKeys::clickButton(box, QMessageBox::Ok); });
    f.window.exporter()->trigger();
    QVERIFY(script.finished());
    QVERIFY(questionEnabled);
    // The new file holds an export, and the main window is enabled again once the dialogs are
    // gone.
    QVERIFY(f.folder.read("tonight").startsWith("*This is the start"));
    QVERIFY(f.window.isEnabled());
}

// Export and Import complete with list.fsv; the Cancelled forms press Escape in the file dialog.
// The data rows chain them to show one dialog's outcome does not spoil the next.
enum class Use { Export, Import, CancelledExport, CancelledImport };
Q_DECLARE_METATYPE(Use)
Q_DECLARE_METATYPE(QList<Use>)

void DialogsTest::everyFileDialogIsUsable_data() {
    QTest::addColumn<QList<Use>>("uses");
    QTest::newRow("export, then import") << QList<Use>{Use::Export, Use::CancelledImport};
    QTest::newRow("export, then export") << QList<Use>{Use::Export, Use::CancelledExport};
    QTest::newRow("cancelled export, then export") << QList<Use>{Use::CancelledExport, Use::Export};
    QTest::newRow("cancelled import, then import, then export")
        << QList<Use>{Use::CancelledImport, Use::Import, Use::CancelledExport};
}

// Every file dialog of a run takes the keyboard, whatever came before it:
// Escape cancels it, and a name chosen in it is used.
void DialogsTest::everyFileDialogIsUsable() {
    QFETCH(QList<Use>, uses);
    RealDialogsWindow f;
    // An existing file is replaced without a question, and a list file can
    // be imported.
    const QString list = f.folder.file("list.fsv");
    // Written after RealDialogsWindow has loaded, so it does not change the starting list.
    f.folder.write("list.fsv", "*an older export\r\n@End of file\r\n");

    for (Use use : uses) {
        const bool exporting = use == Use::Export || use == Use::CancelledExport;
        const bool cancelling = use == Use::CancelledExport || use == Use::CancelledImport;
        ModalScript script;
        bool enabled = false;
        bool mainDisabled = false;
        bool tookTheKey = false;
        script.then(
            exporting ? "Export to..." : "Import from...",
            [&](QWidget *dialog) {
                auto *files = static_cast<QFileDialog *>(dialog);
                enabled = files->isEnabled();
                // Read while the file dialog is up: the main window must report busy for as long
                // as the dialog is shown.
                mainDisabled = f.window.isBusy();
                if (cancelling) {
                    ModalKeys::escape(files);
                    tookTheKey = !files->isVisible();
                } else {
                    // Typed into the name field, as selectFile() is ignored
                    // while that field has the focus.
                    files->findChild<QLineEdit *>("fileNameEdit")->setText(list);
                    static_cast<QDialog *>(files)->accept();
                    tookTheKey = true;
                }
                // A dead dialog would leave the test waiting for ever.
                if (files->isVisible())
                    files->reject();
            },
            "QFileDialog");
        // Only completed uses reach a closing box, Notice after export and Success after import,
        // each acknowledged with OK.
        if (!cancelling) {
            script.then(exporting ? "Notice:" : "Success:",
                        [](QWidget *box) { ModalKeys::clickButton(box, QMessageBox::Ok); });
        }
        (exporting ? f.window.exporter() : f.window.importer())->trigger();
        QVERIFY(script.finished());
        QVERIFY2(enabled, "the file dialog opened disabled");
        QVERIFY(mainDisabled);
        QVERIFY2(tookTheKey, "the file dialog did not take the key");
        QVERIFY(f.window.isEnabled());
        // Only a completed export is checked for content, and a completed import must leave Alpha
        // as the sole entry.
        if (use == Use::Export)
            QVERIFY(f.folder.read("list.fsv").startsWith("*This is the start"));
        if (use == Use::Import)
            QCOMPARE(f.window.model()->entries(), (ServerEntries{kAlpha}));
    }
}

// A box whose buttons carry the program's own captions answers with the
// standard button under each, and Escape and the close box still cancel.
void DialogsTest::captionsOfTheProgramsOwn_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("answer");
    // Cancel is the default button, so Enter on the focused widget gives Cancel just as Escape
    // does; only a click on the recaptioned Yes gives Yes.
    QTest::newRow("Enter: the default, Cancel") << "Enter" << int(QMessageBox::Cancel);
    QTest::newRow("Escape") << "Escape" << int(QMessageBox::Cancel);
    QTest::newRow("a click on Join anyway") << "click" << int(QMessageBox::Yes);
}

// The caption map replaces only Yes's text; the handler reads both captions, leaves by the row's
// key, and rejects a box still up so message() can return.
void DialogsTest::captionsOfTheProgramsOwn() {
    QFETCH(QString, key);
    QFETCH(int, answer);
    QtUserDialogs dialogs;
    ModalScript script;
    QString yesCaption;
    QString cancelCaption;
    script.then("Join server", [&](QWidget *window) {
        auto *box = static_cast<QMessageBox *>(window);
        yesCaption = box->button(QMessageBox::Yes)->text();
        cancelCaption = box->button(QMessageBox::Cancel)->text();
        // Keys go to the widget holding focus, where a user's Enter lands; a box with no focus
        // widget takes the key itself.
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        if (key == "Enter")
            QTest::keyClick(focus, Qt::Key_Return);
        else if (key == "Escape")
            ModalKeys::escape(box);
        else
            ModalKeys::clickButton(box, QMessageBox::Yes);
        if (box->isVisible())
            box->reject();
    });
    const auto given = dialogs.message(nullptr, UserDialogs::Icon::Warning, "Join server",
                                       "Join all the same?", QMessageBox::Yes | QMessageBox::Cancel,
                                       QMessageBox::Cancel, {{QMessageBox::Yes, "&Join anyway"}});
    QVERIFY(script.finished());
    QCOMPARE(yesCaption, QStringLiteral("&Join anyway"));
    QVERIFY(!cancelCaption.contains(QLatin1String("Join")));
    QCOMPARE(int(given), answer);
}

// The password dialog: what is typed is hidden until "Show" is ticked, a
// text the rule refuses keeps the dialog open with the reason, and every
// way out but OK gives nothing.
void DialogsTest::thePasswordDialog_data() {
    // typed lists successive texts: each but the last is submitted with Return and refused, so the
    // expected reasons are one fewer than the texts.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<std::optional<QString>>("given");
    QTest::newRow("typed, Enter") << QStringList{"open sesame"} << "Enter"
                                  << std::optional<QString>("open sesame");
    QTest::newRow("refused, mended, Enter")
        << QStringList{"a;b", "ab"} << "Enter" << std::optional<QString>("ab");
    QTest::newRow("refused, then the OK button")
        << QStringList{"a;b", "a b"} << "OK" << std::optional<QString>("a b");
    // The three exits other than OK or Enter give an empty optional even though text was typed.
    QTest::newRow("Escape") << QStringList{"typed"} << "Escape" << std::optional<QString>();
    QTest::newRow("the close box")
        << QStringList{"typed"} << "close box" << std::optional<QString>();
    QTest::newRow("Cancel") << QStringList{"typed"} << "Cancel" << std::optional<QString>();
}

void DialogsTest::thePasswordDialog() {
    QFETCH(QStringList, typed);
    QFETCH(QString, leave);
    QFETCH(std::optional<QString>, given);
    QtUserDialogs dialogs;
    ModalScript script;
    QStringList shownReasons;
    bool hidden = false;
    bool shownWhenTicked = false;
    script.then("Join server", [&](QWidget *window) {
        auto *dialog = static_cast<PasswordDialog *>(window);
        QLineEdit *field = dialog->field();
        // Hidden requires both password echo and keyboard focus already in the field, so the user
        // can type at once.
        hidden = field->echoMode() == QLineEdit::Password && field->hasFocus();
        // Ticking Show must switch to normal echo; it is unticked again so the typing below
        // happens hidden.
        dialog->showBox()->setChecked(true);
        shownWhenTicked = field->echoMode() == QLineEdit::Normal;
        dialog->showBox()->setChecked(false);
        for (const QString &text : typed) {
            // Selecting all first makes each text replace the previous one instead of adding to
            // it.
            field->selectAll();
            QTest::keyClicks(field, text);
            // Compared by address, not value, so only the real last element stops the loop even if
            // an earlier text equals it; that last text is left for the way out.
            if (&text == &typed.constLast())
                break;
            QTest::keyClick(field, Qt::Key_Return);
            if (dialog->refusalLabel()->isVisibleTo(dialog))
                shownReasons.append(dialog->refusalLabel()->text());
        }
        if (leave == "Enter")
            QTest::keyClick(field, Qt::Key_Return);
        else if (leave == "OK")
            dialog->buttons()->button(QDialogButtonBox::Ok)->click();
        else if (leave == "Cancel")
            dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
        else
            dismiss(dialog, leave == "Escape" ? WayOut::Escape : WayOut::CloseBox);
        // A dialog still open after the way out is rejected so askPassword() returns and the test
        // fails on its checks rather than waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The rule gives a reason for text containing a semicolon and an empty string for text it
    // accepts: a;b is refused with No ; here., while ab and a b pass.
    const std::optional<QString> password = dialogs.askPassword(
        nullptr, "Join server", "Alpha asks for a password.", [](const QString &text) {
            return text.contains(u';') ? QString("No ; here.") : QString();
        });
    QVERIFY(script.finished());
    QVERIFY(hidden);
    QVERIFY(shownWhenTicked);
    QCOMPARE(shownReasons, QStringList(typed.size() - 1, QStringLiteral("No ; here.")));
    QCOMPARE(password, given);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
