// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/status/detailsreply.h"

#include <QAbstractTableModel>
#include <QList>

// How one server is set up: its rules, names and values, as its rules reply
// lists them and in that order, a name given twice shown twice.
class RulesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Value, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRules(const QList<RuleEntry> &rules);
    const QList<RuleEntry> &rules() const { return m_rules; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<RuleEntry> m_rules;
};
