// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/addressscanner.h"
#include "core/serverlist/serverkey.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The name of every row the finder adds. The status window's "own names"
// command replaces exactly these.
inline constexpr QStringView kAddedName = u"Added by The Tallowmere";

// The finder's walk through a pasted text: which addresses it adds, where it
// goes on after each hit, how long a text it takes and what its progress bar
// shows. It knows nothing of windows: the finder lets the window's events
// through between stretches and adds the rows it is handed, and the tests,
// the fuzz target and the benchmark walk texts with the same rules.
//
// A hit that is neither listed nor found earlier in the walk is new: the walk
// goes on behind its port, whose digits cannot begin another address. Any
// other hit goes on at the port's first digit, which may. The scanner is
// cleared before the walk goes on, and not before, so that it can still be
// looked at where the stretch stopped.
class FinderWalk {
public:
    // Whether the list already holds this address and port. Left empty, the
    // list is taken as empty.
    using IsListed = std::function<bool(QStringView address, QStringView port)>;

    // The finder has always counted positions in 16 bits. Users know the
    // warning for a longer paste, and a text this long is already far more
    // than any server list page, so the limit stays.
    static constexpr qsizetype kMaxText = 32767;

    // The finder lets the window's events through before every stretch of
    // this many positions and after every hit: often enough that the window
    // answers at once, and seldom enough that the scan itself is over in a
    // blink.
    static constexpr qsizetype kStretch = 256;

    // `stretch` is the most positions one call walks; less than one counts
    // as one.
    FinderWalk(const QString &text, IsListed isListed, qsizetype stretch = kStretch);

    // A text over the limit is not walked at all: it is finished before any
    // position is examined.
    bool isTooLong() const { return m_text.size() > kMaxText; }
    bool isFinished() const { return isTooLong() || m_next > m_text.size(); }

    // The progress bar's value: the positions examined, and while the walk
    // goes on the one about to be examined as well. Positions stepped over
    // behind a new hit's port are never examined, so a walk that found
    // anything ends short of the text's length.
    int barValue() const { return m_examined + (isFinished() ? 0 : 1); }

    virtual ~FinderWalk() = default;
    FinderWalk(const FinderWalk &) = delete;
    FinderWalk &operator=(const FinderWalk &) = delete;

    // Walks on by one stretch, stopping early at a hit, and returns the hit
    // when it is new. Does nothing once the walk is finished.
    std::optional<AddressScanner::Hit> walkStretch();

    // Where the last stretch stopped: the colon of its hit, or its last
    // position (1-based; 0 before the first stretch).
    qsizetype stoppedAt() const { return m_stoppedAt; }
    bool stoppedAtHit() const { return m_stoppedAtHit; }
    // The scanner as the last stretch left it, its hit included.
    const AddressScanner &scanner() const { return m_scanner; }

protected:
    // The position of the next hit from `from` to `to` (1-based), or 0 for
    // none, leaving `scanner` as it stands there. The scanner's runs do it;
    // the tests check them against one AddressScanner::scanAt after another.
    virtual qsizetype nextHit(AddressScanner &scanner, const QString &text, qsizetype from,
                              qsizetype to);

private:
    const QString m_text;
    const IsListed m_isListed;
    const qsizetype m_stretch;
    AddressScanner m_scanner;
    // The addresses and ports found by this walk, new ones only.
    QSet<ServerKey> m_found;
    qsizetype m_next = 1;
    qsizetype m_stoppedAt = 0;
    int m_examined = 0;
    bool m_stoppedAtHit = false;
};
