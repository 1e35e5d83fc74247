// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/rulestablemodel.h"

// Swaps in the whole list inside a model reset, so attached views reread every row.
void RulesTableModel::setRules(const QList<RuleEntry> &rules) {
    beginResetModel();
    m_rules = rules;
    endResetModel();
}

int RulesTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rules.size());
}

int RulesTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RulesTableModel::data(const QModelIndex &index, int role) const {
    // An index past the list's end gives an empty QVariant rather than reading out of range.
    if (!index.isValid() || index.row() >= m_rules.size())
        return {};
    const RuleEntry &rule = m_rules.at(index.row());
    // Text, accessible text and tooltip all get the same string, so hovering over a cell shows its
    // full text. Every column but Name shows the rule's value.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        // Long values (a message of the day) are cut short in their cells.
        return index.column() == Name ? rule.name : rule.value;
    default:
        return {};
    }
}

QVariant RulesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column captions are given; the rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Value:
        return tr("Value");
    }
    return {};
}
