// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/listfilecommands.h"

#include "core/favfile/gamepaths.h"
#include "core/serverlist/listfile.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "core/text/filechecks.h"
#include "ui/common/globaliserer.h"
#include "ui/common/messages.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Built when asked, so that the text is looked up in the translation of the
// moment rather than before one is installed.
QString exportFilter() {
    return ListFileCommands::tr("Server List Export Files (*.fsv)");
}

// Says that a command has begun, and that it has ended on every way out.
class Running {
public:
    explicit Running(ListFileCommands &command) : m_command(command) { emit m_command.started(); }
    ~Running() { emit m_command.finished(); }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    ListFileCommands &m_command;
};

// Whether `chosen` is, or leads to, one of the files that the game and the
// program keep in the game folder: the folder stored now, and the one the
// favourites were loaded from. A list file written there would replace the
// game's servers, or the program's own scratch files, with a list.
bool isKeptFile(const QString &chosen, const QString &hlPath, const GameFiles &loaded) {
    QStringList kept = GamePaths::keptFiles(hlPath);
    if (!loaded.isEmpty())
        kept << loaded.favsPath << loaded.tempPath << loaded.undoPath << loaded.backupPath
             << GamePaths::inFolder(QFileInfo(loaded.favsPath).path(),
                                    QString::fromLatin1(GamePaths::kLock));
    for (const QString &file : kept) {
        if (isSameFile(chosen, file))
            return true;
    }
    return false;
}

// Shows the file dialog until the user cancels or settles on a file: a name
// that does not exist is used only once the user agrees to create it, and
// otherwise the dialog opens again where it was, with the name kept.
bool chooseFile(UserDialogs &dialogs, QWidget *parent, UserDialogs::FileRequest &request) {
    for (;;) {
        if (!dialogs.chooseFile(parent, request))
            return false;
        const QFileInfo chosen(request.fileName);
        if (chosen.exists())
            return true;
        const auto answer =
            dialogs.message(parent, UserDialogs::Icon::Warning, request.title,
                            ListFileCommands::tr("%1\nThis file does not exist.\nCreate the file?")
                                .arg(chosen.fileName()),
                            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return true;
        request.folder = QDir::toNativeSeparators(chosen.absolutePath());
        request.fileName = chosen.fileName();
    }
}

} // namespace

ListFileCommands::ListFileCommands(ListCommands &commands, UserDialogs &dialogs,
                                   const Globaliserer &globals, QWidget *window)
    : QObject(window), m_commands(commands), m_dialogs(dialogs), m_globals(globals),
      m_window(window) {}

void ListFileCommands::exportList() {
    UserDialogs::FileRequest request;
    request.kind = UserDialogs::FileRequest::Kind::Save;
    request.title = tr("Export to...");
    const QString hlPath = SettingsStore().read(Setting::HLPath);
    request.folder = GamePaths::dialogFolder(hlPath);
    Running running(*this);
    request.filter = exportFilter();
    const QString folder = request.folder;
    for (;;) {
        request.folder = folder;
        request.fileName = QStringLiteral("export1");
        if (!chooseFile(m_dialogs, m_window, request))
            return;
        if (!isKeptFile(request.fileName, hlPath, m_globals.favourites.files()))
            break;
        warn(m_dialogs, m_window,
             tr("%1\n\nThis is, or leads to, one of the files that Half-Life and The "
                "Tallowmere keep in the game folder (favsvrs.dat, tempsvrs.dat, "
                "undofile.fud, favsvrs.bak, tallowmere.lock). Exporting to it would "
                "replace that file "
                "with a list file: the game would lose its servers or could no longer "
                "read them. Please choose another name.")
                 .arg(QDir::toNativeSeparators(request.fileName)));
    }

    const FileResult written = ListFile::write(request.fileName, m_commands.list().entries());
    if (!written) {
        warn(m_dialogs, m_window,
             describeFileFailure(tr("The list could not be exported."), written));
        return;
    }
    m_dialogs.message(m_window, UserDialogs::Icon::Information, tr("Notice:"),
                      tr("Your servers list has been exported to: ") +
                          QDir::toNativeSeparators(request.fileName),
                      QMessageBox::Ok);
}

void ListFileCommands::importList() {
    UserDialogs::FileRequest request;
    request.kind = UserDialogs::FileRequest::Kind::Open;
    request.title = tr("Import from...");
    request.folder = GamePaths::dialogFolder(SettingsStore().read(Setting::HLPath));
    Running running(*this);
    request.filter = exportFilter();
    if (!chooseFile(m_dialogs, m_window, request))
        return;

    const ListFile::Read read = ListFile::read(request.fileName);
    using Outcome = ListFile::Read::Outcome;
    // An empty file, or a new one that the dialog offered to create, ends
    // the import quietly with nothing changed; a file there that cannot be
    // opened or read says why, so the player is not left guessing why
    // nothing came in.
    if (read.outcome == Outcome::Nothing) {
        if (!read.result && QFileInfo::exists(request.fileName))
            warn(m_dialogs, m_window,
                 describeFileFailure(tr("The list could not be imported."), read.result));
        return;
    }
    if (read.outcome == Outcome::NotAListFile) {
        warn(m_dialogs, m_window, tr("Invalid file!"));
        return;
    }
    // Rows read before a block cut short are added all the same; the
    // snapshot lets Undo take the whole import back.
    if (!m_commands.addNew(read.entries) || read.outcome == Outcome::CutShort)
        return;
    m_dialogs.message(m_window, UserDialogs::Icon::Information, tr("Success:"),
                      tr("File imported: Any duplicates were not added."), QMessageBox::Ok);
}
