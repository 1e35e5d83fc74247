// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's own icon, for the windows and for every row of the list.
QIcon programIcon();
