// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverkey.h"
#include "net/status/detailsfetch.h"
#include "net/status/statustarget.h"
#include "ui/status/statusresults.h"

#include <QString>
#include <QWidget>

#include <optional>

class DetailsClient;
class PlayersTableModel;
class QAbstractItemModel;
class QLabel;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class RulesTableModel;
struct ServerDetails;

// The players and rules of the one server selected in the status window,
// in two tabs, under a line that says when they were read or why they could
// not be. The pane asks only when told to, and only one server at a time:
// asking another ends the fetch before.
class DetailsPane : public QWidget {
    Q_OBJECT
public:
    // Takes `client` for its own, or makes one on the real time.
    explicit DetailsPane(DetailsClient *client = nullptr, QWidget *parent = nullptr);
    ~DetailsPane() override;

    // Asks `target` for its details, unless this very server was asked for
    // the same `round` (the status window counts its checks): a row
    // selected again, or a list that changed around it, asks nothing.
    // Another server's lists go at once; the same server's stay until the
    // new ones come.
    void ask(const StatusTarget &target, DetailsFetch::Era era, int round);
    // Shows what the pane has for the `selected` rows of a table of
    // servers: for one row, its server and its result (null when never
    // checked) are given, and its details are asked for (see ask()) once it
    // answered the check `round`; else the line says why there is nothing.
    void showSelection(int selected, const ServerKey *server, const StatusResults::Result *result,
                       int round);
    // Asks the server shown again (F5 in the pane). Nothing when none is.
    void refresh();
    // The server is being checked: any fetch ends, and the lists stay as
    // they are until it answers.
    void waitForCheck();
    // No server to ask: any fetch ends, the lists are emptied, and the line
    // says `why`.
    void showNothing(const QString &why);
    // Ends the fetch, if one runs; the lists and the line stay.
    void stop();
    bool isFetching() const;

    DetailsClient &client() const { return *m_client; }
    QLabel *line() const { return m_line; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *playersView() const { return m_playersView; }
    QTableView *rulesView() const { return m_rulesView; }
    PlayersTableModel *playersModel() const { return m_players; }
    RulesTableModel *rulesModel() const { return m_rules; }

private:
    struct Asked {
        QString address;
        QString port;
        DetailsFetch::Era era = DetailsFetch::Era::Unknown;
        int round = 0;
        bool operator==(const Asked &) const = default;
    };

    QTableView *makeView(QSortFilterProxyModel *sorted, const QString &name);
    void start();
    void copyRows(QTableView *view);
    void finished(const ServerDetails &details);
    void failed(const QString &message);
    void clearLists();
    void showCounts(std::optional<int> players, std::optional<int> rules);

    DetailsClient *m_client = nullptr;
    PlayersTableModel *m_players = nullptr;
    RulesTableModel *m_rules = nullptr;
    QSortFilterProxyModel *m_playersSorted = nullptr;
    QSortFilterProxyModel *m_rulesSorted = nullptr;
    QLabel *m_line = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_playersView = nullptr;
    QTableView *m_rulesView = nullptr;
    // The server being asked, or asked last if its fetch was not cut short.
    std::optional<Asked> m_asked;
    // The server whose lists are shown ("address", "port").
    std::optional<ServerKey> m_listsOf;
};
