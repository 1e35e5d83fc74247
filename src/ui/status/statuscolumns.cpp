// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statuscolumns.h"

#include "core/join/joinreview.h"
#include "core/serverlist/serverentry.h"
#include "core/status/queryaddress.h"
#include "net/status/replytext.h"
#include "ui/join/joinserver.h"

#include <QStringList>

using State = StatusResults::State;

namespace {

QString yesNo(bool value) {
    return value ? StatusColumns::tr("yes") : StatusColumns::tr("no");
}

// Empty when the server did not say.
QString yesNoOrUnknown(std::optional<bool> value) {
    return value ? yesNo(*value) : QString();
}

// Ascending sorts answering servers first and servers that cannot be asked last. A state outside
// the four cases ranks with BadAddress.
int stateRank(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return 0;
    case ServerStatus::State::BadReply:
        return 1;
    case ServerStatus::State::NoAnswer:
        return 2;
    case ServerStatus::State::BadAddress:
        return 3;
    }
    return 3;
}

QString stateText(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return StatusColumns::tr("answering");
    case ServerStatus::State::BadReply:
        return StatusColumns::tr("bad reply");
    case ServerStatus::State::NoAnswer:
        return StatusColumns::tr("no answer");
    case ServerStatus::State::BadAddress:
        return StatusColumns::tr("cannot be asked");
    }
    return {};
}

// An answering server needs no explanation, so it gets an empty tip.
QString stateTip(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return {};
    case ServerStatus::State::BadReply:
        return StatusColumns::tr("Something came back, but not an answer to the question asked.");
    case ServerStatus::State::NoAnswer:
        return StatusColumns::tr("Nothing came back, however often it was asked.");
    case ServerStatus::State::BadAddress:
        return StatusColumns::tr("Only one server's IPv4 address and a port from 1 to 65535 are "
                                 "asked; nothing was sent.");
    }
    return {};
}

// For example, 12 players of 32 with 3 bots gives "12/32 (3 bots)". With no bots nothing is added,
// and exactly one bot uses the singular form.
QString playersText(const StatusReply &reply) {
    QString text = QStringLiteral("%1/%2").arg(reply.players).arg(reply.maxPlayers);
    if (reply.bots == 1)
        text += StatusColumns::tr(" (1 bot)");
    else if (reply.bots > 1)
        text += StatusColumns::tr(" (%1 bots)").arg(reply.bots);
    return text;
}

// The answer, when the server gave one.
const ServerStatus *answerOf(const StatusResults::Result *result) {
    if (!result || result->state != State::Checked ||
        result->status.state != ServerStatus::State::Answering)
        return nullptr;
    return &result->status;
}

} // namespace

QVariant StatusColumns::data(int column, int role, const ServerEntry &row,
                             const StatusResults::Result *result) {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return display(column, row, result);
    case SortRole:
        return sortValue(column, row, result);
    case Qt::ToolTipRole:
        return toolTip(column, row, result);
    case Qt::TextAlignmentRole:
        // Only the Ping column is right-aligned; every other column keeps the view's default
        // alignment.
        if (column == Ping)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QString StatusColumns::display(int column, const ServerEntry &row,
                               const StatusResults::Result *result) {
    // A cell holds one line, and a tab would split a copied row: the list's
    // names are the user's, but a name pasted or imported can carry either.
    // The replies' texts come without them.
    if (column == Name)
        return ReplyText::withoutControls(row.name);
    if (column == Address)
        return addressText(row);
    // A null result counts as not checked. A checked result shows its own state.
    if (column == Status) {
        if (!result || result->state == State::NotChecked)
            return tr("not checked");
        if (result->state == State::Checking)
            return tr("checking");
        return stateText(result->status);
    }
    const ServerStatus *status = answerOf(result);
    if (!status)
        return QString();
    const StatusReply &reply = status->reply;
    switch (column) {
    // Rounded to the nearest millisecond: 1499 µs gives (1499 + 500) / 1000 = 1, 1500 µs gives 2
    // and 400 µs gives 0. A ping the status does not hold leaves the cell blank.
    case Ping:
        // Loopback and LAN servers answer within the millisecond.
        return status->pingMicroseconds ? QString::number((*status->pingMicroseconds + 500) / 1000)
                                        : QString();
    case Players:
        return playersText(reply);
    case Map:
        return reply.map;
    case Game:
        // When the reply names no game, the mod's folder is shown instead.
        return reply.game.isEmpty() ? reply.folder : reply.game;
    case ServerName:
        return reply.name;
    case Password:
        return yesNo(reply.password);
    case Vac:
        return yesNoOrUnknown(reply.vac);
    case Protocol:
        // A protocol of zero or below is shown as a blank cell.
        return reply.protocol > 0 ? QString::number(reply.protocol) : QString();
    case Folder:
        return reply.folder;
    default:
        return QString();
    }
}

QVariant StatusColumns::sortValue(int column, const ServerEntry &row,
                                  const StatusResults::Result *result) {
    switch (column) {
    case Name:
        // Sorts by the same cleaned text the cell shows, so the order matches what the user reads.
        return display(column, row, result);
    case Address:
        // Addresses sort by their numbers; texts that are not an address to
        // ask come after them, in their own order.
        if (const std::optional<QueryAddress> address = QueryAddress::parse(row.address, row.port))
            return (qint64(address->ipv4) << 16) | address->port;
        return addressText(row);
    case Status:
        // Always a number, so this column never falls among the rows that have no value. Ascending
        // order runs from answering (0) through bad reply, no answer and cannot be asked (3) to
        // checking (4) and not checked (5).
        if (!result || result->state == State::NotChecked)
            return 5;
        if (result->state == State::Checking)
            return 4;
        return stateRank(result->status);
    default:
        break;
    }
    // An invalid QVariant here is what ServerSortModel puts last in either sort direction.
    const ServerStatus *status = answerOf(result);
    if (!status)
        return {};
    const StatusReply &reply = status->reply;
    switch (column) {
    case Ping:
        return status->pingMicroseconds ? QVariant(*status->pingMicroseconds) : QVariant();
    case Players:
        return reply.players;
    case Password:
        // Sorted as 0 or 1, so "no" comes before "yes" in ascending order.
        return int(reply.password);
    case Vac:
        return reply.vac ? QVariant(int(*reply.vac)) : QVariant();
    case Protocol:
        return reply.protocol > 0 ? QVariant(reply.protocol) : QVariant();
    case Map:
    case Game:
    case ServerName:
    // An empty text becomes no value, so a blank map sorts with the servers that did not answer
    // rather than ahead of every name.
    case Folder: {
        const QString text = display(column, row, result);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default:
        return {};
    }
}

bool StatusColumns::lessThan(const QVariant &left, const QVariant &right) {
    const bool leftText = left.typeId() == QMetaType::QString;
    const bool rightText = right.typeId() == QMetaType::QString;
    // When exactly one side is text, the number goes first: this returns true only when the left
    // side is the number.
    if (leftText != rightText)
        return rightText;
    if (leftText) {
        const QString a = left.toString();
        const QString b = right.toString();
        // Case does not part rows that read the same.
        const int compared = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
        // Texts equal after case folding still get a fixed order from the plain comparison. For
        // example, "Dust" and "dust" fold alike, and 'D' (68) < 'd' (100) puts "Dust" first.
        return compared != 0 ? compared < 0 : a < b;
    }
    // Every non-text sort value here is an integer (int or qint64), so all compare as long long.
    return left.toLongLong() < right.toLongLong();
}

QVariant StatusColumns::toolTip(int column, const ServerEntry &row,
                                const StatusResults::Result *result) {
    if (column == Status) {
        // Rows not yet checked or still being checked have no status tooltip.
        if (result && result->state == State::Checked)
            return stateTip(result->status);
        return {};
    }
    // Long names are cut short in their cells.
    if (column == Name || column == ServerName)
        return display(column, row, result);
    // The game in hand cannot join the Steam version's servers; Join warns
    // of it, and the cell says so first.
    if (column == Protocol) {
        const ServerStatus *status = answerOf(result);
        if (status && status->reply.protocol >= JoinReview::kFirstSteamProtocol) {
            const QString &name = status->reply.name;
            // A server whose own name is blank is named in the warning by its address instead.
            return JoinServer::steamWarning(name.trimmed().isEmpty() ? addressText(row) : name,
                                            status->reply.protocol);
        }
    }
    return {};
}

QVariant StatusColumns::headerData(int section, int role) {
    // Protocol is the only header with a tooltip; other roles give no header data.
    if (role == Qt::ToolTipRole && section == Protocol)
        return tr("The server's network protocol: 46 for servers of the game's first years, "
                  "which only its first versions can join; 47 or 48 for later ones.");
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Address:
        return tr("Address");
    case Status:
        return tr("Status");
    case Ping:
        return tr("Ping (ms)");
    case Players:
        return tr("Players");
    case Map:
        return tr("Map");
    case Game:
        return tr("Game");
    case ServerName:
        return tr("Server's own name");
    case Password:
        return tr("Password");
    case Vac:
        return tr("VAC");
    case Protocol:
        return tr("Protocol");
    case Folder:
        return tr("Folder");
    default:
        return {};
    }
}

QLatin1StringView StatusColumns::widthSample(int column) {
    // One sample per Column, in the enum's order; adding a column needs a sample here at the same
    // position.
    static constexpr QLatin1StringView samples[ColumnCount] = {
        QLatin1StringView("Added by The Tallowmere"),
        QLatin1StringView("255.255.255.255:27015"),
        QLatin1StringView("cannot be asked"),
        QLatin1StringView("999"),
        QLatin1StringView("32/32 (10 bots)"),
        QLatin1StringView("de_dust2_cz"),
        QLatin1StringView("Counter-Strike"),
        QLatin1StringView("Added by The Tallowmere"),
        QLatin1StringView("yes"),
        QLatin1StringView("yes"),
        QLatin1StringView("48"),
        QLatin1StringView("cstrike")};
    // A column outside the enum gets an empty sample, so only its caption sets its width.
    return column >= 0 && column < ColumnCount ? samples[column] : QLatin1StringView();
}

// Every column is included, hidden ones too, in enum order and joined by tabs. Blank cells still
// leave their tab, so each field stays in its column when pasted.
QString StatusColumns::rowText(const ServerEntry &row, const StatusResults::Result *result) {
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells.append(display(column, row, result));
    return cells.join(u'\t');
}
