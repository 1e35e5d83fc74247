#include "core/app/commandline.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/common/userdialogs.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    if (const std::optional<int> status = CommandLine::answerOnTerminal(argc, argv))
        return *status;
    QApplication app(argc, argv);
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
