// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favfileformat.h"
#include "core/prefs/folderchoice.h"
#include "core/settings/settingsstore.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

// Drives the Preferences dialog through the main window test fixture and checks what the user sees
// and what is stored. Each slot builds a fresh MainWindowFixture and opens the dialog in one of
// three ways: directly with showPreferences, as a first run with nothing stored, or from the File
// menu action. It then acts on child widgets found by object name and compares the message boxes
// shown, the stored settings, the favourites file and the count of program ends. ScriptedDialogs
// records each message box and box flattens it to one line, so expected sequences compare as
// string lists. Answers to questions are queued in advance and used in the order the boxes appear;
// ServerEntries is registered here so it can serve as a data column.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

// Two server entries, each an address, port and name. kA goes into favourites files written before
// loading, and kB is appended to the live list to show what saving writes.
const ServerEntry kA{"10.0.0.1", "27015", "Alpha"};
const ServerEntry kB{"10.0.0.2", "27016", "Bravo"};

// A message box as one line, so that a list of them compares with a
// readable difference.
QString box(UserDialogs::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons) {
    // Indexed by the numeric value of UserDialogs::Icon, so this table must keep the enum's order:
    // no icon, warning, information, question.
    static const char *const icons[] = {"no icon", "warning", "information", "question"};
    QStringList names;
    // Buttons are named in a fixed order whatever order the flags were combined in, so Yes|No and
    // No|Yes both read "Yes+No".
    if (buttons & QMessageBox::Ok)
        names << "OK";
    if (buttons & QMessageBox::Yes)
        names << "Yes";
    if (buttons & QMessageBox::No)
        names << "No";
    if (buttons & QMessageBox::Cancel)
        names << "Cancel";
    // Any flag outside the four named ones is printed in hex, so an unexpected button still makes
    // the comparison fail with a visible difference; for example Yes|Save gives "Yes+0x800".
    const auto others =
        buttons & ~(QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (others)
        names << QStringLiteral("0x%1").arg(others.toInt(), 0, 16);
    // Example: box(Icon::Warning, "T", "x", Yes|No) gives "warning | T | x | Yes+No".
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(QLatin1String(icons[static_cast<int>(icon)]), title, text, names.join('+'));
}

// Turns each box the scripted dialogs recorded, in the order shown, into its one-line form, for
// comparison with the expected constants below.
QStringList shownBoxes(const ScriptedDialogs &dialogs) {
    QStringList list;
    for (const ScriptedDialogs::Shown &s : dialogs.shown)
        list << box(s.icon, s.title, s.text, s.buttons);
    return list;
}

using Icon = UserDialogs::Icon;
// Expected boxes, built once with box so the tests compare them as plain strings. Their wording
// must match the program's text letter for letter, spelling included.
const QString kFirstRun = box(
    Icon::Warning, "First Run",
    "This is the first run. You need to set the preferences before continuing.", QMessageBox::Ok);
const QString kBadVersion =
    box(Icon::Warning, "Warning:", "Invalid HL version number! Must be #.#.#.#!", QMessageBox::Ok);
const QString kNoGame =
    box(Icon::Warning,
        "Warning:", "Can't find an HL executable, or the directory don't exist! Continue anyway?",
        QMessageBox::Yes | QMessageBox::No);
const QString kNoFavourites =
    box(Icon::Information, "Hmmm...",
        "So, you ain't used the HL server browser before eh? Just making conversation...",
        QMessageBox::Ok);
const QString kRestart =
    box(Icon::Warning, "Program restart required:", "The program will now close.", QMessageBox::Ok);
const QString kFolderChanged = box(
    Icon::Warning, "You've changed yer HL folder:", "The program will now close.", QMessageBox::Ok);
// The buttons of the save question differ by path. A changed folder closing the program offers
// Yes|No. The user closing the main window offers Yes|No|Cancel.
QString saveQuestion(QMessageBox::StandardButtons buttons) {
    return box(Icon::Question,
               "I propose the following question:", "Would you like to save changes?", buttons);
}

// Every settings key these tests inspect. kWindowKeys are the ones the tests see written only when
// the main window's closing runs, never by the dialog alone.
const QStringList kAllKeys{"FirstRun",      "HLPath",    "CheckforHLexe",
                           "Attemptrepair", "HLVersion", "Addonenter",
                           "WindowState",   "Height",    "Width"};
const QStringList kWindowKeys{"WindowState", "Height", "Width"};

// Keeps only keys that exist, so a key never written is absent from the map rather than mapped to
// an empty text. An empty map therefore means nothing was stored.
QMap<QString, QString> storedSettings(const TestGameFolder &folder,
                                      const QStringList &keys = kAllKeys) {
    QMap<QString, QString> stored;
    for (const QString &key : keys) {
        if (folder.hasSetting(key))
            stored.insert(key, folder.setting(key));
    }
    return stored;
}

// kAllKeys minus the window keys, leaving the settings the dialog itself writes. It is used where
// the main window's closing may add its own keys that the test must ignore.
QStringList preferenceKeys() {
    QStringList keys = kAllKeys;
    for (const QString &key : kWindowKeys)
        keys.removeOne(key);
    return keys;
}

// A file that cannot be opened gives an empty array, so a missing file compares equal to an empty
// one.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// What the store holds outside the program's memory, as "key=value" lines.
// Elsewhere that is the file: its name is asked before the test's writes,
// since opening another QSettings on the same file writes out what the
// program's own store still holds in memory, which would hide a missing
// flush. The Windows registry has no such shared memory: a fresh reader sees
// only what was written to it.
std::function<QByteArray()> storedOnDisk() {
#ifdef Q_OS_WIN
    // Each call opens a new backend and lists the Config group as it is committed at that moment,
    // one "key=value" line per key.
    return [] {
        const std::unique_ptr<QSettings> registry = SettingsStore::openBackend();
        registry->beginGroup(QStringLiteral("Config"));
        QByteArray lines;
        for (const QString &key : registry->childKeys())
            lines += (key + QLatin1Char('=') + registry->value(key).toString() + QLatin1Char('\n'))
                         .toUtf8();
        return lines;
    };
#else
    // The file name is fetched when storedOnDisk is called. The lambda later reads raw bytes
    // without opening any QSettings, so the program's in-memory store is not written out by the
    // read.
    const QString file = SettingsStore::openBackend()->fileName();
    return [file] { return bytesOf(file); };
#endif
}

// Has the favourites writer make its blank file in a throwaway folder and returns the bytes, which
// is the exact content any blank write should produce. It returns empty if that write fails; the
// folder is removed on return.
QByteArray blankFavourites() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favsvrs.dat"));
    if (!FavFile::writeBlankFavourites(path))
        return {};
    return bytesOf(path);
}

// Wraps blocks in the opening and closing braces and CRLF line ends of a favourites file; favsWith
// of kA's block gives "{\r\n", that block, then "}\r\n".
QByteArray favsWith(const QByteArray &middle) {
    return "{\r\n" + middle + "}\r\n";
}

// The dialog's folderPath and the stored HLPath use native separators, so every expected path is
// passed through this before comparing.
QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// Finds a dialog child by object name. If it is absent, qFatal ends the whole test run, since
// every later check on it would dereference null.
template <typename T> T *control(QWidget *dialog, const char *name) {
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("The Preferences dialog has no %s", name);
    return widget;
}

// The top-level widgets that are shown, used to prove that only the dialog is on screen during a
// first run.
QList<QWidget *> visibleWindows() {
    QList<QWidget *> visible;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << widget;
    }
    return visible;
}

// A first run: nothing stored, as for a user who never ran the program.
Preferizer *startFirstRun(MainWindowFixture &f) {
    // Clearing all settings before load makes the program treat the start as a first run: the
    // notice, then the dialog alone.
    f.folder.clearSettings();
    f.load();
    return f.window->preferizer();
}

// A normal start with the favourites loaded, then File > Preferences.
Preferizer *openFromMenu(MainWindowFixture &f) {
    // Writes a favourites file holding one favourite, kA, and one block of another kind, so
    // loading finds an existing file before the dialog opens.
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA) +
                                           TestGameFolder::otherBlock("9.9.9.9")));
    f.load();
    // Triggers the same action the File menu uses, then fetches the dialog from the main window.
    f.control<QAction>("prefs")->trigger();
    return f.window->preferizer();
}

void clickOk(QWidget *dialog) {
    QTest::mouseClick(control<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

// The dialog deletes itself when it closes.
bool closed(const QPointer<Preferizer> &dialog) {
    // Runs pending deferred deletes at once, so a dialog that deleted itself on closing is really
    // gone and the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

} // namespace

// Each private slot is one behaviour of the dialog. A slot with a _data twin runs once for each
// row that the twin adds.
class PreferencesTest : public QObject {
    Q_OBJECT
private slots:
    void dialogIsAFixedWindowOfItsOwn();
    void controlSitsAtItsDesignPlace_data();
    void controlSitsAtItsDesignPlace();
    void openingShowsTheStoredSettings_data();
    void openingShowsTheStoredSettings();
    void folderListOpensOnTheStoredFolderOrNearIt_data();
    void folderListOpensOnTheStoredFolderOrNearIt();
    void driveRootIsShownWithItsSeparatorAndStoredWithout();
    void folderListWalksDownAndUpWithKeysAndMouse();
    void pickingADriveMovesTheListToItsRoot();
    void aDriveThatCannotBeReadLeavesTheListWhereItWas();
    void firstRunShowsTheNoticeThenOnlyTheDialog();
    void versionPattern_data();
    void versionPattern();
    void firstRunConfirmedStoresEverythingAndEndsTheProgram();
    void firstRunWithoutTheGameAnsweredNoStoresNothing();
    void firstRunCloseRunsTheChecksAndNeverLeavesNoWindow();
    void firstRunClosedWithGoodChoicesEndsTheProgram();
    void blankFileThatCannotBeWrittenStoresNothing();
    void menuOpensOneDialogAndKeepsItsEdits();
    void unchangedFolderOnlyClosesTheDialog_data();
    void unchangedFolderOnlyClosesTheDialog();
    void changedFolderClosesThroughTheSaveQuestion();
    void closingOnANormalRunStoresNothing_data();
    void closingOnANormalRunStoresNothing();
    void enterPressesOnlyAFocusedButton_data();
    void enterPressesOnlyAFocusedButton();
};

// Checks window kind, flags, fixed size and position. The position is the design value in twips
// divided by 15: 2760/15 = 184 and 3750/15 = 250 pixels from the primary screen's top-left.
void PreferencesTest::dialogIsAFixedWindowOfItsOwn() {
    MainWindowFixture f;
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    QVERIFY(p);
    QCOMPARE(p->objectName(), QStringLiteral("preferizer"));
    QCOMPARE(p->windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(!p->windowIcon().isNull());
    QCOMPARE(p->windowType(), Qt::Dialog);
    QVERIFY(!(p->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(p->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(p->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(p->size(), QSize(312, 344));
    // A minimum and a maximum both equal to the size mean the user cannot resize the dialog.
    QCOMPARE(p->minimumSize(), p->size());
    QCOMPARE(p->maximumSize(), p->size());
    const QPoint screen = QGuiApplication::primaryScreen()->geometry().topLeft();
    QCOMPARE(p->geometry().topLeft(), screen + QPoint(2760 / 15, 3750 / 15));
    QVERIFY(p->isVisible());
    // Modeless, with the main window still enabled, so the user can work in both at once.
    QVERIFY(!p->isModal());
    QVERIFY(f.window->isEnabled());
}

// Each row's tag is a control's object name. The columns give the object name of its parent
// widget, its rectangle in twips, and its caption.
void PreferencesTest::controlSitsAtItsDesignPlace_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    const QString dialog = "preferizer";
    QTest::newRow("Frame1") << dialog << QRect(120, 120, 4455, 2655)
                            << "Locate your Half-Life Folder";
    QTest::newRow("Label2") << "Frame1" << QRect(120, 2400, 4215, 255)
                            << "Changing the path requires a restart of the program";
    // The drive selector and the folder list have no caption. Their empty caption is never
    // compared, because they are neither buttons, labels, group boxes nor line edits.
    QTest::newRow("Driverer") << dialog << QRect(240, 360, 4215, 315) << "";
    QTest::newRow("directorer") << dialog << QRect(240, 720, 4215, 1665) << "";
    QTest::newRow("Frame2") << dialog << QRect(120, 2880, 4455, 1695) << "Misc. Settings";
    QTest::newRow("checkforhl") << "Frame2" << QRect(120, 240, 3615, 255)
                                << "Check for HL.exe in folder";
    QTest::newRow("attemptrepair")
        << "Frame2" << QRect(120, 600, 3615, 255) << "Try to repair favsvrs.dat if it is corrupt";
    QTest::newRow("addonenter") << "Frame2" << QRect(120, 960, 3015, 255) << "Add IPs on enter";
    // For the version box the caption column is its starting text.
    QTest::newRow("versioner") << "Frame2" << QRect(120, 1320, 735, 285) << "1.1.0.4";
    QTest::newRow("Label1") << "Frame2" << QRect(960, 1320, 2055, 255)
                            << "Enter your Half-Life Version";
    QTest::newRow("OKButton") << dialog << QRect(960, 4680, 1215, 375) << "OK";
    QTest::newRow("CancelButton") << dialog << QRect(2520, 4680, 1215, 375) << "Cancel";
}

void PreferencesTest::controlSitsAtItsDesignPlace() {
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    MainWindowFixture f;
    f.window->showPreferences();
    // The row tag is the name looked up, so the data table and the dialog's object names must
    // agree exactly.
    QWidget *widget = control<QWidget>(f.window->preferizer(), QTest::currentDataTag());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    // Each twips value is divided by 15 with integer division. For example, Frame1 at (120, 120,
    // 4455, 2655) must sit at (8, 8, 297, 177) in pixels.
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));

    // Every caption reads in full within its place.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QCOMPARE(button->text(), caption);
        // Only check boxes are measured against their width here; push button captions are
        // compared but not measured.
        if (qobject_cast<QCheckBox *>(widget))
            QVERIFY(button->sizeHint().width() <= button->width());
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
        QVERIFY(label->sizeHint().width() <= label->width());
    } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(frame->title(), caption);
        QVERIFY(frame->minimumSizeHint().width() <= frame->width());
    } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
        QCOMPARE(box->text(), caption);
        const int frameWidth =
            box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        QVERIFY(box->fontMetrics().horizontalAdvance(caption) <= box->width() - 2 * frameWidth - 4);
    }
}

void PreferencesTest::openingShowsTheStoredSettings_data() {
    // Each setting column holds the stored text, or null for a key never
    // written.
    QTest::addColumn<QString>("checkforhl");
    QTest::addColumn<QString>("attemptrepair");
    QTest::addColumn<QString>("addonenter");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("checkTicked");
    QTest::addColumn<bool>("repairTicked");
    QTest::addColumn<bool>("enterTicked");
    QTest::addColumn<QString>("versionShown");
    // With nothing stored, all three boxes open ticked and the version shows 1.1.0.4.
    QTest::newRow("nothing stored")
        << QString() << QString() << QString() << QString() << true << true << true << "1.1.0.4";
    // Stored "0" and "1" map straight to unticked and ticked.
    QTest::newRow("stored") << "0"
                            << "1"
                            << "0"
                            << "1.1.0.8" << false << true << false << "1.1.0.8";
    // Numbers are read as numbers; a text that is none reads as the default,
    // and a stored empty version stays empty.
    QTest::newRow("hand-edited") << "2"
                                 << "1.0"
                                 << "yes"
                                 << "" << false << true << true << "";
}

void PreferencesTest::openingShowsTheStoredSettings() {
    QFETCH(QString, checkforhl);
    QFETCH(QString, attemptrepair);
    QFETCH(QString, addonenter);
    QFETCH(QString, version);
    MainWindowFixture f;
    const QList<QPair<QString, QString>> stored{{"CheckforHLexe", checkforhl},
                                                {"Attemptrepair", attemptrepair},
                                                {"Addonenter", addonenter},
                                                {"HLVersion", version}};
    // Null texts are skipped, so those keys stay unwritten. The empty version of the hand-edited
    // row is still written as an empty value; isNull, not isEmpty, keeps the two cases apart.
    for (const auto &[key, text] : stored) {
        if (!text.isNull())
            f.folder.setSetting(key, text);
    }
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    QTEST(control<QCheckBox>(p, "checkforhl")->isChecked(), "checkTicked");
    QTEST(control<QCheckBox>(p, "attemptrepair")->isChecked(), "repairTicked");
    QTEST(control<QCheckBox>(p, "addonenter")->isChecked(), "enterTicked");
    QTEST(control<QLineEdit>(p, "versioner")->text(), "versionShown");
    // Just opening the dialog leaves it unconfirmed.
    QCOMPARE(p->isConfirmed(), false);
}

void PreferencesTest::folderListOpensOnTheStoredFolderOrNearIt_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opens");
    // Paths below the game folder; "<home>" is the user's home, null is a
    // folder never chosen.
    QTest::newRow("stored folder") << "valve"
                                   << "valve";
    // A stored folder that no longer exists opens on its nearest existing ancestor:
    // valve/gone/deeper falls back to valve.
    QTest::newRow("folder that has gone") << "valve/gone/deeper"
                                          << "valve";
    // With no HLPath stored at all, the list opens on the user's home folder.
    QTest::newRow("never chosen") << QString() << "<home>";
}

void PreferencesTest::folderListOpensOnTheStoredFolderOrNearIt() {
    QFETCH(QString, stored);
    QFETCH(QString, opens);
    MainWindowFixture f;
    // valve must exist, so that the first two rows have a real folder to land on.
    QVERIFY(QDir(f.folder.path()).mkdir("valve"));
    // Clearing first makes sure that the "never chosen" row really has no HLPath.
    f.folder.clearSettings();
    if (!stored.isNull())
        f.folder.setSetting("HLPath", native(f.folder.file(stored)));
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();

    const QString expected =
        opens == "<home>" ? native(QDir::homePath()) : native(f.folder.file(opens));
    QCOMPARE(p->folderPath(), expected);
    // The drive selector shows the folder's drive without moving the list
    // up to that drive's root.
    const QString drive = control<QComboBox>(p, "Driverer")->currentData().toString();
    QVERIFY2(FolderChoice::contains(drive, expected), qPrintable(drive));
}

void PreferencesTest::driveRootIsShownWithItsSeparatorAndStoredWithout() {
    // "/" elsewhere, "C:\" (or the system drive) on Windows.
    const QString root = native(QDir::rootPath());
    // The stored form drops the root's trailing separator; on Windows "C:\" is stored as "C:".
    const QString storedRoot = root.chopped(1);
    MainWindowFixture f;
    f.folder.setSetting("HLPath", storedRoot);
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    // When the dialog reads that stored form back, it shows the root with its separator again,
    // both in the list and in the drive selector.
    QCOMPARE(p->folderPath(), root);
    QCOMPARE(control<QComboBox>(p, "Driverer")->currentData().toString(), root);

    // Every other folder shows without a trailing separator, and the root
    // chosen again is the very text that was stored.
    p->showFolder(native(f.folder.path()));
    QCOMPARE(p->folderPath(), native(f.folder.path()));
    p->showFolder(root);
    QCOMPARE(p->folderPath(), root);
    // storedPath undoes the display rule, so the root shown with its separator goes back to
    // exactly the text first stored.
    QCOMPARE(FolderChoice::storedPath(p->folderPath()), storedRoot);
}

void PreferencesTest::folderListWalksDownAndUpWithKeysAndMouse() {
    MainWindowFixture f;
    // Two subfolders, so the chosen folder shows exactly two rows once the background listing is
    // done.
    QVERIFY(QDir(f.folder.path()).mkdir("alpha"));
    QVERIFY(QDir(f.folder.path()).mkdir("beta"));
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    auto *list = control<QTreeView>(p, "directorer");
    const QString top = native(f.folder.path());
    QCOMPARE(p->folderPath(), top);

    // The chosen folder opens on its subfolders, which a background reader
    // brings in.
    // Sorting moves rows while the names arrive, so the index must follow.
    const QPersistentModelIndex folder = list->currentIndex();
    QVERIFY(list->isExpanded(folder));
    // QTRY_COMPARE retries until the asynchronous listing has delivered both names and sorted
    // alpha first.
    QTRY_COMPARE(list->model()->rowCount(folder), 2);
    QTRY_COMPARE(list->model()->index(0, 0, folder).data().toString(), QStringLiteral("alpha"));

    list->setFocus();
    // From the chosen folder, Down steps into its first child and then to its sibling; the chosen
    // path follows the current row each time.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(p->folderPath(), native(f.folder.file("alpha")));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(p->folderPath(), native(f.folder.file("beta")));
    // From beta, Left goes to its parent. A second Left folds that parent, and a third moves up to
    // the folder that holds the test folder.
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(p->folderPath(), top);
    QTest::keyClick(list, Qt::Key_Left);
    QVERIFY(!list->isExpanded(folder));
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(p->folderPath(), native(QFileInfo(f.folder.path()).path()));

    p->showFolder(top);
    // showFolder again reopens the branch. The persistent index keeps pointing at alpha even if
    // sorting moves rows.
    const QPersistentModelIndex alpha = list->model()->index(0, 0, list->currentIndex());
    QCOMPARE(alpha.data().toString(), QStringLiteral("alpha"));
    // Clicking the centre of alpha's row chooses it, just as the keys did.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(alpha).center());
    QCOMPARE(p->folderPath(), native(f.folder.file("alpha")));
    // Folding the branch that holds the choice chooses the folder folded.
    list->collapse(alpha.parent());
    QCOMPARE(p->folderPath(), top);
}

void PreferencesTest::pickingADriveMovesTheListToItsRoot() {
    MainWindowFixture f;
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    auto *drives = control<QComboBox>(p, "Driverer");
    QCOMPARE(p->folderPath(), native(f.folder.path()));
    // The selector already shows the drive of the current folder.
    const int index = drives->currentIndex();
    QVERIFY(index >= 0);

    // The user picks the folder's own drive.
    emit drives->activated(index);
    // The list moves to the drive's root, which is the item's data, and no message is shown.
    QCOMPARE(p->folderPath(), drives->itemData(index).toString());
    QVERIFY(f.dialogs->shown.isEmpty());
}

void PreferencesTest::aDriveThatCannotBeReadLeavesTheListWhereItWas() {
    MainWindowFixture f;
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    auto *drives = control<QComboBox>(p, "Driverer");
    const int before = drives->currentIndex();
    const QString missing = native(f.folder.file("no such drive"));
    // An item whose path does not exist is added and selected, as if the user had picked a drive
    // that cannot be read.
    drives->addItem(missing, missing);
    drives->setCurrentIndex(drives->count() - 1);
    emit drives->activated(drives->count() - 1);

    // Exactly one warning naming that path. Afterwards both the folder list and the selector are
    // back where they were.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown[0].icon, UserDialogs::Icon::Warning);
    QVERIFY(f.dialogs->shown[0].text.contains(missing));
    QCOMPARE(p->folderPath(), native(f.folder.path()));
    QCOMPARE(drives->currentIndex(), before);
}

void PreferencesTest::firstRunShowsTheNoticeThenOnlyTheDialog() {
    MainWindowFixture f;
    f.folder.clearSettings();
    // Captures the visible windows at the first message only; later boxes leave the capture
    // unchanged.
    std::optional<QList<QWidget *>> visibleAtNotice;
    f.dialogs->onMessage = [&](const ScriptedDialogs::Shown &) {
        if (!visibleAtNotice)
            visibleAtNotice = visibleWindows();
    };
    f.load();
    QCOMPARE(shownBoxes(*f.dialogs), QStringList{kFirstRun});
    // The notice appeared before any window was on screen.
    QVERIFY(visibleAtNotice && visibleAtNotice->isEmpty());

    Preferizer *p = f.window->preferizer();
    QVERIFY(p);
    // Afterwards the dialog is the only visible window; the main window stays hidden throughout a
    // first run.
    QCOMPARE(visibleWindows(), QList<QWidget *>{p});
    QCOMPARE(f.globals->firstRunFlag, true);
    QCOMPARE(p->isConfirmed(), false);
    auto *cancel = control<QPushButton>(p, "CancelButton");
    // On a first run, Cancel is disabled and the restart label hidden. Clicking Cancel does
    // nothing: the dialog stays open and no further box appears.
    QVERIFY(!cancel->isEnabled());
    QVERIFY(control<QLabel>(p, "Label2")->isHidden());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(p->isVisible());
    QCOMPARE(f.dialogs->shown.size(), 1);
}

void PreferencesTest::versionPattern_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.1.0.4") << "1.1.0.4" << true;
    // Each part must be a single digit, so "10" fails. Exactly four parts are needed, and blanks
    // or letters anywhere are refused.
    QTest::newRow("two-digit part") << "1.1.0.10" << false;
    QTest::newRow("three parts") << "1.1.0" << false;
    QTest::newRow("leading letter") << "a.1.0.4" << false;
    QTest::newRow("leading blank") << " 1.1.0.4" << false;
    QTest::newRow("trailing blank") << "1.1.0.4 " << false;
    QTest::newRow("letter for a digit") << "1.x.0.4" << false;
}

void PreferencesTest::versionPattern() {
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    MainWindowFixture f;
    Preferizer *p = startFirstRun(f);
    // The test folder holds the game executable by default, so the executable check passes and
    // only the version decides the outcome.
    p->showFolder(native(f.folder.path()));
    auto *versioner = control<QLineEdit>(p, "versioner");
    versioner->clear();
    // Typed key by key into a cleared box, the way a user would enter it.
    QTest::keyClicks(versioner, version);
    clickOk(p);

    if (accepted) {
        // An accepted version runs the whole first-run confirmation: the missing-favourites
        // notice, the restart notice, and one program end.
        QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kNoFavourites, kRestart}));
        QCOMPARE(f.folder.setting("HLVersion"), version);
        QCOMPARE(f.programEnded, 1);
        return;
    }
    // The version is tested first: nothing at all is written, not even the
    // blank favourites file, and the dialog waits for a correction.
    QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kBadVersion}));
    QCOMPARE(storedSettings(f.folder), (QMap<QString, QString>{}));
    QVERIFY(!f.folder.exists("favsvrs.dat"));
    QCOMPARE(f.programEnded, 0);
    QVERIFY(p->isVisible());
    QCOMPARE(versioner->text(), version);
}

void PreferencesTest::firstRunConfirmedStoresEverythingAndEndsTheProgram() {
    MainWindowFixture f;
    Preferizer *p = startFirstRun(f);
    p->showFolder(native(f.folder.path()));
    // Clicking unticks attemptrepair from its default ticked state, so it must be stored as "0".
    QTest::mouseClick(control<QCheckBox>(p, "attemptrepair"), Qt::LeftButton);
    control<QLineEdit>(p, "versioner")->setText("1.1.0.8");
    // The reader is made before OK. The callback samples the disk when the restart notice appears,
    // after the program has written its settings.
    const std::function<QByteArray()> stored = storedOnDisk();
    QByteArray onDiskAtNotice;
    f.dialogs->onMessage = [&](const ScriptedDialogs::Shown &shown) {
        if (shown.title == "Program restart required:")
            onDiskAtNotice = stored();
    };
    clickOk(p);

    QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kNoFavourites, kRestart}));
    const QMap<QString, QString> expected{{"HLPath", native(f.folder.path())},
                                          {"CheckforHLexe", "1"},
                                          {"Attemptrepair", "0"},
                                          {"HLVersion", "1.1.0.8"},
                                          {"Addonenter", "1"},
                                          {"FirstRun", "0"}};
    // No window keys: the main window's closing logic never ran.
    QCOMPARE(storedSettings(f.folder), expected);
    // Flushed before the notice, so an end that does not unwind keeps them.
    for (const QByteArray line : {"FirstRun=0", "Attemptrepair=0", "HLVersion=1.1.0.8"})
        QVERIFY2(onDiskAtNotice.contains(line), line.constData());
    // The favourites file written on a first run is the blank one, byte for byte.
    QCOMPARE(f.folder.read("favsvrs.dat"), blankFavourites());
    QCOMPARE(f.programEnded, 1);
    // The main window never became visible, and the closing path for a new folder was not taken.
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.window->isClosingForNewFolder(), false);
}

void PreferencesTest::firstRunWithoutTheGameAnsweredNoStoresNothing() {
    MainWindowFixture f;
    // Without hl.exe the executable check fails, and the program asks whether to continue.
    QVERIFY(QFile::remove(f.folder.file("hl.exe")));
    Preferizer *p = startFirstRun(f);
    p->showFolder(native(f.folder.path()));
    // The question is about the folder chosen now, whatever this box says.
    QTest::mouseClick(control<QCheckBox>(p, "checkforhl"), Qt::LeftButton);
    // No is queued before OK, so the question is answered at once. That answer must leave nothing
    // written and the dialog open.
    f.dialogs->answers.enqueue(QMessageBox::No);
    clickOk(p);

    QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kNoGame}));
    QCOMPARE(storedSettings(f.folder), (QMap<QString, QString>{}));
    QVERIFY(!f.folder.exists("favsvrs.dat"));
    QCOMPARE(f.programEnded, 0);
    QVERIFY(p->isVisible());

    // The second OK is answered Yes. The question is asked again, then the first run completes.
    // The box was unticked by the earlier click, so CheckforHLexe stores "0" even though the check
    // still ran.
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    clickOk(p);
    QCOMPARE(shownBoxes(*f.dialogs),
             (QStringList{kFirstRun, kNoGame, kNoGame, kNoFavourites, kRestart}));
    QCOMPARE(f.folder.setting("CheckforHLexe"), QStringLiteral("0"));
    QCOMPARE(f.folder.setting("FirstRun"), QStringLiteral("0"));
    QCOMPARE(f.programEnded, 1);
}

void PreferencesTest::firstRunCloseRunsTheChecksAndNeverLeavesNoWindow() {
    MainWindowFixture f;
    QVERIFY(QFile::remove(f.folder.file("hl.exe")));
    Preferizer *p = startFirstRun(f);
    p->showFolder(native(f.folder.path()));
    f.dialogs->answers.enqueue(QMessageBox::No);
    // close returns false: the checks ran, No was answered, and the close was refused.
    QVERIFY(!p->close());
    QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kNoGame}));
    // A close counts as a confirmation, even though nothing was stored.
    QCOMPARE(p->isConfirmed(), true);

    // The checks have run once since the dialog opened; closing again asks
    // nothing, and the first run stays unfinished with its one window.
    QVERIFY(!p->close());
    // Escape also closes nothing and asks nothing, so the count of boxes stays at two.
    QTest::keyClick(p, Qt::Key_Escape);
    QCOMPARE(f.dialogs->shown.size(), 2);
    QCOMPARE(visibleWindows(), QList<QWidget *>{p});
    QCOMPARE(storedSettings(f.folder), (QMap<QString, QString>{}));
    QCOMPARE(f.programEnded, 0);
}

void PreferencesTest::firstRunClosedWithGoodChoicesEndsTheProgram() {
    MainWindowFixture f;
    Preferizer *p = startFirstRun(f);
    p->showFolder(native(f.folder.path()));
    // With the executable present and the default version valid, close runs the same steps as OK
    // and is accepted.
    QVERIFY(p->close());
    QCOMPARE(shownBoxes(*f.dialogs), (QStringList{kFirstRun, kNoFavourites, kRestart}));
    QCOMPARE(f.folder.setting("HLPath"), native(f.folder.path()));
    QCOMPARE(f.folder.setting("FirstRun"), QStringLiteral("0"));
    QCOMPARE(f.programEnded, 1);
}

void PreferencesTest::blankFileThatCannotBeWrittenStoresNothing() {
    MainWindowFixture f;
    // A folder in the file's place cannot be replaced by the file, whoever
    // runs the test.
    QVERIFY(QDir(f.folder.path()).mkdir("favsvrs.dat"));
    Preferizer *p = startFirstRun(f);
    p->showFolder(native(f.folder.path()));
    clickOk(p);

    // Three boxes: the first-run notice, the missing-favourites notice, and a warning about the
    // failed write.
    QCOMPARE(f.dialogs->shown.size(), 3);
    QCOMPARE(shownBoxes(*f.dialogs).mid(0, 2), (QStringList{kFirstRun, kNoFavourites}));
    const ScriptedDialogs::Shown &warning = f.dialogs->shown[2];
    QCOMPARE(warning.icon, UserDialogs::Icon::Warning);
    QCOMPARE(warning.title, QStringLiteral("Warning:"));
    QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The file, then the system's reason on a line of its own.
    const QString file = native(f.folder.file("favsvrs.dat"));
    QVERIFY2(warning.text.contains(file + '\n'), qPrintable(warning.text));
    QVERIFY(!warning.text.section(file + '\n', 1).trimmed().isEmpty());

    // A failed blank write stops the first run before any setting is stored, and the dialog stays
    // as the only window.
    QCOMPARE(storedSettings(f.folder), (QMap<QString, QString>{}));
    QCOMPARE(f.programEnded, 0);
    QCOMPARE(visibleWindows(), QList<QWidget *>{p});
}

void PreferencesTest::menuOpensOneDialogAndKeepsItsEdits() {
    MainWindowFixture f;
    QPointer<Preferizer> first = openFromMenu(f);
    QVERIFY(first && first->isVisible());
    // Opened from the menu, Cancel is enabled and the restart label is shown.
    QVERIFY(control<QPushButton>(first, "CancelButton")->isEnabled());
    QVERIFY(!control<QLabel>(first, "Label2")->isHidden());
    // These edits must survive a second trigger of the menu action.
    control<QLineEdit>(first, "versioner")->setText("1.2");
    first->showFolder(native(QDir::homePath()));

    f.control<QAction>("prefs")->trigger();
    // The second trigger brings back the same dialog rather than a new one, and its edits are
    // untouched.
    QCOMPARE(f.window->preferizer(), first.data());
    QCOMPARE(f.window->findChildren<Preferizer *>().size(), 1);
    QCOMPARE(control<QLineEdit>(first, "versioner")->text(), QStringLiteral("1.2"));
    QCOMPARE(first->folderPath(), native(QDir::homePath()));
    // Modeless: the main window goes on working beside it.
    QVERIFY(f.window->isVisible() && f.window->isEnabled());
}

void PreferencesTest::unchangedFolderOnlyClosesTheDialog_data() {
    QTest::addColumn<bool>("withFavourites");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<ServerEntries>("rows");
    // With a favourites file loaded, OK on the unchanged folder shows no box, and the list keeps
    // kA.
    QTest::newRow("favourites loaded") << true << QStringList{} << ServerEntries{kA};
    // The blank file made now is not loaded into the list; that waits for
    // the next start.
    QTest::newRow("no favourites file") << false << QStringList{kNoFavourites} << ServerEntries{};
}

void PreferencesTest::unchangedFolderOnlyClosesTheDialog() {
    QFETCH(bool, withFavourites);
    MainWindowFixture f;
    if (withFavourites)
        f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA)));
    f.load();
    // Whatever loading had to say is its own business.
    f.dialogs->clear();
    f.control<QAction>("prefs")->trigger();
    QPointer<Preferizer> p = f.window->preferizer();
    // Unticks Addonenter from its default ticked state, so it must be stored as "0".
    QTest::mouseClick(control<QCheckBox>(p, "addonenter"), Qt::LeftButton);
    clickOk(p);

    QTEST(shownBoxes(*f.dialogs), "boxes");
    QVERIFY(closed(p));
    // The dialog's own settings are saved, but no window keys appear, because the main window did
    // not close.
    QCOMPARE(f.folder.setting("Addonenter"), QStringLiteral("0"));
    QCOMPARE(f.folder.setting("HLPath"), native(f.folder.path()));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->isClosingForNewFolder(), false);
    QCOMPARE(f.programEnded, 0);
    QCOMPARE(storedSettings(f.folder, kWindowKeys), (QMap<QString, QString>{}));
    QTEST(f.rows(), "rows");
    // In the row with no file, isLoaded stays false even though a blank file was just written.
    QCOMPARE(f.globals->favourites.isLoaded(), withFavourites);
    if (!withFavourites)
        QCOMPARE(f.folder.read("favsvrs.dat"), blankFavourites());
}

void PreferencesTest::changedFolderClosesThroughTheSaveQuestion() {
    MainWindowFixture f;
    const QByteArray other = TestGameFolder::otherBlock("9.9.9.9");
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA) + other));
    f.load();
    // kB is added to the live list after loading, so the saved file can be seen to hold the list
    // rather than the file as loaded.
    appendEntry(*f.window->model(), kB);
    f.control<QAction>("prefs")->trigger();
    QPointer<Preferizer> p = f.window->preferizer();

    // A second folder with an empty hl.exe, so the executable check passes for the new choice.
    QTemporaryDir elsewhere;
    QFile game(elsewhere.filePath("hl.exe"));
    QVERIFY(game.open(QIODevice::WriteOnly));
    game.close();
    p->showFolder(native(elsewhere.path()));
    // Answers in the order the boxes appear: Ok to the favourites notice, Ok to the folder-changed
    // notice, Yes to the save question.
    f.dialogs->answers << QMessageBox::Ok << QMessageBox::Ok << QMessageBox::Yes;
    clickOk(p);

    QCOMPARE(shownBoxes(*f.dialogs),
             (QStringList{kNoFavourites, kFolderChanged,
                          saveQuestion(QMessageBox::Yes | QMessageBox::No)}));
    QCOMPARE(f.window->isClosingForNewFolder(), true);
    QCOMPARE(f.folder.setting("HLPath"), native(elsewhere.path()));
    // The blank favourites file is made in the newly chosen folder.
    QCOMPARE(bytesOf(elsewhere.filePath("favsvrs.dat")), blankFavourites());
    // The list goes back where it was loaded from.
    QCOMPARE(f.folder.read("favsvrs.dat"), favsWith(other + TestGameFolder::favouriteBlock(kA) +
                                                    TestGameFolder::favouriteBlock(kB)));
    // No tempsvrs.dat is left behind in the old folder.
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    // The program ends through the main window's closing, not at once.
    QVERIFY(!f.window->isVisible());
    QVERIFY(closed(p));
    // No direct program end and a stored Height both show that the main window's own closing ran.
    QCOMPARE(f.programEnded, 0);
    QCOMPARE(f.folder.setting("Height"), QStringLiteral("6000"));
}

void PreferencesTest::closingOnANormalRunStoresNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Cancel") << "Cancel" << QStringList{};
    QTest::newRow("close box") << "close box" << QStringList{};
    QTest::newRow("Escape") << "Escape" << QStringList{};
    // Closing the main window while the dialog is open asks the save question with Cancel as well;
    // the test answers No.
    QTest::newRow("main window closing")
        << "main window"
        << QStringList{saveQuestion(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)};
}

void PreferencesTest::closingOnANormalRunStoresNothing() {
    QFETCH(QString, how);
    MainWindowFixture f;
    QPointer<Preferizer> p = openFromMenu(f);
    // A snapshot of the dialog's keys before any edit. Window keys are left out, since the main
    // window's close may write them.
    const QMap<QString, QString> before = storedSettings(f.folder, preferenceKeys());
    QTemporaryDir elsewhere;
    // One edit of each kind: folder, check box and version. None of them may be stored.
    p->showFolder(native(elsewhere.path()));
    QTest::mouseClick(control<QCheckBox>(p, "checkforhl"), Qt::LeftButton);
    control<QLineEdit>(p, "versioner")->setText("1.2.3.4");

    if (how == "Cancel") {
        QTest::mouseClick(control<QPushButton>(p, "CancelButton"), Qt::LeftButton);
    } else if (how == "close box") {
        QVERIFY(p->close());
    } else if (how == "Escape") {
        QTest::keyClick(p, Qt::Key_Escape);
    } else {
        f.dialogs->answers.enqueue(QMessageBox::No);
        QVERIFY(f.window->close());
    }

    QVERIFY(closed(p));
    QTEST(shownBoxes(*f.dialogs), "boxes");
    QCOMPARE(storedSettings(f.folder, preferenceKeys()), before);
    // No blank favourites file appears in the folder that was chosen but never confirmed.
    QVERIFY(!QFile::exists(elsewhere.filePath("favsvrs.dat")));
    QCOMPARE(f.window->isClosingForNewFolder(), false);
    QCOMPARE(f.programEnded, 0);
}

void PreferencesTest::enterPressesOnlyAFocusedButton_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirms");
    QTest::addColumn<bool>("closes");
    // Enter in any control other than a button neither confirms nor closes the dialog.
    QTest::newRow("Enter in the folder list")
        << "directorer" << int(Qt::Key_Return) << false << false;
    QTest::newRow("keypad Enter in the folder list")
        << "directorer" << int(Qt::Key_Enter) << false << false;
    QTest::newRow("Enter in the version box")
        << "versioner" << int(Qt::Key_Return) << false << false;
    QTest::newRow("Enter on a check box") << "checkforhl" << int(Qt::Key_Return) << false << false;
    QTest::newRow("Enter in the drive selector")
        << "Driverer" << int(Qt::Key_Return) << false << false;
    // OK runs, asks about hl.exe, and No keeps the dialog open.
    QTest::newRow("Enter on OK") << "OKButton" << int(Qt::Key_Return) << true << false;
    QTest::newRow("Space on OK") << "OKButton" << int(Qt::Key_Space) << true << false;
    // Enter on a focused Cancel presses it, closing the dialog without confirming.
    QTest::newRow("Enter on Cancel") << "CancelButton" << int(Qt::Key_Return) << false << true;
}

// The dialog has no default button: OK can write a blank favourites file and
// end the program, so only OK itself runs it.
void PreferencesTest::enterPressesOnlyAFocusedButton() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(bool, confirms);
    QFETCH(bool, closes);
    MainWindowFixture f;
    // A loaded favourite list is set up first, so the expected boxes hold only the executable
    // question.
    f.loadFavourites({kA});
    // A subfolder without the game: an OK that ran would ask about hl.exe.
    QVERIFY(QDir(f.folder.path()).mkdir("elsewhere"));
    f.window->showPreferences();
    Preferizer *p = f.window->preferizer();
    // The dialog must be the active window before focus and key clicks can reach its controls.
    QVERIFY(QTest::qWaitForWindowActive(p));
    p->showFolder(native(f.folder.file("elsewhere")));
    auto *list = ::control<QTreeView>(p, "directorer");
    // The chosen folder is folded, so that Enter in the list can be seen to open it again.
    list->collapse(list->currentIndex());
    // No is queued for the executable question a confirming key raises, which keeps the dialog
    // open.
    f.dialogs->answers.enqueue(QMessageBox::No);

    // ::control calls the helper in the unnamed namespace, since the fetched QString named control
    // hides it inside this function.
    QWidget *target = ::control<QWidget>(p, control.toLatin1().constData());
    target->setFocus();
    // Focus is checked first, so that the key click is known to go to the intended control.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));

    QCOMPARE(p->isConfirmed(), confirms);
    QCOMPARE(shownBoxes(*f.dialogs), confirms ? QStringList{kNoGame} : QStringList{});
    QCOMPARE(p->isVisible(), !closes);
    QCOMPARE(f.programEnded, 0);
    QVERIFY(!QFile::exists(f.folder.file("elsewhere/favsvrs.dat")));
    // Enter in the folder list opens the folder, showing what is in it.
    if (control == "directorer")
        QVERIFY(list->isExpanded(list->currentIndex()));
}

// QTEST_MAIN creates the QApplication that widgets need and runs every slot of PreferencesTest.
QTEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
