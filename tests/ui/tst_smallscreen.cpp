// SPDX-License-Identifier: GPL-3.0-or-later
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/onscreen.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTest>
#include <QTreeView>

// The offscreen screen is 800 x 800 pixels; at 200 % it is 400 x 400, about
// what a small laptop screen offers at 150 %. The dialogs' designed places,
// 184, 250 for Preferences and 335, 351 for the edit dialog, would put their
// right and lower edges, and their buttons, off it.
class SmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void preferencesStaysOnTheScreen();
    void editDialogStaysOnTheScreen();
    void placesThatFitAreKept();
};

namespace {

QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void loadOneRow(MainWindowFixture &f) {
    f.loadFavourites({{"10.0.0.1", "27015", "Alpha"}});
    f.window->favs()->selectionModel()->select(f.window->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
}

QString describe(const QRect &placed) {
    return QStringLiteral("placed at %1, %2, size %3 x %4")
        .arg(placed.x())
        .arg(placed.y())
        .arg(placed.width())
        .arg(placed.height());
}

} // namespace

void SmallScreenTest::initTestCase() {
    const QRect area = screenArea();
    QVERIFY(area.height() < 250 + 344 && area.width() < 335 + 217);
    QVERIFY(area.height() >= 344 && area.width() >= 312);
}

void SmallScreenTest::preferencesStaysOnTheScreen() {
    MainWindowFixture f;
    loadOneRow(f);
    f.window->showPreferences();
    QVERIFY(f.window->preferizer());
    const QRect placed = f.window->preferizer()->geometry();
    QVERIFY2(screenArea().contains(placed), qPrintable(describe(placed)));
    // Only as far up and left as it had to go.
    QCOMPARE(placed.bottomRight(), screenArea().bottomRight());
}

void SmallScreenTest::editDialogStaysOnTheScreen() {
    MainWindowFixture f;
    loadOneRow(f);
    f.window->editSelected();
    QVERIFY(f.window->addserver());
    // The edit dialog is placed by its frame.
    const QRect placed = f.window->addserver()->frameGeometry();
    QVERIFY2(screenArea().contains(placed), qPrintable(describe(placed)));
    QCOMPARE(placed.bottomRight(), screenArea().bottomRight());
}

void SmallScreenTest::placesThatFitAreKept() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(keepOnScreen(QPoint(50, 40), QSize(312, 344), screen), QPoint(50, 40));
    QCOMPARE(keepOnScreen(QPoint(0, 0), QSize(400, 400), screen), QPoint(0, 0));
    // One pixel too far right and down moves it by that pixel.
    QCOMPARE(keepOnScreen(QPoint(1, 1), QSize(400, 400), screen), QPoint(0, 0));
    QCOMPARE(keepOnScreen(QPoint(90, 10), QSize(312, 100), screen), QPoint(88, 10));
    // Larger than the screen: its top left corner stays in sight.
    QCOMPARE(keepOnScreen(QPoint(100, 100), QSize(600, 500), screen), QPoint(0, 0));
}

int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
