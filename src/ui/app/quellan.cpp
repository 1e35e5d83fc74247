// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/quellan.h"

#include "core/app/version.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "net/status/serverstatus.h"
#include "ui/common/fontfit.h"
#include "ui/common/globaliserer.h"
#include "ui/common/onscreen.h"
#include "ui/common/programicon.h"
#include "ui/common/twips.h"
#include "ui/common/userdialogs.h"
#include "ui/favfile/favouritesloader.h"
#include "ui/favfile/favouritessaver.h"
#include "ui/find/findwindow.h"
#include "ui/join/joinaction.h"
#include "ui/join/joiner.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/listfilecommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"
#include "ui/status/statuswindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace LayoutRules;

namespace {

// Room beside an address's text in its column: the gap after the icon and
// the cell's margins on both sides.
constexpr int kAddressMargins = 16;

// The largest font, at most `font` and in half points, at which `text`
// plus `extra` pixels fits `room` when drawn with `strategy`. Each size
// tried costs the loading of a font, which a window's start cannot spare;
// text width grows in step with the whole pixel size a point size comes
// to, so the size is worked out from the font in hand and only checked:
// the shrinking that follows stops at once when the guess fits.
QFont fittingFont(QFont font, const QString &text, int extra, int room,
                  QFont::StyleStrategy strategy) {
    const double size = font.pointSizeF();
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    const double pixels = QFontInfo(font).pixelSize();
    font.setStyleStrategy(strategy);
    if (width + extra <= room || size <= 0)
        return font;
    // Never below two thirds of the platform's size: past that, a cut-off
    // text reads better than a tiny one.
    const double smallest = std::max(6.0, size * 2 / 3);
    double guess = std::ceil(size * 2) / 2 - 0.5;
    while (guess > smallest && width * std::round(guess * pixels / size) / pixels + extra > room)
        guess -= 0.5;
    font.setPointSizeF(std::max(guess, smallest));
    return shrinkToFit(
        font,
        [&](const QFont &tried) {
            return QFontMetricsF(tried).horizontalAdvance(text) + extra <= room;
        },
        smallest);
}

// The finder's caption is long for its button, and most fonts are wider than
// the one the button was drawn for; rather than cut the caption at both ends,
// the button's font gives way until the whole caption shows.
void fitCaption(QPushButton *button, int width) {
    const int padding =
        button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text());
    const QFont font = button->font();
    button->setFont(fittingFont(font, button->text(), padding, width, font.styleStrategy()));
}

// The longest address, with the row's icon and the view's margins, must
// fit its column, which was drawn for a smaller font than most platforms
// use; the list's font gives way (a little) rather than cut addresses short.
// Its text is drawn without OpenType shaping (kerning and ligatures only,
// for Latin text; scripts that need shaping still get it), which halves the
// cost of every row painted.
void fitAddresses(QTreeView *view, int columnWidth) {
    view->setFont(fittingFont(view->font(), QStringLiteral("255.255.255.255"),
                              view->iconSize().width() + kAddressMargins, columnWidth,
                              QFont::PreferNoShaping));
}

// The list's header, measured in the font it is drawn in. Qt measures a
// header in bold, for a highlight this list never shows, and that costs the
// loading of a second font face while the window opens.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
        // As a tree view's own header has them.
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        option.text = model()->headerData(logicalIndex, orientation()).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

} // namespace

QUELLAN::QUELLAN(Globaliserer &globals, UserDialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_globals(globals), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("QUELLAN"));
    setWindowTitle(tr("The Tallowmere"));
    setWindowIcon(programIcon());
    m_endProgram = [] { QCoreApplication::exit(0); };

    m_model = new ServerListModel(this);
    createControls();
    createMenus();
    m_undo = new UndoBuffer(*m_model, m_dialogs, this);
    m_commands = std::make_unique<ListCommands>(*m_model, *m_undo);
    m_finder = new Finder(*m_commands, m_dialogs, this);
    m_listFiles = new ListFileCommands(*m_commands, m_dialogs, m_globals, this);
    m_joiner = new Joiner(m_globals, *m_commands, m_dialogs, this);
    wire();

    // The smallest size the layout allows, so that dragging the border
    // never fights the layout.
    m_client->setMinimumSize(clientWidth(kMinWidth), clientHeight(kMinHeight));
    resize(clientWidth(kDefaultWidth), clientHeight(kDefaultHeight) + menuBarHeight());
    applyArrangement(designArrangement());
}

QUELLAN::~QUELLAN() = default;

void QUELLAN::createControls() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    m_favs = new QTreeView(m_client);
    m_favs->setObjectName(QStringLiteral("favs"));
    m_favs->setHeader(new ListHeader(m_favs));
    m_favs->setAccessibleName(tr("Favourite servers"));
    m_favs->setModel(m_model);
    m_favs->setRootIsDecorated(false);
    m_favs->setItemsExpandable(false);
    m_favs->setUniformRowHeights(true);
    m_favs->setAllColumnsShowFocus(true);
    m_favs->setSortingEnabled(false);
    m_favs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_favs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_favs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favs->setIconSize(QSize(16, 16));
    m_favs->header()->setStretchLastSection(false);
    m_favs->header()->setSectionsMovable(false);
    m_favs->installEventFilter(this);

    m_tbox = new QPlainTextEdit(m_client);
    m_tbox->setObjectName(QStringLiteral("tbox"));
    m_tbox->setAccessibleName(tr("Paste box"));
    m_tbox->setToolTip(tr("Paste the text you want to search into here."));
    m_tbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tbox->setTabChangesFocus(true);
    QPalette palette = m_tbox->palette();
    palette.setColor(QPalette::Text, Qt::black);
    m_tbox->setPalette(palette);
    m_tbox->installEventFilter(this);

    m_finderer =
        new QPushButton(tr("Add any IP addresses in the above text box to the list"), m_client);
    m_finderer->setObjectName(QStringLiteral("finderer"));
    m_finderer->setToolTip(tr("Click to search!"));
    fitCaption(m_finderer, toPixels(designArrangement().finderButton.width));
    fitAddresses(m_favs, toPixels(designArrangement().columns[0]));

    m_remover = new QPushButton(tr("Remove"), m_client);
    m_remover->setObjectName(QStringLiteral("remover"));
    m_remover->setToolTip(tr("Used to remove item(s) from the list."));

    m_clearificater = new QPushButton(tr("Clear"), m_client);
    m_clearificater->setObjectName(QStringLiteral("clearificater"));
    m_clearificater->setToolTip(tr("Clears the list. Edit > Undo brings it back."));

    // Screen readers announce each button by its caption and explain it with
    // its tooltip.
    for (QPushButton *button : {m_finderer, m_remover, m_clearificater}) {
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
    }
    m_tbox->setAccessibleDescription(m_tbox->toolTip());

    // Tab goes through the controls as the eye reads them.
    setTabOrder(m_favs, m_tbox);
    setTabOrder(m_tbox, m_finderer);
    setTabOrder(m_finderer, m_remover);
    setTabOrder(m_remover, m_clearificater);
}

void QUELLAN::createMenus() {
    m_filerer = menuBar()->addMenu(tr("&File"));
    m_prefs = m_filerer->addAction(tr("&Preferences..."));
    m_importer = m_filerer->addAction(tr("&Import list..."));
    m_exporter = m_filerer->addAction(tr("&Export list..."));
    m_filerer->addSeparator();
    m_exitit = m_filerer->addAction(tr("E&xit"));

    m_editinger = menuBar()->addMenu(tr("&Edit"));
    m_undoafier = m_editinger->addAction(tr("&Undo"));
    m_undoafier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoafier = m_editinger->addAction(tr("&Redo"));
    m_redoafier->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    m_serverser = menuBar()->addMenu(tr("&Servers"));
    m_checkStatus = m_serverser->addAction(tr("&Check status..."));
    m_checkStatus->setShortcut(QKeySequence(Qt::Key_F5));
    m_findServers = m_serverser->addAction(tr("&Find servers..."));
    m_findServers->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_joinServer = new JoinAction(
        tr("&Join server"), tr("Ctrl+J"),
        [this] { return JoinAction::Selection{selectedEntries()}; }, this);
    m_joinServer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    m_serverser->addAction(m_joinServer);
    // A disabled Join says why in its tooltip.
    m_serverser->setToolTipsVisible(true);

    // The list's right-click menu; the right button selects the row under
    // it first, as any click does.
    m_listMenu = new QMenu(this);
    m_listMenu->addAction(m_joinServer);
    m_listMenu->setToolTipsVisible(true);
    m_favs->setContextMenuPolicy(Qt::CustomContextMenu);

    m_helperer = menuBar()->addMenu(tr("&Help"));
    m_about = m_helperer->addAction(tr("&About"));

    // What a Join waits for ("Asking 192.0.2.10:27015 …"), at the right end
    // of the menu bar, which has room for it: a status bar would take its
    // height from the list, whose layout is fixed.
    m_joinProgress = new QLabel(menuBar());
    m_joinProgress->setObjectName(QStringLiteral("joinProgress"));
    m_joinProgress->setContentsMargins(0, 0, 6, 0);
    m_joinProgress->hide();
    menuBar()->setCornerWidget(m_joinProgress, Qt::TopRightCorner);

    // Named as the controls are, so that a test or an accessibility tool can
    // find each one.
    m_filerer->setObjectName(QStringLiteral("filerer"));
    m_prefs->setObjectName(QStringLiteral("prefs"));
    m_importer->setObjectName(QStringLiteral("importer"));
    m_exporter->setObjectName(QStringLiteral("exporter"));
    m_exitit->setObjectName(QStringLiteral("exitit"));
    m_editinger->setObjectName(QStringLiteral("editinger"));
    m_undoafier->setObjectName(QStringLiteral("undoafier"));
    m_redoafier->setObjectName(QStringLiteral("redoafier"));
    m_serverser->setObjectName(QStringLiteral("serverser"));
    m_checkStatus->setObjectName(QStringLiteral("checkStatus"));
    m_findServers->setObjectName(QStringLiteral("findServers"));
    m_joinServer->setObjectName(QStringLiteral("joinServer"));
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    m_helperer->setObjectName(QStringLiteral("helperer"));
    m_about->setObjectName(QStringLiteral("about"));

    // The list's own shortcuts (Ctrl+A selects all in a list) must not
    // swallow the menu's Undo and Redo.
    for (QAction *action : {m_undoafier, m_redoafier})
        action->setShortcutContext(Qt::WindowShortcut);
}

void QUELLAN::wire() {
    connect(m_favs, &QTreeView::doubleClicked, this, &QUELLAN::editSelected);
    connect(m_finderer, &QPushButton::clicked, this, &QUELLAN::runFinder);
    connect(m_remover, &QPushButton::clicked, this, &QUELLAN::removeSelected);
    connect(m_clearificater, &QPushButton::clicked, this, &QUELLAN::clearList);

    connect(m_prefs, &QAction::triggered, this, &QUELLAN::showPreferences);
    connect(m_importer, &QAction::triggered, m_listFiles, &ListFileCommands::importList);
    connect(m_exporter, &QAction::triggered, m_listFiles, &ListFileCommands::exportList);
    connect(m_exitit, &QAction::triggered, this, &QWidget::close);
    connect(m_checkStatus, &QAction::triggered, this, &QUELLAN::showServerStatus);
    connect(m_findServers, &QAction::triggered, this, &QUELLAN::showFindServers);
    // The list knows nothing of the server: the Joiner asks it first.
    connect(m_joinServer, &JoinAction::joinRequested, m_joiner,
            [this](const ServerEntry &row, const ServerStatus *status) {
                m_joiner->join(row, status, this);
            });
    connect(m_joiner, &Joiner::progressChanged, this, &QUELLAN::showJoinProgress);
    connect(m_favs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_listMenu->popup(m_favs->viewport()->mapToGlobal(at)); });
    connect(m_favs->selectionModel(), &QItemSelectionModel::selectionChanged, m_joinServer,
            &JoinAction::update);
    // An edited row may become one that can be joined, or stop being one.
    connect(m_model, &QAbstractItemModel::dataChanged, m_joinServer, &JoinAction::update);
    connect(m_model, &QAbstractItemModel::modelReset, m_joinServer, &JoinAction::update);
    for (auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::rowsInserted})
        connect(m_model, signal, m_joinServer, &JoinAction::update);
    m_joinServer->update();
    connect(m_about, &QAction::triggered, this, &QUELLAN::showAbout);

    // Undo and Redo are usable exactly when the undo buffer says so.
    updateUndoActions();
    connect(m_undo, &UndoBuffer::canUndoChanged, this, &QUELLAN::updateUndoActions);
    connect(m_undo, &UndoBuffer::canRedoChanged, this, &QUELLAN::updateUndoActions);
    connect(m_undoafier, &QAction::triggered, m_undo, &UndoBuffer::undo);
    connect(m_redoafier, &QAction::triggered, m_undo, &UndoBuffer::redo);

    connect(m_finder, &Finder::started, this, &QUELLAN::finderStarted);
    // Painted once the scan is over: see finderStarted().
    connect(m_finder, &Finder::scanFinished, this, [this] { m_favs->setUpdatesEnabled(true); });
    connect(m_finder, &Finder::failed, this,
            [this] { m_tbox->setPlainText(tr("Somefink went wrong....")); });
    connect(m_finder, &Finder::finished, this, &QUELLAN::finderFinished);

    connect(m_listFiles, &ListFileCommands::started, this, [this] { setBusy(true); });
    connect(m_listFiles, &ListFileCommands::finished, this, [this] { setBusy(false); });
}

void QUELLAN::wire(Preferizer *preferizer) {
    connect(preferizer, &Preferizer::folderChanged, this, &QUELLAN::closeForNewFolder);
    connect(preferizer, &Preferizer::endProgramRequested, this, &QUELLAN::endProgram);
}

void QUELLAN::wire(EditDialog *addserver) {
    connect(addserver, &EditDialog::rowReplaced, this, &QUELLAN::selectRow);
    connect(addserver, &EditDialog::closed, this, &QUELLAN::editDialogClosed);
}

void QUELLAN::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Never the window itself: Qt disables every window a disabled window
    // owns, and Preferences, the progress window, the file dialog and the
    // status window must stay usable while the list is busy.
    m_client->setEnabled(!busy);
    menuBar()->setEnabled(!busy);
    // An action's shortcut works without its menu.
    for (QAction *action :
         {m_prefs, m_importer, m_exporter, m_exitit, m_checkStatus, m_findServers, m_about})
        action->setEnabled(!busy);
    updateUndoActions();
    // Like every command of this window, Join waits while the list is busy;
    // the status window's Join does not.
    m_joinServer->setWaiting(busy);
    emit busyChanged(busy);
}

void QUELLAN::updateUndoActions() {
    m_undoafier->setEnabled(!m_busy && m_undo->canUndo());
    m_redoafier->setEnabled(!m_busy && m_undo->canRedo());
}

void QUELLAN::runFinder() {
    m_finder->run(m_tbox->toPlainText());
}

void QUELLAN::finderStarted() {
    // Disabling the list and the paste box takes the focus from them; the
    // user gets it back where it was, in the paste box after an Enter.
    m_focusBeforeRun = focusWidget();
    setBusy(true);
    // Repainting the list for every row added would cost many times the
    // whole scan on a page full of addresses; it is painted once, at the end.
    m_favs->setUpdatesEnabled(false);
}

void QUELLAN::finderFinished(bool closing) {
    setBusy(false);
    if (closing)
        return;
    activateWindow();
    if (m_focusBeforeRun)
        m_focusBeforeRun->setFocus();
}

void QUELLAN::setEndProgram(std::function<void()> endProgram) {
    m_endProgram = std::move(endProgram);
}

void QUELLAN::endProgram() {
    m_endProgram();
}

void QUELLAN::load() {
    SettingsStore settings;
    m_globals.firstRunFlag = settings.read(Setting::FirstRun);

    if (m_globals.firstRunFlag) {
        m_dialogs.message(
            nullptr, UserDialogs::Icon::Warning, tr("First Run"),
            tr("This is the first run. You need to set the preferences before continuing."),
            QMessageBox::Ok);
        showPreferences();
    } else {
        show();
        const LoadOutcome outcome = openit(m_globals, *m_model, *m_undo, m_dialogs, this);
        if (outcome == LoadOutcome::AlreadyOpen) {
            endProgram();
            return;
        }
        if (outcome == LoadOutcome::Closing) {
            close();
            return;
        }
    }

    // A state the program never writes (a hand-edited 7, say) opens the
    // window normally.
    const int state = settings.read(Setting::WindowState);
    if (state == 1)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (state == 2)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);

    if (windowShow() == WindowShow::Normal) {
        setOuterHeight(storedSize(settings.read(Setting::Height)));
        setOuterWidth(storedSize(settings.read(Setting::Width)));
    }
}

int QUELLAN::menuBarHeight() const {
    // The height the window's layout gives the menu bar: the bar's height
    // for the window's width, as QLayout asks for it, which a style can make
    // differ from the bar's plain size hint.
    const QMenuBar *bar = menuBar();
    int height = bar->heightForWidth(std::max(width(), bar->minimumWidth()));
    if (height < 0)
        height = bar->sizeHint().height();
    return std::max(height, bar->minimumSizeHint().height());
}

int QUELLAN::outerHeight() const {
    return toTwips(m_client->height()) + kFrameHeight;
}

int QUELLAN::outerWidth() const {
    return toTwips(m_client->width()) + kFrameWidth;
}

namespace {
// A stored size larger than the screen would put the window's controls out
// of reach; it is cut to the screen, which the user can always see.
int screenLimit(const QWidget *widget, bool height) {
    const QScreen *screen = screenOf(widget);
    // With no screen there is nothing to cut to: the limit, in pixels, is
    // then beyond any stored size (at most a million twips, some 66,700
    // pixels), in both directions alike.
    constexpr int kNoScreenLimit = 100000;
    if (!screen)
        return kNoScreenLimit;
    const QRect area = screen->availableGeometry();
    return height ? area.height() : area.width();
}
} // namespace

void QUELLAN::setOuterHeight(int twips) {
    int pixels = clientHeight(twips);
    pixels = std::clamp(pixels, 1, std::max(1, screenLimit(this, true) - menuBarHeight()));
    resize(width(), pixels + menuBarHeight());
    arrange();
}

void QUELLAN::setOuterWidth(int twips) {
    int pixels = clientWidth(twips);
    pixels = std::clamp(pixels, 1, std::max(1, screenLimit(this, false)));
    resize(pixels, height());
    arrange();
}

WindowShow QUELLAN::windowShow() const {
    if (windowState() & Qt::WindowMinimized)
        return WindowShow::Minimized;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return WindowShow::Maximized;
    return WindowShow::Normal;
}

void QUELLAN::arrange() {
    if (m_arranging)
        return;
    m_arranging = true;
    // Each pass corrects at most one direction, height first, as the rule
    // says; a size that needs both is mended in two passes.
    for (int pass = 0; pass < 3; ++pass) {
        const Step s = step(windowShow(), outerHeight(), outerWidth());
        if (s.kind == Step::Kind::SetHeight) {
            resize(width(), clientHeight(s.value) + menuBarHeight());
            continue;
        }
        if (s.kind == Step::Kind::SetWidth) {
            resize(clientWidth(s.value), height());
            continue;
        }
        if (s.kind == Step::Kind::Arrange)
            applyArrangement(s.arrangement);
        break;
    }
    m_arranging = false;
}

void QUELLAN::place(QWidget *widget, const Rect &rect) {
    placeInTwips(widget, rect.left, rect.top, rect.width, rect.height);
}

void QUELLAN::applyArrangement(const Arrangement &a) {
    place(m_favs, a.list);
    place(m_tbox, a.pasteBox);
    place(m_remover, a.removeButton);
    place(m_clearificater, a.clearButton);
    place(m_finderer, a.finderButton);
    for (int column = 0; column < 3; ++column)
        m_favs->header()->resizeSection(column, toPixels(a.columns[column]));
}

int QUELLAN::selectedCount() const {
    return static_cast<int>(m_favs->selectionModel()->selectedRows().size());
}

int QUELLAN::selectedRow() const {
    const QModelIndexList rows = m_favs->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void QUELLAN::showPreferences() {
    if (m_preferizer) {
        m_preferizer->show();
        m_preferizer->raise();
        m_preferizer->activateWindow();
        return;
    }
    m_preferizer = new Preferizer(m_globals, m_dialogs, this);
    m_preferizer->setAttribute(Qt::WA_DeleteOnClose);
    wire(m_preferizer);
    m_preferizer->show();
    // Opened from the keyboard, the dialog must take the keys that follow;
    // not every window manager gives a new window the focus by itself.
    m_preferizer->activateWindow();
}

bool QUELLAN::closeForNewFolder() {
    m_closingForNewFolder = true;
    return close();
}

void QUELLAN::showServerStatus() {
    if (!m_statusWindow) {
        m_statusWindow = new StatusWindow(*m_commands, m_dialogs, this);
        m_statusWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_statusWindow->setListBusy(m_busy);
        connect(this, &QUELLAN::busyChanged, m_statusWindow, &StatusWindow::setListBusy);
        connect(m_statusWindow->joinAction(), &JoinAction::joinRequested, m_joiner,
                [joiner = m_joiner, window = m_statusWindow](const ServerEntry &row,
                                                             const ServerStatus *status) {
                    joiner->join(row, status, window);
                });
        connect(m_joiner, &Joiner::progressChanged, m_statusWindow, &StatusWindow::setJoinProgress);
    }
    m_statusWindow->showAndCheck();
}

void QUELLAN::showFindServers() {
    if (!m_findWindow) {
        // The game folder and the masters as they are now: a folder chosen
        // later is the next window's.
        const SettingsStore settings;
        m_findWindow = new FindWindow(*m_commands, m_dialogs, settings.read(Setting::HLPath),
                                      settings.read(Setting::Masters), this);
        m_findWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_findWindow->setListBusy(m_busy);
        connect(this, &QUELLAN::busyChanged, m_findWindow, &FindWindow::setListBusy);
        connect(m_findWindow->joinAction(), &JoinAction::joinRequested, m_joiner,
                [joiner = m_joiner, window = m_findWindow](const ServerEntry &row,
                                                           const ServerStatus *status) {
                    joiner->join(row, status, window);
                });
        connect(m_joiner, &Joiner::progressChanged, m_findWindow, &FindWindow::setJoinProgress);
    }
    m_findWindow->show();
    m_findWindow->raise();
    m_findWindow->activateWindow();
}

FindWindow *QUELLAN::findWindow() const {
    return m_findWindow;
}

StatusWindow *QUELLAN::statusWindow() const {
    return m_statusWindow;
}

void QUELLAN::editSelected() {
    if (selectedCount() != 1)
        return;
    const int row = selectedRow();
    setBusy(true);
    m_addserver = new EditDialog(*m_commands, m_dialogs, this);
    m_addserver->setAttribute(Qt::WA_DeleteOnClose);
    wire(m_addserver);
    m_addserver->openFor(row);
}

void QUELLAN::selectRow(int row) {
    // A row taken out and put back is still the one the user sees chosen.
    m_favs->selectionModel()->setCurrentIndex(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void QUELLAN::editDialogClosed() {
    setBusy(false);
    // Disabling the list took the focus from it.
    m_favs->setFocus();
}

void QUELLAN::removeSelected() {
    QList<int> selected;
    for (const QModelIndex &index : m_favs->selectionModel()->selectedRows())
        selected.append(index.row());
    m_commands->remove(selected);
}

void QUELLAN::clearList() {
    const auto answer = m_dialogs.message(this, UserDialogs::Icon::Warning, tr("WARNING!"),
                                          tr("Are you sure? This can be undone."),
                                          QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        m_commands->clear();
}

ServerEntries QUELLAN::selectedEntries() const {
    QModelIndexList rows = m_favs->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    ServerEntries entries;
    for (const QModelIndex &index : rows)
        entries.append(m_model->entries().at(index.row()));
    return entries;
}

void QUELLAN::joinSelected() {
    m_joinServer->joinSelected();
}

void QUELLAN::showJoinProgress(const QString &text) {
    // The menu bar makes room for its corner when the corner is shown, not
    // when its text grows.
    m_joinProgress->hide();
    m_joinProgress->setText(text);
    m_joinProgress->setVisible(!text.isEmpty());
}

void QUELLAN::showAbout() {
    m_dialogs.message(this, UserDialogs::Icon::None,
                      tr("(Sat the joose, loose,) About: (thus hoos)"),
                      tr("The Tallowmere %1, the Half-Life favourite servers editor, "
                         "by The Tallowmere authors.")
                          .arg(QStringLiteral(TALLOWMERE_VERSION)),
                      QMessageBox::Ok);
}

void QUELLAN::closeEvent(QCloseEvent *event) {
    // The game writes favsvrs.dat as it exits, over what this close saves.
    if (!m_joiner->mayClose(this)) {
        event->ignore();
        return;
    }
    m_joiner->stopAsking();
    // A finder run that this close interrupts has found rows the save must
    // include, and finds no more while the user is asked about saving.
    m_finder->setHeld(true);
    m_finder->flushFoundRows();
    if (!closeFavourites(m_globals, m_model->entries(), m_closingForNewFolder, m_dialogs, this)) {
        m_finder->setHeld(false);
        event->ignore();
        return;
    }
    SettingsStore settings;
    settings.write(Setting::Height, outerHeight());
    settings.write(Setting::Width, outerWidth());
    settings.write(Setting::WindowState, static_cast<int>(windowShow()));
    settings.sync();

    if (m_preferizer)
        m_preferizer->closeForExit();
    if (m_addserver)
        m_addserver->close();
    m_finder->closeProgress();
    if (m_statusWindow)
        m_statusWindow->close();
    event->accept();
}

bool QUELLAN::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_client && event->type() == QEvent::Resize) {
        arrange();
    } else if (watched == m_favs && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Holding Delete down removes once, when the key comes up.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            removeSelected();
    } else if (watched == m_favs && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            editSelected();
            return true;
        }
    } else if (watched == m_tbox && event->type() == QEvent::ShortcutOverride) {
        // The paste box claims Ctrl+Z and Ctrl+A for its own undo and select
        // all. While Undo or Redo is enabled the menu's command comes first,
        // so that Ctrl+Z after Enter takes back the servers the finder added;
        // while it is disabled the box keeps the key.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *action : {m_undoafier, m_redoafier}) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    } else if (watched == m_tbox && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SettingsStore settings;
            if (settings.read(Setting::Addonenter)) {
                // The paste box still receives the key, and would not once
                // the run has made it busy: the run starts just after, on
                // the text as it was before the key.
                QTimer::singleShot(0, m_finder, [finder = m_finder, text = m_tbox->toPlainText()] {
                    finder->run(text);
                });
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

Preferizer *QUELLAN::preferizer() const {
    return m_preferizer;
}

EditDialog *QUELLAN::addserver() const {
    return m_addserver;
}
