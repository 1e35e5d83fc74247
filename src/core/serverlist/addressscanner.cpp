#include "addressscanner.h"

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

Q_ALWAYS_INLINE AddressScanner::StretchEnd
AddressScanner::scanStretch(const QString &text, qsizetype &at, qsizetype to) {
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();

    // The classes from `base` on, fetched once and shifted as the scan moves
    // on. At least kAhead of the bits from any position are known: enough
    // for an address, its colon and the six digits the read-ahead looks at.
    constexpr qsizetype kAhead = 22;
    // The last call's bits are taken on when they still reach far enough:
    // the walk goes on just after its hit.
    qsizetype base = m_windowBase;
    Classes fetched = m_window;
    const auto classesAt = [&](qsizetype p) -> Classes {
        const qsizetype moved = p - base;
        if (static_cast<size_t>(moved) > static_cast<size_t>(kBlock - kAhead)) {
            base = p;
            fetched = classesFrom(p);
            return fetched;
        }
        return {fetched.digits >> moved, fetched.dots >> moved};
    };
    // Bits past those known read as 0.
    const auto known = [&](qsizetype p) { return static_cast<int>(kBlock - (p - base)); };

    // The address text is chars[start, i).
    qsizetype i = at;
    qsizetype start = i - m_addressLength;
    int dots = m_dotCount;
    int digits = m_digitCount;
    bool cleared = start == i;
    while (true) {
        if (cleared) {
            // Nothing held: anything but a digit leaves it so.
            while (true) {
                const int first = std::countr_zero(classesAt(i).digits);
                if (first < known(i)) {
                    i += first;
                    break;
                }
                i += known(i);
                if (i >= to)
                    break;
            }
            i = std::min(i, to);
            start = i;
            if (i == to)
                break;
            cleared = false;

            // From nothing, an address standing whole with its port can only
            // end in a hit at its colon, and it is taken in one step: groups
            // of one to three digits between the first three dots, a fourth
            // group up to the first character that is neither digit nor dot,
            // and that character a colon with one to five digits after it.
            const Classes classes = classesAt(i);
            const int run = std::countr_zero(~classes.digits);
            if (run <= 3) {
                // The top bit stands in for "none": no address reaches that
                // far, and the counts never meet an empty set of bits.
                constexpr quint64 kNone = quint64(1) << 63;
                const quint64 second = classes.dots & (classes.dots - 1);
                const quint64 third = second & (second - 1);
                const quint64 fourth = third & (third - 1);
                const int dot2 = std::countr_zero(second | kNone);
                const int dot3 = std::countr_zero(third | kNone);
                const int end = std::countr_zero(~(classes.digits | classes.dots) | kNone);
                const int lastGroup = end - dot3 - 1;
                const bool address = std::countr_zero(classes.dots | kNone) == run &&
                                     isGroup(dot2 - run - 1) && isGroup(dot3 - dot2 - 1) &&
                                     isGroup(lastGroup) && std::countr_zero(fourth | kNone) > end;
                // Only counts when `address` holds, which puts `end` below 16.
                const int port =
                    std::countr_zero(~(classes.digits >> ((end + 1) % kBlock)) | kNone);
                if (address && isPort(port) && i + end < to && chars[i + end] == u':') {
                    hold(chars + i, end, 3, lastGroup, chars + size);
                    if (size - (i + end + 1) >= kReadAhead)
                        std::memcpy(m_port, chars + i + end + 1, sizeof m_port);
                    else
                        std::copy_n(chars + i + end + 1, port, m_port);
                    m_portLength = port;
                    at = i + end;
                    m_windowBase = base;
                    m_window = fetched;
                    return StretchEnd::Hit;
                }
            } else if (run < known(i) && run < to - i) {
                // A run of more than three digits is taken whole: three digits
                // to a group, every fourth clears and is dropped, so only the
                // last few are left.
                i += run;
                digits = (run - 4) & 3;
                start = i - digits;
            }
        }
        const char16_t c = chars[i];
        if (isDigit(c)) {
            // Row 1 takes digits until the group holds three; the next one
            // clears everything and is dropped, and so on every fourth digit.
            // A run therefore either joins the group whole or leaves its last
            // few digits as a fresh first group.
            qsizetype run = 0;
            while (true) {
                const int more = std::countr_zero(~classesAt(i + run).digits);
                const bool ended = more < known(i + run);
                run += more;
                if (ended || i + run >= to)
                    break;
            }
            run = std::min(run, to - i);
            const int room = 3 - digits;
            const bool over = run > room;
            const int kept = over ? static_cast<int>((run - room - 1) & 3) : static_cast<int>(run);
            i += run;
            start = over ? i - kept : start;
            dots = over ? 0 : dots;
            digits = over ? kept : digits + kept;
        } else {
            ++i;
            if (c == u'.' && digits > 0) {
                // Row 2.
                ++dots;
                digits = 0;
            } else {
                if (c == u':' && dots == 3 && digits > 0) {
                    // Row 3: the read-ahead, up to six positions.
                    const int port = std::min(std::countr_zero(~classesAt(i).digits),
                                              static_cast<int>(kReadAhead));
                    if (port > 0) {
                        hold(chars + start, i - 1 - start, dots, digits, chars + size);
                        std::copy_n(chars + i, port, m_port);
                        m_portLength = port;
                        at = i - 1;
                        m_windowBase = base;
                        m_window = fetched;
                        return port < kReadAhead ? StretchEnd::Hit : StretchEnd::RefusedPort;
                    }
                }
                // Row 4.
                dots = 0;
                digits = 0;
                cleared = true;
            }
        }
        if (i >= to)
            break;
    }
    if (cleared)
        start = i;
    hold(chars + start, i - start, dots, digits, chars + size);
    at = i;
    m_windowBase = base;
    m_window = fetched;
    return StretchEnd::Limit;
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
        switch (scanStretch(text, i, to)) {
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
    return QString(reinterpret_cast<const QChar *>(m_address), m_addressLength);
}

QString AddressScanner::portText() const {
    return QString(reinterpret_cast<const QChar *>(m_port), m_portLength);
}
