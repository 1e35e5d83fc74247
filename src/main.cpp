#include "app/globaliserer.h"
#include "app/quellan.h"
#include "app/userdialogs.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Globaliserer globals;
    QtUserDialogs dialogs;
    QUELLAN window(globals, dialogs);
    // Start-up runs inside the event loop, so that a start that ends the
    // program (a first run, or a loader that closes the window) ends it.
    QTimer::singleShot(0, &window, &QUELLAN::load);
    return app.exec();
}
