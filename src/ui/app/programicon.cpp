#include "programicon.h"

// The pictures live in a static library, whose resources are not registered
// by themselves.
static void registerResources() {
    Q_INIT_RESOURCE(tallowmere);
}

QIcon programIcon() {
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/tallowmere.png"));
}
