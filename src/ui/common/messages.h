// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/fileresult.h"

#include <QDir>
#include <QString>

// Wording for failures the program reports about files: what could not be
// done, the file, and the system's reason.
inline QString describeFileFailure(const QString &what, const FileResult &failure) {
    QString text = what;
    text += QStringLiteral("\n\n") + QDir::toNativeSeparators(failure.path);
    if (!failure.reason.isEmpty())
        text += QStringLiteral("\n") + failure.reason;
    return text;
}
