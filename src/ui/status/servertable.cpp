// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/servertable.h"

#include "ui/status/statuscolumns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

int ServerTable::setUp(QTableView &table, QAbstractItemModel *model, const QList<int> &hidden) {
    table.setModel(model);
    for (const int column : hidden)
        table.hideColumn(column);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected: Tab goes on to the next control rather than
    // through a row's cells.
    table.setTabKeyNavigation(false);
    table.setShowGrid(false);
    table.setWordWrap(false);
    table.setAlternatingRowColors(true);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    QHeaderView *header = table.horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The rows' own order until a header is clicked; a third click goes
    // back to it.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    table.setSortingEnabled(true);
    // Room for the sample or the caption, the cell's margins and, for the
    // caption, the sort arrow.
    const QFontMetrics metrics = table.fontMetrics();
    int width = 0;
    for (int column = 0; column < StatusColumns::ColumnCount; ++column) {
        const int sample = metrics.horizontalAdvance(StatusColumns::widthSample(column)) + 14;
        const int caption = header->fontMetrics().horizontalAdvance(
                                model->headerData(column, Qt::Horizontal).toString()) +
                            28;
        header->resizeSection(column, std::max(sample, caption));
        if (!table.isColumnHidden(column))
            width += header->sectionSize(column);
    }
    return width;
}
