// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/detailsclient.h"

void DetailsClient::exchangeAdvanced(bool done) {
    // A copy: a receiver may start the next fetch, which clears this one.
    if (done)
        emit finished(ServerDetails(exchange().result()));
}
