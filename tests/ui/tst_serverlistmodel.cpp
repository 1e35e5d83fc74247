// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/linereader.h"
#include "core/text/linewriter.h"
#include "listrows.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QTest>

class ServerListModelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyList();
    void isListed_data();
    void isListed();
    void insertKeepsPositions();
    void removeEntriesKeepsTheOthersInOrder();
    void everyRowShowsTheProgramIcon();
    void readBlocksSkipsListedAndRepeatedEntries();
    void readBlocksWithoutSkippingKeepsDuplicates();

private:
    // Each test gets a fresh model, built in init and freed in cleanup.
    ServerListModel *m_model = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;
};

void ServerListModelTest::init() {
    m_model = new ServerListModel;
    // init runs before every test. The tester checks the model's rules at each change and reports
    // any breach as a QtTest failure.
    m_tester = new QAbstractItemModelTester(m_model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void ServerListModelTest::cleanup() {
    // The tester is deleted first, while the model it watches still exists.
    delete m_tester;
    delete m_model;
}

// Writes each entry as a "{" line followed by its address, port and name. This is the form
// readBlocks reads back.
static QByteArray blocks(const ServerEntries &entries) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    for (const ServerEntry &e : entries) {
        out.writeLine("{");
        out.writeText(e.address);
        out.writeText(e.port);
        out.writeText(e.name);
    }
    // qFatal is used because QVERIFY can only return from a function returning void, and this one
    // returns a QByteArray.
    if (!out.ok())
        qFatal("writing to memory failed");
    return buffer.data();
}

void ServerListModelTest::emptyList() {
    QCOMPARE(m_model->entryCount(), 0);
    QVERIFY(!m_model->isListed("1.2.3.4", "80"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    // An empty model writes nothing at all, not even a line.
    writeBlocks(*m_model, out);
    QVERIFY(out.ok());
    QVERIFY(buffer.data().isEmpty());
}

void ServerListModelTest::isListed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("listed");
    // Rows: 0 = 5.6.7.8:90 "C", 1 = 1.2.3.4:80 "A", 2 = 1.2.3.4:80 "B"; a
    // negative skip stands for none. Row 0 is a row like any other.
    QTest::newRow("same address and port, other name") << "5.6.7.8"
                                                       << "90" << -1 << true;
    QTest::newRow("same address, other port") << "5.6.7.8"
                                              << "91" << -1 << false;
    // Address and port are compared as exact text: "090" does not match "90", and a trailing blank
    // does not match either.
    QTest::newRow("leading zero differs") << "5.6.7.8"
                                          << "090" << -1 << false;
    QTest::newRow("trailing blank differs") << "5.6.7.8 "
                                            << "90" << -1 << false;
    QTest::newRow("skipping the only match") << "5.6.7.8"
                                             << "90" << 0 << false;
    QTest::newRow("skipping another row") << "5.6.7.8"
                                          << "90" << 2 << true;
    // With two matching rows, skipping either one still finds the other.
    QTest::newRow("skipping one of two matches") << "1.2.3.4"
                                                 << "80" << 1 << true;
    QTest::newRow("skipping the other of two matches") << "1.2.3.4"
                                                       << "80" << 2 << true;
}

void ServerListModelTest::isListed() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(int, skip);
    QFETCH(bool, listed);
    appendEntry(*m_model, {"5.6.7.8", "90", "C"});
    appendEntry(*m_model, {"1.2.3.4", "80", "A"});
    appendEntry(*m_model, {"1.2.3.4", "80", "B"});
    // A negative skip becomes std::nullopt, which skips no row.
    QCOMPARE(m_model->isListed(address, port, skip < 0 ? std::nullopt : std::optional<int>(skip)),
             listed);
}

void ServerListModelTest::insertKeepsPositions() {
    appendEntry(*m_model, {"b", "2", ""});
    // On a one-row list, inserting at 1 appends. Inserting at 0 then shifts "b" and "c" down by
    // one.
    m_model->insertEntry(1, {"c", "3", ""});
    m_model->insertEntry(0, {"a", "1", ""});
    QCOMPARE(m_model->entryAt(0).address, QStringLiteral("a"));
    QCOMPARE(m_model->entryAt(1).address, QStringLiteral("b"));
    QCOMPARE(m_model->entryAt(2).address, QStringLiteral("c"));
    // Removing row 1 moves "c" up into it, and "b" is no longer listed.
    m_model->removeEntry(1);
    QCOMPARE(m_model->entryAt(1).address, QStringLiteral("c"));
    QVERIFY(!m_model->isListed("b", "2"));
}

void ServerListModelTest::removeEntriesKeepsTheOthersInOrder() {
    for (int i = 1; i <= 6; ++i)
        appendEntry(*m_model, {QString::number(i), "80", ""});
    // Indices are 0-based and may come in any order. Removing 3, 1 and 4 takes out addresses "4",
    // "2" and "5", leaving "1", "3" and "6" in order.
    m_model->removeEntries({3, 1, 4});
    QCOMPARE(m_model->entryCount(), 3);
    QCOMPARE(m_model->entryAt(0).address, QStringLiteral("1"));
    QCOMPARE(m_model->entryAt(1).address, QStringLiteral("3"));
    QCOMPARE(m_model->entryAt(2).address, QStringLiteral("6"));
    QVERIFY(!m_model->isListed("4", "80"));
    QVERIFY(m_model->isListed("6", "80"));
}

void ServerListModelTest::everyRowShowsTheProgramIcon() {
    appendEntry(*m_model, {"1.2.3.4", "80", "x"});
    m_model->insertEntry(0, {"5.6.7.8", "80", "y"});
    for (int row = 0; row < 2; ++row) {
        const auto icon = m_model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        // The icon must also render at 16 x 16, not merely be non-null.
        QVERIFY(!icon.pixmap(16, 16).isNull());
    }
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("IP Address"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Port"));
    QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

void ServerListModelTest::readBlocksSkipsListedAndRepeatedEntries() {
    appendEntry(*m_model, {"1.2.3.4", "80", "mine"});
    QBuffer buffer;
    buffer.setData(blocks({{"1.2.3.4", "80", "theirs"},
                           {"5.6.7.8", "90", "first"},
                           {"5.6.7.8", "90", "again"},
                           {"1.2.3.4", "81", "other port"}}));
    buffer.open(QIODevice::ReadOnly);
    LineReader in(&buffer);
    QVERIFY(readBlocks(*m_model, in, true));
    const ServerEntries expected = {
        {"1.2.3.4", "80", "mine"}, {"5.6.7.8", "90", "first"}, {"1.2.3.4", "81", "other port"}};
    QCOMPARE(m_model->entries(), expected);
}

void ServerListModelTest::readBlocksWithoutSkippingKeepsDuplicates() {
    appendEntry(*m_model, {"1.2.3.4", "80", "mine"});
    QBuffer buffer;
    // Two complete duplicate blocks are followed by a block that ends after its address.
    buffer.setData(blocks({{"1.2.3.4", "80", "mine"}, {"1.2.3.4", "80", "mine"}}) + "{\r\nx\r\n");
    buffer.open(QIODevice::ReadOnly);
    LineReader in(&buffer);
    // readBlocks reports failure, yet both complete duplicates were added, making three rows. The
    // cut-short block adds nothing.
    QVERIFY(!readBlocks(*m_model, in, false));
    QCOMPARE(m_model->entryCount(), 3);
}

// The .moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ServerListModelTest)
#include "tst_serverlistmodel.moc"
