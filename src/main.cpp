// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/commandline.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/common/userdialogs.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace {

// The command line handed to Qt, kept alive as long as the application.
struct QtArguments {
    QtArguments(int argc, char *argv[]) {
        QStringList given;
        for (int i = 0; i < argc; ++i)
            given.append(QString::fromLocal8Bit(argv[i]));
        for (const QString &argument : CommandLine::forQt(given))
            bytes.push_back(argument.toLocal8Bit());
        for (QByteArray &argument : bytes)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        count = int(bytes.size());
    }
    std::vector<QByteArray> bytes;
    std::vector<char *> pointers;
    int count = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    if (const std::optional<int> status = CommandLine::answerOnTerminal(argc, argv))
        return *status;
    QtArguments arguments(argc, argv);
    QApplication app(arguments.count, arguments.pointers.data());
    // Wayland desktops match the window to its desktop entry, and so its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallowmere"));
    Globaliserer globals;
    QtUserDialogs dialogs;
    QUELLAN window(globals, dialogs);
    // Start-up runs inside the event loop, so that a start that ends the
    // program (a first run, or a loader that closes the window) ends it.
    QTimer::singleShot(0, &window, &QUELLAN::load);
    return app.exec();
}
