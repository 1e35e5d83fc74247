// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Recognises server addresses of the form a.b.c.d:port in free text, one
// character position at a time (scanAt), or as many positions as it takes
// to reach the next hit (scanUntilHit, which comes to the same thing). This
// is the only place that decides what an address typed or pasted by the
// user looks like: four groups of one to three digits, dots between them, a
// colon and one to five digits that are not followed by another digit. No
// range is checked and the texts are kept as written, leading zeros
// included.
//
// The caller owns the walk: it picks each position, and after a hit it decides
// where to go on and clears the scanner first. The finder and the edit dialog
// need different resume rules, which is why the scanner never moves on by
// itself.
class AddressScanner {
public:
    struct Hit {
        QString address;
        QString port;
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    // Empties both texts and zeroes both counts. A new scanner starts so.
    void clear() {
        m_addressLength = 0;
        m_portLength = 0;
        m_dotCount = 0;
        m_digitCount = 0;
    }

    // Examines the character at 1-based position `p` (1 <= p <= length) and
    // returns true on a hit, which is then in addressText() and portText(). A
    // colon reads up to six positions ahead for the port; positions past the
    // end count as non-digits.
    bool scanAt(const QString &text, qsizetype p);

    // Scans positions `from` to `to` in turn, exactly as scanAt would, and
    // stops at the first hit. Returns the position of the hit, or 0 when
    // there is none up to `to`; the state is then as scanAt leaves it.
    //
    // This is how whole texts are walked: it takes runs of digits, whole
    // addresses and the stretches between them in one step each, where
    // calling scanAt for every position would decide character by
    // character. It keeps what it learnt of the text for the next call on
    // the same text, holding a reference to it; a text made with
    // QString::fromRawData must not change while it is being scanned.
    qsizetype scanUntilHit(const QString &text, qsizetype from, qsizetype to);

    // The first address and port in `text`, scanning from a cleared state;
    // nothing when there is none.
    std::optional<Hit> firstHit(const QString &text);

    // The digits and dots collected since the last clearing.
    QString addressText() const;
    // The port digits collected by the read-ahead. Left filled after a port of
    // six digits was refused; the digits that follow then overflow the fourth
    // group and clear it before another colon can be reached.
    QString portText() const;
    // The same two texts without a copy, valid until the scanner next scans
    // or clears.
    QStringView addressView() const {
        if (m_addressLength > kShortAddress)
            return m_longAddress;
        return QStringView(m_address, m_addressLength);
    }
    QStringView portView() const { return QStringView(m_port, m_portLength); }
    int dotCount() const { return m_dotCount; }
    // Digits in the group after the last dot (0 to 3).
    int digitCount() const { return m_digitCount; }

private:
    // The state is kept in plain arrays and counters and the texts are built
    // only when asked for. Fifteen characters hold any address that can
    // still become a hit (four groups of three digits, three dots); a longer
    // run of dotted digits, which never can, goes on in m_longAddress.
    static constexpr int kShortAddress = 15;
    static constexpr int kReadAhead = 6;

    static bool isDigit(char16_t c) { return static_cast<unsigned>(c - u'0') <= 9u; }
    void push(char16_t c) {
        if (m_addressLength < kShortAddress)
            m_address[m_addressLength] = c;
        else
            pushLong(c);
        ++m_addressLength;
    }
    void pushLong(char16_t c);
    bool readPort(const QString &text, qsizetype p);

    // scanUntilHit's part: the stretches between held ports, each scanned
    // by a Stretch (addressscanner.cpp), and the steps past a held port.
    enum class StretchEnd { Hit, RefusedPort, Limit };
    class Stretch;
    bool heldTextEndsAt(const char16_t *chars, qsizetype end) const;
    qsizetype stepToStretch(const QString &text, qsizetype &i, qsizetype to);
    void hold(const char16_t *from, qsizetype length, int dots, int digits,
              const char16_t *textEnd);

    // Which of 64 characters in a row are digits and which are dots, one
    // bit each. Steps over whole runs are then a matter of counting bits,
    // and the classes of a block are worked out before any step needs them.
    struct Classes {
        quint64 digits = 0;
        quint64 dots = 0;
    };
    void startClassifying(const QString &text);
    void classifyBlocksTo(qsizetype block);
    // The 64 bits of each class from 0-based position `i` on.
    Classes classesFrom(qsizetype i);

    // One spare, so that an address can be copied in one fixed-size move.
    char16_t m_address[kShortAddress + 1] = {};
    char16_t m_port[kReadAhead] = {};
    QString m_longAddress;
    // The text the classes were taken from, held so that its characters
    // cannot change or go while the classes are kept; blocks are classified
    // as the scan reaches them.
    QString m_classifiedText;
    const char16_t *m_classifiedChars = nullptr;
    std::vector<Classes> m_classes;
    qsizetype m_classifiedBlocks = 0;
    // The classes from m_windowBase on, as the last stretch left them.
    qsizetype m_windowBase = 0;
    Classes m_window;
    int m_addressLength = 0;
    int m_portLength = 0;
    int m_dotCount = 0;
    int m_digitCount = 0;
};

inline bool AddressScanner::scanAt(const QString &text, qsizetype p) {
    const char16_t c = text.at(p - 1).unicode();
    // Only the ten ASCII digits: other scripts' digits are not part of an
    // address the game could use.
    if (isDigit(c)) {
        if (m_digitCount < 3) {
            push(c);
            ++m_digitCount;
            return false;
        }
    } else if (c == u'.') {
        if (m_digitCount > 0) {
            push(c);
            m_digitCount = 0;
            ++m_dotCount;
            return false;
        }
    } else if (c == u':') {
        if (m_dotCount == 3 && m_digitCount > 0)
            return readPort(text, p);
    } else if ((m_addressLength | m_portLength) == 0) {
        // Most characters of a page meet a scanner that holds nothing.
        return false;
    }
    // A fourth digit in a row lands here too: it is dropped, and only the
    // digit after it may begin a new address.
    clear();
    return false;
}
