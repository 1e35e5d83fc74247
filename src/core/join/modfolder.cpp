// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/modfolder.h"

#include "core/favfile/gamepaths.h"

#include <QDir>

namespace {

// The longest folder name a server's reply is taken at.
constexpr qsizetype kLongestName = 64;

} // namespace

bool ModFolder::isPlainName(QStringView text) {
    if (text.isEmpty() || text.size() > kLongestName)
        return false;
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        return false;
    // "." is the game folder itself, and ".." or more lead out of it.
    if (text == u"." || text.contains(u".."))
        return false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code > 0x7E)
            return false;
        switch (code) {
        case u'/':
        case u'\\':
        case u';':
        case u'"':
        case u'\'':
        case u'`':
            return false;
        default:
            break;
        }
    }
    return true;
}

ModFolder ModFolder::find(const QString &gameFolder, const QString &serverFolder) {
    if (serverFolder.isEmpty() ||
        serverFolder.compare(QLatin1String("valve"), Qt::CaseInsensitive) == 0)
        return {};
    if (!isPlainName(serverFolder))
        return {Verdict::NotAName, serverFolder};
    // The folder's own entries, compared by name: no path is ever built from
    // the server's text. An exact match goes first where the disk tells
    // case apart and holds both.
    const QStringList folders =
        QDir(GamePaths::dialogFolder(gameFolder))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    if (folders.contains(serverFolder))
        return {Verdict::Installed, serverFolder};
    // Both names plain, so that the match is ASCII's and no other script's
    // case folding makes two names one.
    for (const QString &folder : folders) {
        if (isPlainName(folder) && folder.compare(serverFolder, Qt::CaseInsensitive) == 0)
            return {Verdict::Installed, folder};
    }
    return {Verdict::NotInstalled, serverFolder};
}
