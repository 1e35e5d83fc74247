// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/addressscanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TALLOWMERE_HAVE_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kBlock = 64;
// Blocks classified at a time once the scan reaches unclassified text:
// enough to keep the classifying out of the way of the steps, few enough
// that a scan stopping at an early hit has not paid for the whole text.
constexpr qsizetype kBlocksAhead = 8;
// Far enough before any position that bits taken from there never count.
constexpr qsizetype kNoWindow = -2 * kBlock;

bool isGroup(int digits) {
    return static_cast<unsigned>(digits - 1) < 3u;
}

bool isPort(int digits) {
    return static_cast<unsigned>(digits - 1) < 5u;
}

} // namespace

#ifdef TALLOWMERE_HAVE_SSE2

namespace {

// 0xFFFF in each lane that holds one of the ten digits. The digits are moved
// to the bottom of the signed range, where one comparison finds them.
__m128i digitLanes(__m128i chars) {
    const __m128i moved = _mm_add_epi16(chars, _mm_set1_epi16(qint16(0x8000 - u'0')));
    return _mm_cmplt_epi16(moved, _mm_set1_epi16(qint16(0x8000 + 10)));
}

// Sixteen lanes of 0xFFFF or 0 as sixteen bits.
quint64 bits16(__m128i low, __m128i high) {
    return static_cast<quint64>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

} // namespace

static void classify(const char16_t *at, quint64 &digits, quint64 &dots) {
    const __m128i dot = _mm_set1_epi16(u'.');
    digits = dots = 0;
    for (int k = 0; k < kBlock; k += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + k));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + k + 8));
        digits |= bits16(digitLanes(low), digitLanes(high)) << k;
        dots |= bits16(_mm_cmpeq_epi16(low, dot), _mm_cmpeq_epi16(high, dot)) << k;
    }
}

#else

static void classify(const char16_t *at, quint64 &digits, quint64 &dots) {
    digits = dots = 0;
    for (int k = 0; k < kBlock; ++k) {
        digits |= quint64(static_cast<unsigned>(at[k] - u'0') <= 9u) << k;
        dots |= quint64(at[k] == u'.') << k;
    }
}

#endif

void AddressScanner::pushLong(char16_t c) {
    if (m_addressLength == kShortAddress)
        m_longAddress = QString(reinterpret_cast<const QChar *>(m_address), kShortAddress);
    m_longAddress.append(QChar(c));
}

void AddressScanner::startClassifying(const QString &text) {
    m_classifiedText = text;
    m_classifiedChars = reinterpret_cast<const char16_t *>(m_classifiedText.constData());
    // One block past the last character's, so that bits can always be
    // taken from two blocks in a row; past the end every bit is 0.
    m_classes.assign(text.size() / kBlock + 2, Classes());
    m_classifiedBlocks = 0;
    m_windowBase = kNoWindow;
}

void AddressScanner::classifyBlocksTo(qsizetype block) {
    const char16_t *chars = reinterpret_cast<const char16_t *>(m_classifiedText.constData());
    const qsizetype size = m_classifiedText.size();
    const qsizetype last =
        std::min<qsizetype>(block + kBlocksAhead, qsizetype(m_classes.size()) - 1);
    for (; m_classifiedBlocks <= last; ++m_classifiedBlocks) {
        Classes &classes = m_classes[m_classifiedBlocks];
        const qsizetype begin = m_classifiedBlocks * kBlock;
        if (size - begin >= kBlock) {
            classify(chars + begin, classes.digits, classes.dots);
        } else if (begin < size) {
            // The last characters, with nothing after them.
            char16_t tail[kBlock] = {};
            std::copy(chars + begin, chars + size, tail);
            classify(tail, classes.digits, classes.dots);
        }
    }
}

namespace {

// 64 bits from `shift` on, the low ones from `low` and the rest from `high`.
// The high part is shifted in two steps, so that a shift of 0 does not
// become a shift by 64.
Q_ALWAYS_INLINE quint64 bitsAcross(quint64 low, quint64 high, unsigned shift) {
    return (low >> shift) | ((high << 1) << (63 - shift));
}

} // namespace

Q_ALWAYS_INLINE AddressScanner::Classes AddressScanner::classesFrom(qsizetype i) {
    const qsizetype block = static_cast<qsizetype>(static_cast<size_t>(i) / kBlock);
    if (block + 1 >= m_classifiedBlocks)
        classifyBlocksTo(block + 1);
    const Classes *at = m_classes.data() + block;
    const unsigned shift = static_cast<unsigned>(i) % kBlock;
    return {bitsAcross(at[0].digits, at[1].digits, shift),
            bitsAcross(at[0].dots, at[1].dots, shift)};
}

bool AddressScanner::heldTextEndsAt(const char16_t *chars, qsizetype end) const {
    if (m_portLength != 0)
        return false;
    if (m_addressLength == 0)
        return true;
    if (m_addressLength > end)
        return false;
    const char16_t *held = m_addressLength > kShortAddress
                               ? reinterpret_cast<const char16_t *>(m_longAddress.constData())
                               : m_address;
    return std::equal(held, held + m_addressLength, chars + end - m_addressLength);
}

Q_ALWAYS_INLINE void AddressScanner::hold(const char16_t *from, qsizetype length, int dots,
                                          int digits, const char16_t *textEnd) {
    m_addressLength = static_cast<int>(length);
    m_dotCount = dots;
    m_digitCount = digits;
    m_portLength = 0;
    if (length > kShortAddress)
        m_longAddress = QString(reinterpret_cast<const QChar *>(from), length);
    else if (textEnd - from >= qsizetype(std::size(m_address)))
        std::memcpy(m_address, from, sizeof m_address);
    else
        std::copy_n(from, length, m_address);
}

// One stretch of scanUntilHit: the positions from where it starts up to its
// end, a hit or a refused port. While no port is held, the scanner's state is
// fully told by where its address text starts in the text and by the two
// counts, so the stretch works with those alone and copies the address text
// into the scanner only where it stops.
//
// Its steps take the text a piece at a time, each piece as scanAt would take
// it character by character: the characters before the next digit, a run of
// digits, a whole address with its port, a dot, or a colon and the port read
// ahead of it.
class AddressScanner::Stretch {
public:
    Stretch(AddressScanner &scanner, const QString &text, qsizetype at, qsizetype to)
        : m_scanner(scanner), m_chars(reinterpret_cast<const char16_t *>(text.constData())),
          m_size(text.size()), m_to(to), m_base(scanner.m_windowBase), m_fetched(scanner.m_window),
          m_i(at), m_start(at - scanner.m_addressLength), m_dots(scanner.m_dotCount),
          m_digits(scanner.m_digitCount), m_cleared(m_start == at) {}

    // Scans on from the position the stretch was made at (0-based) and sets
    // `at` to the last position examined: the colon of a hit or of a refused
    // port, or the stretch's end.
    StretchEnd scan(qsizetype &at);

private:
    // At least this many of the bits from any position are known: enough
    // for an address, its colon and the six digits the read-ahead looks at.
    static constexpr qsizetype kAhead = 22;

    Classes classesAt(qsizetype p);
    // Bits past those known read as 0.
    int known(qsizetype p) const { return static_cast<int>(kBlock - (p - m_base)); }

    bool skipToNextDigit();
    bool takeWholeAddress();
    void takeLongFirstRun(int run);
    void takeDigitRun();
    void takeDot();
    int readPortAhead();
    void clear();
    void holdHit(qsizetype colon, int portDigits);
    StretchEnd leave(StretchEnd end, qsizetype &at);

    AddressScanner &m_scanner;
    const char16_t *const m_chars;
    const qsizetype m_size;
    const qsizetype m_to;
    // The classes from m_base on, fetched once and shifted as the scan moves
    // on. The last stretch's bits are taken on when they still reach far
    // enough: a walk goes on just after its hit.
    qsizetype m_base;
    Classes m_fetched;
    // The address text is m_chars[m_start, m_i).
    qsizetype m_i;
    qsizetype m_start;
    int m_dots;
    int m_digits;
    // Nothing held; m_start is then not kept up to date.
    bool m_cleared;
};

Q_ALWAYS_INLINE AddressScanner::Classes AddressScanner::Stretch::classesAt(qsizetype p) {
    const qsizetype moved = p - m_base;
    if (static_cast<size_t>(moved) > static_cast<size_t>(kBlock - kAhead)) {
        m_base = p;
        m_fetched = m_scanner.classesFrom(p);
        return m_fetched;
    }
    return {m_fetched.digits >> moved, m_fetched.dots >> moved};
}

// Nothing held: anything but a digit leaves it so. False when the stretch
// ends first.
Q_ALWAYS_INLINE bool AddressScanner::Stretch::skipToNextDigit() {
    while (true) {
        const int first = std::countr_zero(classesAt(m_i).digits);
        if (first < known(m_i)) {
            m_i += first;
            break;
        }
        m_i += known(m_i);
        if (m_i >= m_to)
            break;
    }
    m_i = std::min(m_i, m_to);
    if (m_i == m_to)
        return false;
    m_start = m_i;
    m_cleared = false;
    return true;
}

// From nothing, at a digit, an address standing whole with its port can only
// end in a hit at its colon, and it is taken in one step: groups of one to
// three digits between the first three dots, a fourth group up to the first
// character that is neither digit nor dot, and that character a colon with
// one to five digits after it. True on that hit; anything else is left to
// the other steps, but a first run too long for a group is taken here.
Q_ALWAYS_INLINE bool AddressScanner::Stretch::takeWholeAddress() {
    const Classes classes = classesAt(m_i);
    const int run = std::countr_zero(~classes.digits);
    if (run > 3) {
        takeLongFirstRun(run);
        return false;
    }
    // The top bit stands in for "none": no address reaches that far, and the
    // counts never meet an empty set of bits.
    constexpr quint64 kNone = quint64(1) << 63;
    const quint64 second = classes.dots & (classes.dots - 1);
    const quint64 third = second & (second - 1);
    const quint64 fourth = third & (third - 1);
    const int dot2 = std::countr_zero(second | kNone);
    const int dot3 = std::countr_zero(third | kNone);
    const int end = std::countr_zero(~(classes.digits | classes.dots) | kNone);
    const int lastGroup = end - dot3 - 1;
    const bool address = std::countr_zero(classes.dots | kNone) == run && isGroup(dot2 - run - 1) &&
                         isGroup(dot3 - dot2 - 1) && isGroup(lastGroup) &&
                         std::countr_zero(fourth | kNone) > end;
    // Only counts when `address` holds, which puts `end` below 16.
    const int port = std::countr_zero(~(classes.digits >> ((end + 1) % kBlock)) | kNone);
    if (!address || !isPort(port) || m_i + end >= m_to || m_chars[m_i + end] != u':')
        return false;
    m_dots = 3;
    m_digits = lastGroup;
    holdHit(m_i + end, port);
    return true;
}

// From nothing, a run of more than three digits that ends within the known
// bits and the stretch: its last few digits are left as a fresh first group
// (takeDigitRun says why), and the character after it comes next. This is
// takeDigitRun's rule for an empty group, in one step without its loop: the
// port of every address on a page ends in such a run.
Q_ALWAYS_INLINE void AddressScanner::Stretch::takeLongFirstRun(int run) {
    if (run >= known(m_i) || run >= m_to - m_i)
        return;
    m_i += run;
    m_digits = (run - 4) & 3;
    m_start = m_i - m_digits;
}

// A group takes digits until it holds three; the next one clears everything
// and is dropped, and so on every fourth digit. A run therefore either joins
// the group whole or leaves its last few digits as a fresh first group.
Q_ALWAYS_INLINE void AddressScanner::Stretch::takeDigitRun() {
    qsizetype run = 0;
    while (true) {
        const int more = std::countr_zero(~classesAt(m_i + run).digits);
        const bool ended = more < known(m_i + run);
        run += more;
        if (ended || m_i + run >= m_to)
            break;
    }
    run = std::min(run, m_to - m_i);
    const int room = 3 - m_digits;
    const bool over = run > room;
    const int kept = over ? static_cast<int>((run - room - 1) & 3) : static_cast<int>(run);
    m_i += run;
    m_start = over ? m_i - kept : m_start;
    m_dots = over ? 0 : m_dots;
    m_digits = over ? kept : m_digits + kept;
}

// A dot after a digit closes the group.
Q_ALWAYS_INLINE void AddressScanner::Stretch::takeDot() {
    ++m_i;
    ++m_dots;
    m_digits = 0;
}

// At a colon after three dots and a digit: the digits after it, up to six.
// Six are no port, but the scanner holds them all the same, as scanAt does.
// None: nothing is held and the colon clears everything.
Q_ALWAYS_INLINE int AddressScanner::Stretch::readPortAhead() {
    const int port =
        std::min(std::countr_zero(~classesAt(m_i + 1).digits), static_cast<int>(kReadAhead));
    if (port > 0)
        holdHit(m_i, port);
    return port;
}

// A dot without a digit before it, a colon that does not follow an address,
// and every other character clear everything.
Q_ALWAYS_INLINE void AddressScanner::Stretch::clear() {
    ++m_i;
    m_dots = 0;
    m_digits = 0;
    m_cleared = true;
}

// Hands the address text before the colon and the port digits after it to
// the scanner.
Q_ALWAYS_INLINE void AddressScanner::Stretch::holdHit(qsizetype colon, int portDigits) {
    m_scanner.hold(m_chars + m_start, colon - m_start, m_dots, m_digits, m_chars + m_size);
    const char16_t *port = m_chars + colon + 1;
    if (m_size - (colon + 1) >= kReadAhead)
        std::memcpy(m_scanner.m_port, port, sizeof m_scanner.m_port);
    else
        std::copy_n(port, portDigits, m_scanner.m_port);
    m_scanner.m_portLength = portDigits;
    m_i = colon;
}

Q_ALWAYS_INLINE AddressScanner::StretchEnd AddressScanner::Stretch::leave(StretchEnd end,
                                                                          qsizetype &at) {
    at = m_i;
    m_scanner.m_windowBase = m_base;
    m_scanner.m_window = m_fetched;
    return end;
}

Q_ALWAYS_INLINE AddressScanner::StretchEnd AddressScanner::Stretch::scan(qsizetype &at) {
    while (true) {
        if (m_cleared) {
            if (!skipToNextDigit())
                break;
            if (takeWholeAddress())
                return leave(StretchEnd::Hit, at);
        }
        const char16_t c = m_chars[m_i];
        if (isDigit(c)) {
            takeDigitRun();
        } else if (c == u'.' && m_digits > 0) {
            takeDot();
        } else if (c == u':' && m_dots == 3 && m_digits > 0) {
            if (const int port = readPortAhead())
                return leave(port < kReadAhead ? StretchEnd::Hit : StretchEnd::RefusedPort, at);
            clear();
        } else {
            clear();
        }
        if (m_i >= m_to)
            break;
    }
    if (m_cleared)
        m_start = m_i;
    m_scanner.hold(m_chars + m_start, m_i - m_start, m_dots, m_digits, m_chars + m_size);
    return leave(StretchEnd::Limit, at);
}

// A held port, or an address text that does not stand just before i, is
// stepped past one position at a time; both are cleared or left behind within
// a few positions. Kept out of line, away from the scan's own steps.
Q_NEVER_INLINE qsizetype AddressScanner::stepToStretch(const QString &text, qsizetype &i,
                                                       qsizetype to) {
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    while (i < to && !heldTextEndsAt(chars, i)) {
        ++i;
        if (scanAt(text, i))
            return i;
    }
    return 0;
}

qsizetype AddressScanner::scanUntilHit(const QString &text, qsizetype from, qsizetype to) {
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    to = std::min(to, size);
    // 0-based from here on.
    qsizetype i = std::max<qsizetype>(from, 1) - 1;
    if (i >= to)
        return 0;
    // The held copy keeps the characters the classes were taken from, so
    // the same characters mean the same text.
    if (chars != m_classifiedChars || size != m_classifiedText.size())
        startClassifying(text);
    while (i < to) {
        if ((m_addressLength | m_portLength) != 0) {
            if (const qsizetype hit = stepToStretch(text, i, to))
                return hit;
            if (i == to)
                return 0;
        }
        switch (Stretch(*this, text, i, to).scan(i)) {
        case StretchEnd::Hit:
            return i + 1;
        case StretchEnd::RefusedPort:
            // As scanAt leaves it: the six digits held, going on after the
            // colon.
            ++i;
            break;
        case StretchEnd::Limit:
            return 0;
        }
    }
    return 0;
}

bool AddressScanner::readPort(const QString &text, qsizetype p) {
    // The read-ahead looks one digit further than a port may have, so that a
    // longer number is refused rather than cut short. Positions past the end
    // of the text are not digits.
    const char16_t *ahead = reinterpret_cast<const char16_t *>(text.constData()) + p;
    const qsizetype available = std::min<qsizetype>(kReadAhead, text.size() - p);
    int digits = 0;
    while (digits < available && isDigit(ahead[digits]))
        ++digits;
    if (digits == 0) {
        clear();
        return false;
    }
    std::copy(ahead, ahead + digits, m_port);
    m_portLength = digits;
    // Six digits: not a port. Nothing is cleared here; the caller steps on to
    // the first digit, and the fourth group overflows within three positions.
    return digits < kReadAhead;
}

std::optional<AddressScanner::Hit> AddressScanner::firstHit(const QString &text) {
    clear();
    if (scanUntilHit(text, 1, text.size()) == 0)
        return std::nullopt;
    return Hit{addressText(), portText()};
}

QString AddressScanner::addressText() const {
    if (m_addressLength > kShortAddress)
        return m_longAddress;
    return addressView().toString();
}

QString AddressScanner::portText() const {
    return portView().toString();
}
