#include "app/quellan.h"
#include "prefs/preferizer.h"
#include "serverlist/editdialog.h"
#include "serverlist/serverlistmodel.h"
#include "testgamefolder.h"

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

namespace {

// The room the style leaves for a button's or check box's caption.
QRect captionRoom(const QAbstractButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const bool box = qobject_cast<const QCheckBox *>(button) != nullptr;
    return button->style()->subElementRect(
        box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
}

// Every caption of the window's visible buttons, check boxes and labels
// shows whole, in the font it is drawn in.
void checkCaptionsFit(const QWidget *window) {
    int checked = 0;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        QString caption = button->text();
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
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap())
            continue;
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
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
};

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

QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
