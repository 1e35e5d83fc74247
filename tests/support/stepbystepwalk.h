// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/finderwalk.h"

// The finder's walk made of single AddressScanner::scanAt calls, one
// position after another: the scanner's own definition of a walk, which the
// finder's walk in runs must match stop for stop and state for state. A
// test's oracle, not the program's.
class StepByStepWalk : public FinderWalk {
public:
    using FinderWalk::FinderWalk;

protected:
    qsizetype nextHit(AddressScanner &scanner, const QString &text, qsizetype from,
                      qsizetype to) override {
        for (qsizetype p = from; p <= to; ++p) {
            if (scanner.scanAt(text, p))
                return p;
        }
        return 0;
    }
};
