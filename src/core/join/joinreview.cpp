// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/joinreview.h"

#include "core/status/statusreply.h"

JoinReview JoinReview::of(const StatusReply &reply, const QString &gameFolder) {
    JoinReview review;
    review.protocol = reply.protocol;
    // The verdict comes from the server's folder text together with what the game folder holds on
    // disk right now.
    review.mod = ModFolder::find(gameFolder, reply.folder);
    review.password = reply.password;
    return review;
}
