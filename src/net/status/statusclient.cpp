// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/statusclient.h"

void StatusClient::exchangeAdvanced(bool finished) {
    StatusScheduler &scheduler = exchange();
    StatusBatch batch;
    batch.statuses = scheduler.takeResults();
    batch.done = scheduler.done();
    batch.total = scheduler.total();
    batch.finished = finished;
    // A wake-up that decided nothing new sends no signal unless it is the last, so receivers
    // always see the finishing batch.
    if (!batch.statuses.isEmpty() || finished)
        emit batchReady(batch);
}
