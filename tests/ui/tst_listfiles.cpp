// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

// Registering ServerEntries as a metatype lets the data table of import() carry whole row lists as
// a column that QFETCH reads back.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

// kA and kB are the rows most tests load as favourites, and their blocks make up the expected
// bytes of exported files.
const ServerEntry kA{"10.0.0.1", "27015", "Alpha"};
const ServerEntry kB{"10.0.0.2", "27016", "Bravo"};
// Every export begins with this exact line, ending in CRLF, and tests compare whole files byte for
// byte, so the line endings matter.
const QByteArray kHeader =
    "*This is the start of a sever list export file, created by the Tallowmere\r\n";
// The import shows this message on success even when every entry was a duplicate and nothing was
// added.
const QString kImported = QStringLiteral("File imported: Any duplicates were not added.");

// Takes only the file name, not the path, so a chosen path of lists/tonight.fsv gives a question
// that begins with "tonight.fsv".
QString createQuestion(const QString &name) {
    return name + QStringLiteral("\nThis file does not exist.\nCreate the file?");
}

QByteArray block(const ServerEntry &e) {
    return "{\r\n" + e.address.toLatin1() + "\r\n" + e.port.toLatin1() + "\r\n" +
           e.name.toLatin1() + "\r\n";
}

} // namespace

// Each slot builds its own MainWindowFixture, so no state carries over between slots; the scripted
// dialogs hand out the queued file names and answers in order.
class ListFilesTest : public QObject {
    Q_OBJECT
private slots:
    void exportWritesTheListAndTellsWhere();
    void aNewFileIsUsedOnlyAfterYes_data();
    void aNewFileIsUsedOnlyAfterYes();
    void exportOfAnEmptyListIsTwoLines();
    void exportThenImportAddsNothingButIsUndoable();
    void import_data();
    void import();
    void invalidFileIsRefusedWithoutASnapshot();
    void cancelAndUnreadableFilesEndQuietly();
    void failedExportLeavesTheOldFile();
    void exportRefusesTheGameFoldersOwnFiles_data();
    void exportRefusesTheGameFoldersOwnFiles();
    void exportReplacesAnyOtherFileWithoutAQuestion();
    void dialogsOpenAtTheRootWhenTheGameFolderIsTheRoot();
};

void ListFilesTest::exportWritesTheListAndTellsWhere() {
    MainWindowFixture f;
    f.loadFavourites({kA, kB});
    const QString target = f.folder.file("export1");
    // The chosen file does not exist yet, so the queued Yes answers the question whether to create
    // it.
    f.dialogs->files.enqueue(target);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->exporter()->trigger();

    QCOMPARE(f.dialogs->fileRequests.size(), 1);
    const auto &request = f.dialogs->fileRequests[0];
    QCOMPARE(request.kind, UserDialogs::FileRequest::Kind::Save);
    QCOMPARE(request.title, QStringLiteral("Export to..."));
    // The save dialog opens in the game folder, with native separators, and proposes "export1" as
    // the name.
    QCOMPARE(request.folder, QDir::toNativeSeparators(f.folder.path()));
    QCOMPARE(request.fileName, QStringLiteral("export1"));
    QCOMPARE(request.filter, QStringLiteral("Server List Export Files (*.fsv)"));

    // Blocks follow the order of the rows, kA then kB, and the end marker closes the file.
    QCOMPARE(f.folder.read("export1"), kHeader + block(kA) + block(kB) + "@End of file\r\n");
    // A new file is created only once the user agrees to.
    QCOMPARE(f.dialogs->shown.size(), 2);
    QCOMPARE(f.dialogs->shown[0].text, createQuestion("export1"));
    QCOMPARE(f.dialogs->shown[1].text, QStringLiteral("Your servers list has been exported to: ") +
                                           QDir::toNativeSeparators(target));
    QCOMPARE(f.dialogs->shown[1].title, QStringLiteral("Notice:"));
    QCOMPARE(f.dialogs->shown[1].icon, UserDialogs::Icon::Information);
    QVERIFY(!f.window->isBusy());
    // Export changes nothing and takes no snapshot.
    QVERIFY(!f.window->undoafier()->isEnabled());
}

// Selects which action the data-driven test triggers; the metatype declaration lets it be a QTest
// column.
enum class Command { Export, Import };
Q_DECLARE_METATYPE(Command)

void ListFilesTest::aNewFileIsUsedOnlyAfterYes_data() {
    QTest::addColumn<Command>("command");
    // The answer is kept as an int and cast back to a StandardButton when it is queued.
    QTest::addColumn<int>("answer");
    QTest::newRow("export, Yes") << Command::Export << int(QMessageBox::Yes);
    QTest::newRow("export, No") << Command::Export << int(QMessageBox::No);
    QTest::newRow("import, Yes") << Command::Import << int(QMessageBox::Yes);
    QTest::newRow("import, No") << Command::Import << int(QMessageBox::No);
}

// A name typed for a file that does not exist is answered with a question;
// No opens the same dialog again, where it was and with the name kept, and
// the file chosen then is the one used.
void ListFilesTest::aNewFileIsUsedOnlyAfterYes() {
    QFETCH(Command, command);
    QFETCH(int, answer);
    const bool exporting = command == Command::Export;
    const bool yes = answer == QMessageBox::Yes;
    MainWindowFixture f;
    f.loadFavourites({kA});
    QVERIFY(QDir(f.folder.path()).mkdir("lists"));
    const QString fresh = f.folder.file("lists/tonight.fsv");
    const QString existing = f.folder.file("existing.fsv");
    f.folder.write("existing.fsv", kHeader + block(kB) + "@End of file\r\n");
    // With Yes only the fresh name is used; with No the dialog reopens and takes existing.fsv,
    // which is already there, so it asks nothing and one queued answer is enough in both cases.
    f.dialogs->files.enqueue(fresh);
    if (!yes)
        f.dialogs->files.enqueue(existing);
    f.dialogs->answers.enqueue(static_cast<QMessageBox::StandardButton>(answer));
    // The main window takes no input until the command is over.
    bool enabledMeanwhile = false;
    // Runs as each message box appears and records whether the window was ever not busy at that
    // moment.
    f.dialogs->onMessage = [&](const ScriptedDialogs::Shown &) {
        enabledMeanwhile = enabledMeanwhile || !f.window->isBusy();
    };
    (exporting ? f.window->exporter() : f.window->importer())->trigger();
    QVERIFY(!enabledMeanwhile);

    QVERIFY(!f.dialogs->shown.isEmpty());
    const auto &question = f.dialogs->shown[0];
    const QString title =
        exporting ? QStringLiteral("Export to...") : QStringLiteral("Import from...");
    QCOMPARE(question.text, createQuestion("tonight.fsv"));
    QCOMPARE(question.title, title);
    QCOMPARE(question.icon, UserDialogs::Icon::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(f.dialogs->unscripted, 0);
    // Yes ends the dialog after one request; No causes a second one.
    QCOMPARE(f.dialogs->fileRequests.size(), yes ? 1 : 2);
    if (!yes) {
        const auto &again = f.dialogs->fileRequests[1];
        QCOMPARE(again.title, title);
        QCOMPARE(again.kind, f.dialogs->fileRequests[0].kind);
        QCOMPARE(again.filter, f.dialogs->fileRequests[0].filter);
        QCOMPARE(again.fileName, QStringLiteral("tonight.fsv"));
        // The reopened dialog starts in the folder of the refused name, lists, rather than in the
        // game folder.
        QCOMPARE(again.folder, QDir::toNativeSeparators(f.folder.file("lists")));
    }

    const QByteArray mine = kHeader + block(kA) + "@End of file\r\n";
    if (exporting) {
        // After No, tonight.fsv is never written, so reading it gives an empty array, and
        // existing.fsv is overwritten with the kA list.
        QCOMPARE(f.folder.read("lists/tonight.fsv"), yes ? mine : QByteArray());
        QCOMPARE(f.folder.read("existing.fsv"),
                 yes ? kHeader + block(kB) + "@End of file\r\n" : mine);
        QCOMPARE(f.dialogs->shown.size(), 2);
        QCOMPARE(f.dialogs->shown[1].text,
                 QStringLiteral("Your servers list has been exported to: ") +
                     QDir::toNativeSeparators(yes ? fresh : existing));
    } else {
        // Yes to a file that is not there ends the import quietly.
        QVERIFY(!f.folder.exists("lists/tonight.fsv"));
        // After Yes the missing file adds nothing and the rows stay kA; after No, existing.fsv
        // holding kB is imported, giving kA then kB.
        QCOMPARE(f.rows(), yes ? ServerEntries{kA} : (ServerEntries{kA, kB}));
        // The first message is the question, so mid(1) keeps only what came after it.
        QCOMPARE(f.dialogs->texts().mid(1), yes ? QStringList{} : QStringList{kImported});
        // Undo becomes available only when a file was actually imported, which here means after
        // No.
        QCOMPARE(f.window->undoafier()->isEnabled(), !yes);
    }
    QVERIFY(!f.window->isBusy());
}

void ListFilesTest::exportOfAnEmptyListIsTwoLines() {
    MainWindowFixture f;
    // An empty list still gets the header and the end marker, with no blocks between them.
    f.loadFavourites({});
    f.dialogs->files.enqueue(f.folder.file("empty.fsv"));
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->exporter()->trigger();
    QCOMPARE(f.folder.read("empty.fsv"), kHeader + "@End of file\r\n");
}

void ListFilesTest::exportThenImportAddsNothingButIsUndoable() {
    MainWindowFixture f;
    f.loadFavourites({kA, kB});
    f.dialogs->files.enqueue(f.folder.file("mine.fsv"));
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->exporter()->trigger();
    // mine.fsv now exists, so no question is asked and no answer is queued.
    f.dialogs->files.enqueue(f.folder.file("mine.fsv"));
    f.window->importer()->trigger();
    // Index 1 is the import's request; open dialogs propose no file name.
    const auto &request = f.dialogs->fileRequests[1];
    QCOMPARE(request.kind, UserDialogs::FileRequest::Kind::Open);
    QCOMPARE(request.title, QStringLiteral("Import from..."));
    QVERIFY(request.fileName.isEmpty());
    // Every imported entry is a duplicate, so the rows stay the same, yet undo is enabled: the
    // import takes a snapshot even when it adds nothing.
    QCOMPARE(f.rows(), (ServerEntries{kA, kB}));
    QCOMPARE(f.dialogs->shown.last().text, kImported);
    QCOMPARE(f.dialogs->shown.last().title, QStringLiteral("Success:"));
    QVERIFY(f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());
    QVERIFY(!f.window->isBusy());
}

void ListFilesTest::import_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ServerEntries>("rows");
    QTest::addColumn<bool>("success");
    const ServerEntry c{"10.0.0.3", "27017", "Charlie"};
    // New entries go after the existing kA in the order of the file.
    QTest::newRow("new entries are appended in file order")
        << kHeader + block(c) + block({"1.1.1.1", "1", "x"}) + "@End of file\r\n"
        << ServerEntries{kA, c, {"1.1.1.1", "1", "x"}} << true;
    // Duplicates are matched on address and port, so the second Charlie entry, named "again", is
    // skipped; this file has no end marker and still counts as a success.
    QTest::newRow("the same server twice is added once")
        << kHeader + block(c) + block({c.address, c.port, "again"}) << ServerEntries{kA, c} << true;
    // An entry whose address and port match kA counts as already present, so kA keeps its original
    // name.
    QTest::newRow("only the name differs from a row")
        << kHeader + block({kA.address, kA.port, "renamed"}) << ServerEntries{kA} << true;
    // A file made of a single star line is accepted and adds nothing.
    QTest::newRow("lone star and no blocks") << QByteArray("*\r\n") << ServerEntries{kA} << true;
    // The last block stops after its address, so the import fails and shows no message, but
    // Charlie, read before it, stays.
    QTest::newRow("block cut short keeps the rows before it")
        << kHeader + block(c) + "{\r\n9.9.9.9\r\n"
        << ServerEntries{kA, c} << false;
    QTest::newRow("a copy of the undo buffer gives its undo section")
        << QByteArray("*Undo buffer\r\n") + block(c) + "@End of file\r\n*Redo buffer\r\n" +
               block({"8.8.8.8", "8", "redo"}) + "@End of file\r\n"
        << ServerEntries{kA, c} << true;
}

void ListFilesTest::import() {
    QFETCH(QByteArray, file);
    QFETCH(ServerEntries, rows);
    QFETCH(bool, success);
    MainWindowFixture f;
    f.loadFavourites({kA});
    f.folder.write("in.fsv", file);
    f.dialogs->files.enqueue(f.folder.file("in.fsv"));
    f.window->importer()->trigger();
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.dialogs->texts(), success ? QStringList{kImported} : QStringList{});
    QVERIFY(!f.window->isBusy());
    // Undo takes the whole import back.
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), ServerEntries{kA});
}

void ListFilesTest::invalidFileIsRefusedWithoutASnapshot() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    // Keeps the undo buffer file's bytes so the loop can show that a refused file writes nothing
    // to it.
    const QByteArray buffer = f.folder.read("undofile.fud");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37) & 0xFF));
    // Two contents are refused: one starts with a block instead of a header line, and the other is
    // the generated binary buffer.
    for (const QByteArray &content : {QByteArray("{\r\n1.2.3.4\r\n80\r\nx\r\n"), binary}) {
        // Clearing the record between rounds makes each comparison cover only the current import.
        f.dialogs->clear();
        f.folder.write("bad.fsv", content);
        f.dialogs->files.enqueue(f.folder.file("bad.fsv"));
        f.window->importer()->trigger();
        QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral("Invalid file!")});
        QCOMPARE(f.dialogs->shown[0].title, QStringLiteral("Warning:"));
        QCOMPARE(f.rows(), ServerEntries{kA});
        QVERIFY(!f.window->undoafier()->isEnabled());
        QCOMPARE(f.folder.read("undofile.fud"), buffer);
        QVERIFY(!f.window->isBusy());
    }
}

void ListFilesTest::cancelAndUnreadableFilesEndQuietly() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    // An empty name is taken as a cancelled dialog; both import and export then end with no
    // message.
    f.dialogs->files.enqueue(QString());
    f.window->importer()->trigger();
    f.dialogs->files.enqueue(QString());
    f.window->exporter()->trigger();
    // Yes to creating it: the file still cannot be read.
    f.dialogs->files.enqueue(f.folder.file("missing.fsv"));
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->importer()->trigger();
    // A zero-byte file also ends the import without a message, unlike the contents that get
    // "Invalid file!".
    f.folder.write("empty.fsv", QByteArray());
    f.dialogs->files.enqueue(f.folder.file("empty.fsv"));
    f.window->importer()->trigger();
    // Nothing is said but the question about the missing file.
    QCOMPARE(f.dialogs->texts(), QStringList{createQuestion("missing.fsv")});
    QVERIFY(!f.folder.exists("missing.fsv"));
    QCOMPARE(f.rows(), ServerEntries{kA});
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->isBusy());

    // A file there that cannot be opened (here a folder of that name, which
    // no user can read as a file) says which and why, and changes nothing.
    f.dialogs->clear();
    QVERIFY(QDir(f.folder.path()).mkdir("folder.fsv"));
    f.dialogs->files.enqueue(f.folder.file("folder.fsv"));
    f.window->importer()->trigger();
    QCOMPARE(f.dialogs->shown.size(), 1);
    const QString said = f.dialogs->shown[0].text;
    // The message starts with fixed text and names the path with native separators.
    QVERIFY2(said.startsWith("The list could not be imported.") &&
                 said.contains(QDir::toNativeSeparators(f.folder.file("folder.fsv"))),
             qPrintable(said));
    QCOMPARE(f.rows(), ServerEntries{kA});
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->isBusy());
}

void ListFilesTest::failedExportLeavesTheOldFile() {
    MainWindowFixture f;
    f.loadFavourites({kA, kB});
    f.folder.write("old.fsv", "old content");
    // Leaving only owner read permission makes opening the file for writing fail; the file exists,
    // so no question is asked and no answer is queued.
    QFile::setPermissions(f.folder.file("old.fsv"), QFileDevice::ReadOwner);
    f.dialogs->files.enqueue(f.folder.file("old.fsv"));
    f.window->exporter()->trigger();
    QCOMPARE(f.folder.read("old.fsv"), QByteArray("old content"));
    // The only message is a warning naming the path; no Notice follows a failed export.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown[0].icon, UserDialogs::Icon::Warning);
    QVERIFY(f.dialogs->shown[0].text.contains(QDir::toNativeSeparators(f.folder.file("old.fsv"))));
    QVERIFY(!f.window->isBusy());
}

void ListFilesTest::exportRefusesTheGameFoldersOwnFiles_data() {
    QTest::addColumn<QString>("name");
    // When linkTo is not empty, the test makes a symbolic link to that path inside the game folder
    // before exporting.
    QTest::addColumn<QString>("linkTo");
    QTest::newRow("favsvrs.dat") << "favsvrs.dat" << QString();
    QTest::newRow("tempsvrs.dat") << "tempsvrs.dat" << QString();
    QTest::newRow("undofile.fud") << "undofile.fud" << QString();
    QTest::newRow("the folder's lock") << "tallowmere.lock" << QString();
    // Not made until the first save, and refused all the same.
    QTest::newRow("favsvrs.bak, not there yet") << "favsvrs.bak" << QString();
    // mine.fsv in another folder is a link to favsvrs.dat, so the refusal goes by where the path
    // leads and not by its name.
    QTest::newRow("a link to favsvrs.dat") << "elsewhere/mine.fsv"
                                           << "favsvrs.dat";
    // elsewhere/game links to the game folder itself, so this path leads to the game folder's
    // favsvrs.bak.
    QTest::newRow("favsvrs.bak through a link to the folder") << "elsewhere/game/favsvrs.bak"
                                                              << ".";
}

void ListFilesTest::exportRefusesTheGameFoldersOwnFiles() {
#ifdef Q_OS_WIN
    QSKIP("symbolic links need rights that a Windows user seldom has");
#endif
    QFETCH(QString, name);
    QFETCH(QString, linkTo);
    MainWindowFixture f;
    f.loadFavourites({kA, kB});
    QVERIFY(QDir(f.folder.path()).mkdir("elsewhere"));
    if (!linkTo.isEmpty()) {
        // For the .bak row the link is the directory elsewhere/game; for the other rows the link
        // is the named file itself.
        const QString link = name.endsWith("/favsvrs.bak") ? "elsewhere/game" : name;
        QVERIFY(QFile::link(f.folder.file(linkTo), f.folder.file(link)));
    }
    QMap<QString, QByteArray> before;
    // Records the protected files' bytes so they can be compared after the refused export.
    for (const char *kept : {"favsvrs.dat", "tempsvrs.dat", "undofile.fud"})
        before[kept] = f.folder.read(kept);

    const QString refused = f.folder.file(name);
    // A name that is not there yet is first met by the question whether to
    // create it, and refused all the same after Yes.
    const bool asked = !QFileInfo::exists(refused);
    f.dialogs->files.enqueue(refused);
    f.dialogs->files.enqueue(f.folder.file("servers.fsv"));
    if (asked)
        f.dialogs->answers.enqueue(QMessageBox::Yes);
    // Queued in order of use: Ok closes the warning, then Yes agrees to create servers.fsv.
    f.dialogs->answers.enqueue(QMessageBox::Ok);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->exporter()->trigger();

    // A warning that says why, then the dialog again, as it was.
    QCOMPARE(f.dialogs->fileRequests.size(), 2);
    QCOMPARE(f.dialogs->fileRequests[1].title, QStringLiteral("Export to..."));
    // The reopened dialog again proposes "export1" in the first request's folder, not the refused
    // name.
    QCOMPARE(f.dialogs->fileRequests[1].fileName, QStringLiteral("export1"));
    QCOMPARE(f.dialogs->fileRequests[1].folder, f.dialogs->fileRequests[0].folder);
    QList<ScriptedDialogs::Shown> shown = f.dialogs->shown;
    if (asked)
        QCOMPARE(shown.takeFirst().text, createQuestion(QFileInfo(refused).fileName()));
    // After the optional first question come the warning, the question for servers.fsv and the
    // closing notice.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].icon, UserDialogs::Icon::Warning);
    QCOMPARE(shown[0].title, QStringLiteral("Warning:"));
    QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(refused)), qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains("game folder"));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(f.folder.read(it.key()), it.value());
    // favsvrs.bak is still absent, so nothing was created even after Yes.
    QVERIFY(!f.folder.exists("favsvrs.bak"));
    QCOMPARE(f.folder.read("servers.fsv"), kHeader + block(kA) + block(kB) + "@End of file\r\n");
    QCOMPARE(shown[1].text, createQuestion("servers.fsv"));
    QCOMPARE(shown[2].title, QStringLiteral("Notice:"));
    QVERIFY(!f.window->isBusy());
}

void ListFilesTest::exportReplacesAnyOtherFileWithoutAQuestion() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    // The same names in another folder are the user's to replace.
    QVERIFY(QDir(f.folder.path()).mkdir("copies"));
    f.folder.write("copies/favsvrs.dat", "an old copy");
    // The copy already exists and lies outside the game folder, so it is replaced with no
    // question, no queued answer and only the closing notice.
    f.dialogs->files.enqueue(f.folder.file("copies/favsvrs.dat"));
    f.window->exporter()->trigger();
    QCOMPARE(f.folder.read("copies/favsvrs.dat"), kHeader + block(kA) + "@End of file\r\n");
    QCOMPARE(f.dialogs->fileRequests.size(), 1);
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown[0].title, QStringLiteral("Notice:"));
}

void ListFilesTest::dialogsOpenAtTheRootWhenTheGameFolderIsTheRoot() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    // The root is stored as an empty folder.
    f.folder.setSetting("HLPath", QString());
    // Both dialogs are cancelled; only the folder each one opens in is checked.
    f.dialogs->files.enqueue(QString());
    f.window->exporter()->trigger();
    f.dialogs->files.enqueue(QString());
    f.window->importer()->trigger();
    QCOMPARE(f.dialogs->fileRequests.size(), 2);
    // The root is shown as a single native separator.
    QCOMPARE(f.dialogs->fileRequests[0].folder, QString(QDir::separator()));
    QCOMPARE(f.dialogs->fileRequests[1].folder, QString(QDir::separator()));
}

// QTEST_MAIN supplies main() to run every slot; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(ListFilesTest)
#include "tst_listfiles.moc"
