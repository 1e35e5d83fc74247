// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prefs/folderchoice.h"

#include "core/favfile/gamepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace FolderChoice {

namespace {

#ifdef Q_OS_WIN
// Paths compare without regard to case on Windows and exactly elsewhere. contains and driveRoots'
// sort and unique all use this rule.
constexpr Qt::CaseSensitivity kNames = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNames = Qt::CaseSensitive;
#endif

// The stored form of a drive root: "C:" on Windows, empty text elsewhere.
bool isStoredRoot(const QString &stored) {
#ifdef Q_OS_WIN
    return stored.size() == 2 && stored[0].isLetter() && stored[1] == u':';
#else
    return stored.isEmpty();
#endif
}

// Forward slashes and no "." or ".." parts. There is no trailing separator except a root's own
// "/", which is the form contains compares.
QString qtForm(const QString &path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

QString listForm(const QString &path) {
    return QDir::toNativeSeparators(qtForm(path));
}

} // namespace

// A stored root, "C:" or empty text, gains its separator to show as "C:\" or "/". Any other folder
// is shown cleaned, with native separators.
QString listPath(const QString &stored) {
    const QString folder = GamePaths::storedForm(stored);
    if (isStoredRoot(folder))
        return folder + QDir::separator();
    return listForm(folder);
}

QString storedPath(const QString &listPath) {
    return GamePaths::storedForm(listPath);
}

QString fileIn(const QString &listPath, const QString &fileName) {
    // A root shows with its separator and any other folder without; as it is
    // stored, the two join the same way as the game folder's own files.
    return GamePaths::inFolder(GamePaths::storedForm(listPath), fileName);
}

// With nothing stored this gives `home`. Otherwise it climbs from the stored folder to the nearest
// one that exists: "/a/b/gone" gives "/a/b" when only that is there.
QString startFolder(const std::optional<QString> &stored, const QString &home) {
    if (!stored)
        return listForm(home);
    QString folder = QDir::fromNativeSeparators(listPath(*stored));
    // A relative text was never written by the program; it would name a
    // folder below wherever the program happened to start.
    if (!QDir::isAbsolutePath(folder))
        return listForm(home);
    for (;;) {
        if (QFileInfo(folder).isDir())
            return listForm(folder);
        // The path of a root is the root itself, so the climb ends at `home` when not even the
        // root is a folder.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return listForm(home);
        folder = parent;
    }
}

// True for the root itself or anything below it. The separator added first keeps "/games" from
// holding "/games2".
bool contains(const QString &root, const QString &path) {
    QString r = qtForm(root);
    const QString p = qtForm(path);
    if (p.compare(r, kNames) == 0)
        return true;
    if (!r.endsWith(u'/'))
        r += u'/';
    return p.startsWith(r, kNames);
}

// True when either path lies inside the other, or both are the same.
bool onBranch(const QString &path, const QString &root) {
    return contains(root, path) || contains(path, root);
}

// The longest root holding `path` wins, measured in cleaned form: for "/mnt/data/hl", "/mnt/data"
// beats "/". The result is empty when no root holds it.
QString rootHolding(const QString &path, const QStringList &roots) {
    QString best;
    for (const QString &root : roots) {
        if (contains(root, path) && (best.isEmpty() || qtForm(root).size() > qtForm(best).size()))
            best = root;
    }
    return best;
}

// The root filesystem always counts. Any other volume is refused when its type is one of those
// listed, or when it lies at or under one of the system places.
bool isUserVolume(const QString &root, const QByteArray &fileSystemType) {
    const QString r = qtForm(root);
    if (r == u'/')
        return true;
    static const QByteArrayList systemTypes = {
        "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",     "nsfs",        "overlay",  "proc",     "pstore",  "ramfs",
        "securityfs", "squashfs",    "sysfs",    "tmpfs",    "tracefs"};
    if (systemTypes.contains(fileSystemType))
        return false;
    for (const char *systemPlace : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"}) {
        if (contains(QString::fromLatin1(systemPlace), r))
            return false;
    }
    return true;
}

QStringList driveRoots() {
    QStringList roots;
#ifdef Q_OS_WIN
    for (const QFileInfo &drive : QDir::drives())
        roots.append(listForm(drive.absoluteFilePath()));
#else
    roots.append(QStringLiteral("/"));
    // A volume is offered only if it is valid and ready, passes isUserVolume, and its root is a
    // folder.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() &&
            isUserVolume(volume.rootPath(), volume.fileSystemType()) &&
            QFileInfo(volume.rootPath()).isDir())
            roots.append(listForm(volume.rootPath()));
    }
#endif
    // The roots are sorted and then made unique under the same case rule. A "/" added by hand and
    // listed again as a mounted volume therefore appears once.
    std::sort(roots.begin(), roots.end(),
              [](const QString &a, const QString &b) { return a.compare(b, kNames) < 0; });
    roots.erase(
        std::unique(roots.begin(), roots.end(),
                    [](const QString &a, const QString &b) { return a.compare(b, kNames) == 0; }),
        roots.end());
    return roots;
}

} // namespace FolderChoice
