#pragma once

#include <QString>

#include <optional>

// Recognises server addresses of the form a.b.c.d:port in free text, one
// character position at a time. This is the only place that decides what an
// address typed or pasted by the user looks like: four groups of one to three
// digits, dots between them, a colon and one to five digits that are not
// followed by another digit. No range is checked and the texts are kept as
// written, leading zeros included.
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

    // A new scanner starts cleared.
    AddressScanner();

    // Empties both texts and zeroes both counts.
    void clear();

    // Examines the character at 1-based position `p` (1 <= p <= length) and
    // returns true on a hit, which is then in addressText and portText. A
    // colon reads up to six positions ahead for the port; positions past the
    // end count as non-digits.
    bool scanAt(const QString &text, qsizetype p);

    // The first address and port in `text`, scanning from a cleared state;
    // nothing when there is none.
    std::optional<Hit> firstHit(const QString &text);

    // The digits and dots collected since the last clearing.
    QString addressText;
    // The port digits collected by the read-ahead. Left filled after a port of
    // six digits was refused; the digits that follow then overflow the fourth
    // group and clear it before another colon can be reached.
    QString portText;
    int dotCount = 0;
    // Digits in the group after the last dot (0 to 3).
    int digitCount = 0;

private:
    // Only the ten ASCII digits: other scripts' digits are not part of an
    // address the game could use.
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    bool readPort(const QString &text, qsizetype p);
};
