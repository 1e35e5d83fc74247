// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/masters/masterclient.h"

void MasterClient::exchangeAdvanced(bool finished) {
    const QList<MasterQuery::ServerAddress> found = exchange().takeAddresses();
    // Silent wake-ups emit nothing; the finishing batch is emitted even when it is empty.
    if (!found.isEmpty() || finished)
        emit batchReady(found, finished);
}
