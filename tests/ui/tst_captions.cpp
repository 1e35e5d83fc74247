// SPDX-License-Identifier: GPL-3.0-or-later
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/fontfit.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <limits>

namespace {

// The room the style leaves for a button's or check box's caption.
QRect captionRoom(const QAbstractButton *button) {
    // Fills a style option from the widget's own text, icon and icon size, so that the style
    // computes the contents rectangle it would draw into.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Only check boxes use the check-box contents; any other button is measured as a push button.
    const bool box = qobject_cast<const QCheckBox *>(button) != nullptr;
    return button->style()->subElementRect(
        box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
}

// Every caption of the window's visible buttons, check boxes and labels
// shows whole, in the font it is drawn in.
void checkCaptionsFit(const QWidget *window) {
    // Counts the captions measured, so that a window showing none fails the final check instead of
    // passing empty.
    int checked = 0;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Hidden widgets and those without text are skipped, since they show no caption.
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        QString caption = button->text();
        // Ampersands that mark shortcut keys are not drawn, so they are left out of the width
        // needed.
        caption.remove(QLatin1Char('&'));
        const int needed = QFontMetrics(button->font()).horizontalAdvance(caption);
        const int room = captionRoom(button).width();
        QVERIFY2(
            needed <= room,
            qPrintable(
                QStringLiteral("\"%1\" needs %2 px, has %3").arg(caption).arg(needed).arg(room)));
        ++checked;
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Word-wrapped labels break their lines instead of running past their edge, so they are
        // not measured.
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap())
            continue;
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        // The margin is taken from both sides; std::max keeps a negative margin from widening the
        // room.
        const int room = label->contentsRect().width() - 2 * std::max(0, label->margin());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                .arg(label->text())
                                                .arg(needed)
                                                .arg(room)));
        ++checked;
    }
    QVERIFY2(checked > 0, "the window shows no caption to measure");
}

} // namespace

class CaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void mainWindowButtonsShowTheirWholeCaptions();
    void editDialogShowsItsWholeCaptions();
    void preferencesShowsItsWholeCaptions();
    void shrinkToFit_data();
    void shrinkToFit();
};

// An empty favourites list, so only the window's own captions are measured.
void CaptionsTest::mainWindowButtonsShowTheirWholeCaptions() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", "{\r\n}\r\n");
    f.load();
    QVERIFY(f.window->isVisible());
    checkCaptionsFit(f.window.get());
}

void CaptionsTest::editDialogShowsItsWholeCaptions() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat",
                   "{\r\n" +
                       TestGameFolder::favouriteBlock({"192.168.100.200", "27015", "A server"}) +
                       "}\r\n");
    f.load();
    // Selects the first and only row, so that editSelected has a server to open the edit dialog
    // for.
    f.window->favs()->selectionModel()->select(f.window->model()->index(0, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    f.window->editSelected();
    QVERIFY(f.window->addserver());
    checkCaptionsFit(f.window->addserver());
}

void CaptionsTest::preferencesShowsItsWholeCaptions() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", "{\r\n}\r\n");
    f.load();
    f.window->showPreferences();
    QVERIFY(f.window->preferizer());
    checkCaptionsFit(f.window->preferizer());
}

// Each row gives the starting font, the largest size the check accepts, the floor and step limit
// passed in, the size expected back and how many fonts the check should be shown.
void CaptionsTest::shrinkToFit_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("fitsAt");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("asked");
    // The lowest double is a floor no size reaches, and the largest int a step count that is never
    // used up.
    constexpr double kNoFloor = std::numeric_limits<double>::lowest();
    constexpr int kNoLimit = std::numeric_limits<int>::max();
    // A font in points has pixels -1, one in pixels has points -1; the font
    // fits at `fitsAt` (points or pixels) or below.
    QTest::newRow("fits as it is") << 10.0 << -1 << 10.0 << kNoFloor << kNoLimit << 10.0 << 1;
    // Expects 10, 9.5, 9 and 8.5 to be tried: four asks, stopping at 8.5.
    QTest::newRow("half points until it fits")
        << 10.0 << -1 << 8.5 << kNoFloor << kNoLimit << 8.5 << 4;
    // Expects 10 down to 7 in half points, seven asks, returning 7 although it never fits.
    QTest::newRow("never below the smallest") << 10.0 << -1 << 5.0 << 7.0 << kNoLimit << 7.0 << 7;
    // Expects 10 down to 7.5, six asks; 7.0 would fall under the floor of 7.2, so it is not tried.
    QTest::newRow("no half point below the smallest")
        << 10.0 << -1 << 5.0 << 7.2 << kNoLimit << 7.5 << 6;
    // With 8 steps, expects the first font plus eight half-point steps, 10 down to 6, nine asks,
    // returning 6 although it does not fit.
    QTest::newRow("at most the steps given") << 10.0 << -1 << 5.0 << kNoFloor << 8 << 6.0 << 9;
    QTest::newRow("fits on the last step") << 10.0 << -1 << 6.0 << kNoFloor << 8 << 6.0 << 9;
    // Expects 16, 15, 14, 13 and 12 pixels: five asks.
    QTest::newRow("pixels a pixel at a time")
        << -1.0 << 16 << 12.0 << kNoFloor << kNoLimit << 12.0 << 5;
    QTest::newRow("pixels, at most the steps given")
        << -1.0 << 16 << 2.0 << kNoFloor << 8 << 8.0 << 9;
}

void CaptionsTest::shrinkToFit() {
    QFETCH(double, points);
    QFETCH(int, pixels);
    QFETCH(double, fitsAt);
    QFETCH(double, smallest);
    QFETCH(int, steps);
    QFont font;
    // A positive point size gives a point font; otherwise the font is set in pixels.
    if (points > 0)
        font.setPointSizeF(points);
    else
        font.setPixelSize(pixels);
    // Reads the size in whichever unit is set, as Qt gives -1 points for a font sized in pixels.
    const auto sizeOf = [](const QFont &f) {
        return f.pointSizeF() > 0 ? f.pointSizeF() : double(f.pixelSize());
    };
    int asked = 0;
    QFont last;
    // Written with the global scope because this slot has the same name.
    const QFont fitted = ::shrinkToFit(
        font,
        [&](const QFont &tried) {
            ++asked;
            // Keeps the last font tried, so that the comparison below checks that the result is
            // the last font the check was shown.
            last = tried;
            return sizeOf(tried) <= fitsAt;
        },
        smallest, steps);
    QTEST(sizeOf(fitted), "size");
    QTEST(asked, "asked");
    QCOMPARE(fitted, last);
    // The result keeps the unit of the font it started from.
    QCOMPARE(fitted.pixelSize() > 0, pixels > 0);
}

// Runs the slots with a QApplication, which the window and caption tests need.
QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
