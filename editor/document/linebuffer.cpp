/*
 * Holds an editable text as blocks of lines, where each line is either a view into the string
 * given whole or owns a text of its own. A position or line number is found by bisecting cached
 * block starts and then walking one block. An edit tries the cheapest way first (inside one line,
 * then splitting or joining lines, then rebuilding a region from its characters), and the ways
 * that change the set of lines end in replaceLines. After each change the touched block is
 * recounted and the starts after it are dropped, before the next lookup. Snapshots share blocks
 * until one side writes.
 */
#include "editor/document/linebuffer.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::editor::document {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// A text given whole of this many characters or more is scanned for its lines in pieces, on
// several threads.
constexpr qsizetype kScanInPieces = qsizetype(16) << 20;

// The spelling given here must stay in step with lineEndLength, since block counts use the one and
// the pieces handed out use the other. LineEnd::None gives an empty view, which callers test with
// isEmpty().
QStringView endChars(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::Lf:
        return u"\n";
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::None:
        break;
    }
    return {};
}

// The first CR or LF in [p, end), or end.
const char16_t* findBreak(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(short(kCr));
    const __m128i lf = _mm_set1_epi16(short(kLf));
    // Only whole groups of 16 characters are loaded, so nothing past the end is read; the plain
    // loop below takes the last 15 or fewer, or the whole text where SSE2 is missing.
    while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i hitA = _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf));
        const __m128i hitB = _mm_or_si128(_mm_cmpeq_epi16(b, cr), _mm_cmpeq_epi16(b, lf));
        // The mask has two bits for each character, the low half for a and the high half for b. A
        // break at character 5 sets bits 10 and 11, so 10 zeros come first and 10 / 2 = 5; one at
        // b's first character gives 16 / 2 = 8.
        const unsigned mask =
            unsigned(_mm_movemask_epi8(hitA)) | (unsigned(_mm_movemask_epi8(hitB)) << 16);
        if (mask)
            return p + std::countr_zero(mask) / 2;
        p += 16;
    }
#endif
    while (p < end && *p != kCr && *p != kLf)
        ++p;
    return p;
}

// Calls out(start, length, end) for each line of [begin, end), offsets from begin; the last
// line (possibly empty) has LineEnd::None.
template <class Out> void forEachLine(const char16_t* begin, const char16_t* end, Out out) {
    // For "a\r\nb" this calls out(0, 1, CrLf) and then out(3, 1, None). An empty text still gives
    // one call, out(0, 0, None), and a text that ends in a line end gives an empty last line, so
    // there is always exactly one line without an end.
    const char16_t* p = begin;
    for (;;) {
        const char16_t* q = findBreak(p, end);
        if (q == end) {
            out(p - begin, end - p, LineEnd::None);
            return;
        }
        LineEnd kind = LineEnd::Lf;
        const char16_t* next = q + 1;
        if (*q == kCr) {
            // A CR as the very last character counts as a lone CR. Whoever scans a text in parts
            // must therefore not cut between a CR and its LF.
            if (next < end && *next == kLf) {
                kind = LineEnd::CrLf;
                ++next;
            } else {
                kind = LineEnd::Cr;
            }
        }
        out(p - begin, q - p, kind);
        p = next;
    }
}

const char16_t* chars(QStringView s) {
    return reinterpret_cast<const char16_t*>(s.data());
}

bool hasBreak(QStringView s) {
    const char16_t* begin = chars(s);
    return findBreak(begin, begin + s.size()) != begin + s.size();
}

} // namespace

// ---- Line

quint64 LineBuffer::Line::pointerWord(const void* pointer, quint64 flags) {
    // The flags and the line end share the word with the pointer, so the pointer may have no bits
    // outside kPointerMask.
    const auto word = quint64(reinterpret_cast<quintptr>(pointer));
    Q_ASSERT((word & ~kPointerMask) == 0);
    return word | flags;
}

quint64 LineBuffer::Line::viewWord(qsizetype offset, qsizetype length) {
    Q_ASSERT(offset >= 0 && length >= 0);
    // An offset and length that fit are packed into the word and cost no allocation; larger ones
    // go into a Wide on the heap, which the word then owns. The end bits are left clear here, for
    // the caller to set.
    if (quint64(length) <= kLengthMask && quint64(offset) < (quint64(1) << (64 - kOffsetShift)))
        return (quint64(offset) << kOffsetShift) | (quint64(length) << kLengthShift);
    return pointerWord(new Wide{offset, length}, kPointer | kWideBit);
}

LineBuffer::Line LineBuffer::Line::view(qsizetype offset, qsizetype length, LineEnd end) {
    Line line;
    line.m_word = viewWord(offset, length) | quint64(end);
    return line;
}

LineBuffer::Line LineBuffer::Line::owned(LineText text, LineEnd end) {
    Line line;
    line.m_word = pointerWord(new LineText(std::move(text)), kPointer) | quint64(end);
    return line;
}

LineBuffer::Line::Line(const Line& other) : m_word(other.m_word) {
    // The word copied above would leave two lines owning one heap object, so both pointer forms
    // get an object of their own. The end bits are carried over by hand, because pointerWord makes
    // a word without them.
    if (other.isOwned())
        m_word = pointerWord(new LineText(*other.own()), kPointer) | (other.m_word & kEndMask);
    else if (other.isWide())
        m_word =
            pointerWord(new Wide(*other.wide()), kPointer | kWideBit) | (other.m_word & kEndMask);
}

LineBuffer::Line& LineBuffer::Line::operator=(const Line& other) {
    if (this != &other) {
        // The copy is made in full before anything of this line is released, so an allocation that
        // throws leaves the line as it was.
        Line copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LineBuffer::Line& LineBuffer::Line::operator=(Line&& other) noexcept {
    if (this != &other) {
        release();
        m_word = other.m_word;
        // A word of 0 holds no pointer, so the source's destructor frees nothing. The emptied line
        // can still be assigned to or erased, as the edits below do after moving a line out.
        other.m_word = 0;
    }
    return *this;
}

LineBuffer::Line::~Line() {
    release();
}

void LineBuffer::Line::release() {
    if (isOwned())
        delete own();
    else if (isWide())
        delete wide();
    m_word = 0;
}

QStringView LineBuffer::Line::content(const QString& base) const {
    if (isOwned()) {
        // Only a flat line has its characters in one piece; a line held in chunks must be read
        // through its LineText. The view returned looks into the base or into the line itself, so
        // it ends with the next change to either.
        Q_ASSERT(own()->isFlat());
        return own()->flat();
    }
    return QStringView(base).sliced(offset(), length());
}

void LineBuffer::Line::setEnd(LineEnd end) {
    m_word = (m_word & ~kEndMask) | quint64(end);
}

void LineBuffer::Line::setView(qsizetype offset, qsizetype length) {
    Q_ASSERT(!isOwned());
    const quint64 end = m_word & kEndMask;
    // The new word is made before the old one is released, since viewWord may allocate and throw;
    // the line then still holds its old view.
    const quint64 word = viewWord(offset, length);
    release();
    m_word = word | end;
}

// ---- construction

LineBuffer::LineBuffer(int blockSize, int chunk) : LineBuffer(QString(), blockSize, chunk) {}

LineBuffer::LineBuffer(QString text, int blockSize, int chunk)
    : m_blockSize(std::max(blockSize, 1)), m_chunk(std::max(chunk, 1)) {
    setText(std::move(text));
}

int LineBuffer::lineEndLength(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return 2;
    case LineEnd::Lf:
    case LineEnd::Cr:
        return 1;
    case LineEnd::None:
        break;
    }
    return 0;
}

void LineBuffer::setText(QString text, std::shared_ptr<const textfile::KeptBytes> kept,
                         LineScan* lines) {
    // The blocks go first, because their views are offsets into the string that is replaced just
    // below.
    m_blocks.clear();
    m_joined.clear();
    m_base = std::move(text);
    m_kept = std::move(kept);
    m_length = m_base.size();
    m_lineCount = 0;
    m_crLfCount = 0;
    m_pristine = true;

    std::vector<Scanned> pieces;
    // Moving the string into m_base keeps its buffer, which is how take() can recognise the text
    // that the scan was made from. If it declines, the lines are found here instead.
    if (!lines || !lines->take(m_base, m_blockSize, pieces)) {
        pieces.clear();
        scanPieces(pieces);
    }
    size_t count = 0;
    for (const Scanned& piece : pieces)
        count += piece.blocks.size();
    m_blocks.reserve(count);
    for (Scanned& piece : pieces) {
        std::move(piece.blocks.begin(), piece.blocks.end(), std::back_inserter(m_blocks));
        m_lineCount += piece.lines;
        m_crLfCount += piece.crLfs;
    }

    m_starts.assign(m_blocks.size(), Start());
    m_validStarts = 1;
    noteWholeChange();
}

void LineBuffer::scanPieces(std::vector<Scanned>& pieces) const {
    // A large text is cut into pieces, each ending right after an LF (which ends a line, alone
    // or after its CR), whose lines are found on threads of their own; the blocks of the pieces
    // follow one another, the last block of each piece as full as its lines make it.
    const char16_t* begin = chars(m_base);
    const qsizetype length = m_base.size();
    // With 16 Mi characters and 4 threads the cuts are aimed at 4, 8 and 12 Mi, and each moves on
    // to just after the next LF. A text without any LF stays one piece.
    std::vector<qsizetype> cuts{0};
    if (length >= kScanInPieces) {
        // hardware_concurrency() may return 0 when the number is not known; the clamp makes that
        // one piece.
        const qsizetype count = std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 8);
        for (qsizetype i = 1; i < count; ++i) {
            // One very long line can carry a cut beyond the next aim. Starting from the last cut
            // keeps the cuts in order, so that no piece gets a negative length.
            const qsizetype from = std::max(cuts.back(), length * i / count);
            const char16_t* lf = std::find(begin + from, begin + length, kLf);
            if (lf == begin + length)
                break;
            cuts.push_back(lf - begin + 1);
        }
    }
    // When the text ends in an LF the cut before this may lie at the text's end too. The last
    // piece is then empty and yields the empty last line.
    cuts.push_back(length);
    const size_t count = cuts.size() - 1;
    // Sized before any thread starts: each scan writes its own element, and the vector must not
    // move while they run.
    pieces.resize(count);
    const auto scan = [&](size_t piece) {
        scanLines(QStringView(m_base).sliced(cuts[piece], cuts[piece + 1] - cuts[piece]),
                  cuts[piece], piece + 1 == count, size_t(m_blockSize), pieces[piece]);
    };
    std::vector<std::thread> threads;
    size_t started = 1;
    try {
        // When a thread is refused, started keeps the number of the first piece that has no
        // thread, and the loop below goes on from there.
        for (; started < count; ++started)
            threads.emplace_back(scan, started);
    } catch (const std::system_error&) {
        // A limit on processes or memory refuses a thread: this one scans what is left.
    }
    // This thread scans piece 0 itself, which is why threads are started from 1. All are joined
    // before the return, as they refer to locals and to m_base.
    scan(0);
    for (size_t piece = started; piece < count; ++piece)
        scan(piece);
    for (std::thread& thread : threads)
        thread.join();
}

void LineBuffer::noteWholeChange() {
    // The revision goes up even if the new text equals the old one. The flag marks a change of
    // everything, so the line and position fields carry no range.
    m_lastChange = {m_lastChange.revision + 1, true, 0, -1, 0};
}

LineBuffer::ChangeNote::ChangeNote(LineBuffer& buffer, qsizetype from, qsizetype to,
                                   qsizetype added)
    : m_buffer(buffer), m_first(buffer.lineOf(from)), m_last(buffer.lineOf(to)),
      m_lines(buffer.m_lineCount), m_position(from), m_removed(to - from), m_added(added) {}

LineBuffer::ChangeNote::~ChangeNote() {
    // Runs when the editing method returns, whichever way it took, so the line count is final
    // here: inserting "a\nb" records one line more. The joined lines are cached by line number,
    // and those numbers may now belong to other lines.
    m_buffer.m_joined.clear();
    m_buffer.m_lastChange = {m_buffer.m_lastChange.revision + 1, false,      m_first,   m_last,
                             m_buffer.m_lineCount - m_lines,     m_position, m_removed, m_added};
}

void LineBuffer::scanLines(QStringView text, qsizetype at, bool last, size_t blockSize,
                           Scanned& out) {
    // Counted and gathered here, apart from the other threads' results until the end: counts
    // that threads kept side by side in memory would pass their cache line among them at
    // every line.
    Scanned found;
    Block block;
    block.lines.reserve(blockSize);
    const char16_t* begin = chars(text);
    // Offsets from forEachLine count from the piece's start; adding `at` makes them offsets into
    // the whole base.
    forEachLine(begin, begin + text.size(), [&](qsizetype start, qsizetype length, LineEnd end) {
        // A piece before the last ends right after a line end: the empty line after it is the
        // next piece's first.
        if (end == LineEnd::None && !last)
            return;
        // A full block is put away when the next line arrives, not when it fills up, so no empty
        // block is ever added.
        if (block.lines.size() == blockSize) {
            // Lines just scanned lie one after another in the base, ends included, so the block
            // covers the characters from baseStart to baseStart + chars without a gap.
            block.baseStart = block.lines.front().offset();
            found.blocks.push_back(std::make_shared<Block>(std::move(block)));
            // Begun afresh, because the counts of a block that was moved from would otherwise run
            // on into the next one.
            block = Block();
            block.lines.reserve(blockSize);
        }
        block.lines.push_back(Line::view(at + start, length, end));
        block.chars += length + lineEndLength(end);
        block.crLfs += end == LineEnd::CrLf;
        found.crLfs += end == LineEnd::CrLf;
        ++found.lines;
    });
    // The block is empty here when an empty piece before the last was scanned.
    if (!block.lines.empty()) {
        block.baseStart = block.lines.front().offset();
        found.blocks.push_back(std::make_shared<Block>(std::move(block)));
    }
    out = std::move(found);
}

// ---- LineScan

void LineScan::start(const QChar* text, size_t count) {
    // The address is kept to recognise the text later. Runs are laid out beforehand, so that run()
    // fills an entry without resizing the vector.
    m_text = text;
    m_runs.assign(count, Run());
}

void LineScan::run(size_t index, QStringView characters, qsizetype at) {
    // An empty run leaves no gap in the text. A run with characters that is turned away for its
    // index does leave one, and take() then refuses the whole scan.
    if (index >= m_runs.size() || characters.isEmpty())
        return;
    Run& run = m_runs[index];
    LineBuffer::scanLines(characters, at, false, m_blockSize, run.scanned);
    run.at = at;
    run.size = characters.size();
    // The scan leaves out whatever follows the last line end, so a run not ending in LF would lose
    // characters. One scanned from another buffer has offsets that need not fit this text. Either
    // is marked here and makes take() refuse.
    run.whole = characters.data() == m_text + at && characters.back() == QChar(kLf);
}

void LineScan::discard() {
    m_text = nullptr;
    m_runs.clear();
}

bool LineScan::take(const QString& text, int blockSize, std::vector<LineBuffer::Scanned>& out) {
    // The address must be that of the scanned buffer and the block size the same, or else the
    // blocks could not be used as they are. An empty text is left to the ordinary scan, which
    // gives it its one line.
    if (!m_text || m_text != text.constData() || size_t(blockSize) != m_blockSize || text.isEmpty())
        return false;
    // The runs told follow one another from the text's start to its end, each in its place.
    qsizetype next = 0;
    for (const Run& run : m_runs) {
        if (run.at < 0)
            continue;
        // Runs at 0 with 100 characters and at 100 with 50 cover a text of 150. A second run at 90
        // or 110 would overlap or leave a gap, and is refused. Nothing has been moved out yet, so
        // the caller can still scan the text itself.
        if (run.at != next || !run.whole || run.scanned.blocks.empty())
            return false;
        next += run.size;
    }
    if (next != text.size())
        return false;
    out.clear();
    for (Run& run : m_runs) {
        if (run.at >= 0)
            out.push_back(std::move(run.scanned));
    }
    // The last line: empty, after the text's last line end, in the last block while it has room.
    LineBuffer::Scanned& last = out.back();
    LineBuffer::Block& block = *last.blocks.back();
    if (block.lines.size() < m_blockSize) {
        // The line has no characters and no end, so the block's character count, CR LF count and
        // baseStart stay right.
        block.lines.push_back(LineBuffer::Line::view(text.size(), 0, LineEnd::None));
        ++last.lines;
    } else {
        // The last block is full: with a block size of 4, the text "a\nb\nc\nd\n" gets a second
        // block that holds only the empty last line.
        LineBuffer::Scanned end;
        LineBuffer::scanLines(QStringView(), text.size(), true, m_blockSize, end);
        out.push_back(std::move(end));
    }
    // The blocks have been moved out, so the scan can serve one text only.
    discard();
    return true;
}

// ---- block starts

template <class Key> size_t LineBuffer::blockAt(qsizetype target, Key key) const {
    // A snapshot makes its cache when it is first read at random.
    if (m_starts.size() != m_blocks.size())
        m_starts.resize(m_blocks.size());
    // The first m_validStarts entries are right, and this const method adds to them only as far as
    // the target needs. Every line but the last has an end, so the keys rise from block to block,
    // whether they count lines, positions or LF positions.
    size_t v = m_validStarts;
    // Carried in registers from one block to the next, not read back from the cache.
    Start start = m_starts[v - 1];
    while (v < m_blocks.size()) {
        const Block& before = blk(v - 1);
        start.line += qsizetype(before.lines.size());
        start.pos += before.chars;
        start.crLfs += before.crLfs;
        if (key(start) > target)
            break;
        m_starts[v] = start;
        ++v;
    }
    m_validStarts = v;
    const auto first = m_starts.begin();
    const auto found = std::partition_point(first, first + qsizetype(v),
                                            [&](const Start& s) { return key(s) <= target; });
    // The last block that starts at or before the target. With starts 0, 100 and 200 and target
    // 150, partition_point stops at entry 2 and the answer is 1. Entry 0 has key 0, so a target of
    // 0 or more finds a block.
    return size_t(found - first) - 1;
}

void LineBuffer::invalidateStartsAfter(size_t block) {
    m_starts.resize(m_blocks.size());
    // A change inside a block does not move that block's own start, so its entry stays. With 10
    // valid entries and a change in block 3, entries 0 to 3 remain, which makes 4.
    m_validStarts = std::clamp<size_t>(block + 1, 1, std::min(m_validStarts, m_blocks.size()));
}

LineBuffer::Where LineBuffer::findLine(qsizetype line) const {
    const size_t b = blockAt(line, [](const Start& s) { return s.line; });
    const Block& block = blk(b);
    const Start& s = m_starts[b];
    const size_t index = size_t(line - s.line);
    qsizetype start = s.pos, crLfs = s.crLfs;
    // Block starts are cached but line starts are not, so the lines before the wanted one are
    // added up; the block size bounds this walk.
    for (size_t i = 0; i < index; ++i) {
        start += block.lines[i].fullLength();
        crLfs += block.lines[i].end() == LineEnd::CrLf;
    }
    return {b, index, line, start, crLfs};
}

LineBuffer::Where LineBuffer::findPosition(qsizetype position) const {
    const size_t b = blockAt(position, [](const Start& s) { return s.pos; });
    const Block& block = blk(b);
    const Start& s = m_starts[b];
    qsizetype start = s.pos, crLfs = s.crLfs;
    size_t i = 0;
    for (;; ++i) {
        const Line& l = block.lines[i];
        const qsizetype full = l.fullLength();
        if (position < start + full || i + 1 == block.lines.size())
            break;
        start += full;
        crLfs += l.end() == LineEnd::CrLf;
    }
    return {b, i, s.line + qsizetype(i), start, crLfs};
}

qsizetype LineBuffer::lfPosition(qsizetype position) const {
    Q_ASSERT(position >= 0 && position <= m_length);
    position = std::clamp<qsizetype>(position, 0, m_length);
    const Where where = findPosition(position);
    // Counts each CR LF as one character. In "ab\r\ncd" position 4 has one CR LF before its line
    // and gives 3; position 3, between CR and LF, is first drawn back to the line's length and
    // gives 2.
    return std::min(position, where.start + lineAt(where).length()) - where.crLfs;
}

qsizetype LineBuffer::positionFromLf(qsizetype lfPosition) const {
    Q_ASSERT(lfPosition >= 0 && lfPosition <= lfLength());
    lfPosition = std::clamp<qsizetype>(lfPosition, 0, lfLength());
    const size_t b = blockAt(lfPosition, [](const Start& s) { return s.pos - s.crLfs; });
    const Block& block = blk(b);
    qsizetype start = m_starts[b].pos;
    qsizetype lfStart = start - m_starts[b].crLfs;
    for (size_t i = 0;; ++i) {
        const Line& l = block.lines[i];
        const qsizetype lfFull = l.length() + (l.end() == LineEnd::None ? 0 : 1);
        if (lfPosition < lfStart + lfFull || i + 1 == block.lines.size())
            return start + (lfPosition - lfStart);
        start += l.fullLength();
        lfStart += lfFull;
    }
}

LineEnd LineBuffer::endBefore(const Where& where) const {
    if (where.index > 0)
        return blk(where.block).lines[where.index - 1].end();
    // Blocks are never left empty after an edit, so the block before has a last line.
    if (where.block > 0)
        return blk(where.block - 1).lines.back().end();
    return LineEnd::None;
}

// ---- reading

qsizetype LineBuffer::length() const {
    return m_length;
}

qsizetype LineBuffer::lineCount() const {
    return m_lineCount;
}

qsizetype LineBuffer::blockCount() const {
    return qsizetype(m_blocks.size());
}

QStringView LineBuffer::line(qsizetype line) const {
    Q_ASSERT(line >= 0 && line < m_lineCount);
    line = std::clamp<qsizetype>(line, 0, m_lineCount - 1);
    const Line& l = lineAt(findLine(line));
    if (l.isFlat())
        return l.content(m_base);
    // A chunked line is joined once and kept until the next change clears the cache. A new entry
    // is empty, so its size tells that it has yet to be filled. The view returned must not be held
    // across an edit.
    QString& joined = m_joined[line];
    if (joined.size() != l.length())
        joined = l.own()->toString();
    return joined;
}

qsizetype LineBuffer::lineLength(qsizetype line) const {
    Q_ASSERT(line >= 0 && line < m_lineCount);
    line = std::clamp<qsizetype>(line, 0, m_lineCount - 1);
    return lineAt(findLine(line)).length();
}

LineBuffer::LinePart LineBuffer::linePart(qsizetype line, qsizetype column, qsizetype reach) const {
    Q_ASSERT(line >= 0 && line < m_lineCount);
    line = std::clamp<qsizetype>(line, 0, m_lineCount - 1);
    const Line& l = lineAt(findLine(line));
    // The part is cut off at the line's ends: column 100 with reach 30 in a line of 110 gives the
    // characters from 70 to 110. Only these are copied, so a very long line need not be joined.
    const qsizetype from = std::clamp<qsizetype>(column - reach, 0, l.length());
    const qsizetype to = std::clamp<qsizetype>(column + reach, from, l.length());
    LinePart part{from, {}};
    if (l.isFlat()) {
        part.text = l.content(m_base).sliced(from, to - from).toString();
    } else {
        part.text.reserve(to - from);
        l.own()->appendTo(part.text, from, to - from);
    }
    return part;
}

void LineBuffer::appendLine(QString& out, const Line& l) const {
    if (l.isFlat())
        out.append(l.content(m_base));
    else
        l.own()->appendTo(out, 0, l.length());
}

LineText LineBuffer::ownText(const Line& l, qsizetype from, qsizetype count) const {
    // Made with m_chunk like every owned line; checkConsistency refuses a line with another chunk
    // size.
    if (l.isFlat())
        return LineText({l.content(m_base).sliced(from, count)}, m_chunk);
    QString s;
    s.reserve(count);
    l.own()->appendTo(s, from, count);
    return LineText(std::move(s), m_chunk);
}

LineEnd LineBuffer::lineEnd(qsizetype line) const {
    Q_ASSERT(line >= 0 && line < m_lineCount);
    line = std::clamp<qsizetype>(line, 0, m_lineCount - 1);
    return lineAt(findLine(line)).end();
}

qsizetype LineBuffer::lineStart(qsizetype line) const {
    Q_ASSERT(line >= 0 && line < m_lineCount);
    line = std::clamp<qsizetype>(line, 0, m_lineCount - 1);
    return findLine(line).start;
}

qsizetype LineBuffer::lineOf(qsizetype position) const {
    Q_ASSERT(position >= 0 && position <= m_length);
    position = std::clamp<qsizetype>(position, 0, m_length);
    return findPosition(position).line;
}

template <class Piece> void LineBuffer::forEachPiece(qsizetype line, Piece piece) const {
    // Hands out the text from the line's start to the end in order, as piece(view, position,
    // origin): origin is the view's offset in the base, or -1 for characters given from elsewhere.
    // Neighbours in the base are joined into one long run. A piece that returns false ends the
    // walk.
    Where where = findLine(line);
    qsizetype position = where.start;
    const QStringView base(m_base);
    // An open run of base: [runStart, runEnd).
    qsizetype runStart = 0, runEnd = -1;
    // Gives the open run, if there is one, and closes it. Position moves on only as pieces are
    // given, so until then it is the place where the open run starts.
    auto flush = [&]() -> bool {
        if (runEnd < 0)
            return true;
        const QStringView run = base.sliced(runStart, runEnd - runStart);
        runEnd = -1;
        const qsizetype at = position;
        position += run.size();
        return run.isEmpty() || piece(run, at, runStart);
    };
    auto give = [&](QStringView s) -> bool {
        const qsizetype at = position;
        position += s.size();
        return s.isEmpty() || piece(s, at, qsizetype(-1));
    };
    for (size_t b = where.block; b < m_blocks.size(); ++b) {
        const Block& block = blk(b);
        // Only the first block can be entered in the middle, and then it cannot go on the run
        // whole.
        const size_t firstIndex = b == where.block ? where.index : 0;
        // A block that lies unedited in base goes on the run whole.
        if (firstIndex == 0 && block.baseStart >= 0) {
            // A block that begins just where the run ends lengthens it; otherwise the run is given
            // and a new one begins here.
            if (runEnd != block.baseStart) {
                if (!flush())
                    return;
                runStart = block.baseStart;
            }
            runEnd = block.baseStart + block.chars;
            continue;
        }
        const std::vector<Line>& lines = block.lines;
        for (size_t i = firstIndex; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const QStringView end = endChars(l.end());
            if (l.isOwned()) {
                // The open run comes earlier in the text, so it has to be given before the line's
                // own chunks and its end.
                if (!flush() || !l.own()->forEachChunk(give) || !give(end))
                    return;
                continue;
            }
            const qsizetype offset = l.offset();
            const qsizetype stop = offset + l.length();
            if (runEnd != offset) {
                if (!flush())
                    return;
                runStart = offset;
            }
            runEnd = stop;
            // The run goes on over the line's end where base holds exactly that end there.
            if (!end.isEmpty()) {
                // With a line end inserted at 2 in "abcd", both halves are still views, but the
                // base has "c" at 2 and not the new end. The run "ab" is given, then the end by
                // itself, and "cd" opens a new run.
                if (base.sliced(stop).startsWith(end)) {
                    runEnd += end.size();
                } else if (!flush() || !give(end)) {
                    return;
                }
            }
        }
    }
    flush();
}

QString LineBuffer::text() const {
    if (m_pristine)
        return m_base;
    QString result;
    result.reserve(m_length);
    // Pieces follow one another without gaps, so adding them up gives exactly m_length characters,
    // as reserved.
    forEachPiece(0, [&](QStringView piece, qsizetype, qsizetype) {
        result.append(piece);
        return true;
    });
    return result;
}

void LineBuffer::forEachRun(const textfile::TextPieces::Piece& piece) const {
    if (m_pristine) {
        piece(m_base, 0);
        return;
    }
    forEachPiece(0,
                 [&](QStringView run, qsizetype, qsizetype origin) { return piece(run, origin); });
}

QString LineBuffer::text(qsizetype position, qsizetype count) const {
    Q_ASSERT(position >= 0 && count >= 0 && position + count <= m_length);
    position = std::clamp<qsizetype>(position, 0, m_length);
    count = std::clamp<qsizetype>(count, 0, m_length - position);
    if (m_pristine)
        return m_base.sliced(position, count);
    QString result;
    if (count == 0)
        return result;
    result.reserve(count);
    const qsizetype stop = position + count;
    // The walk begins at the start of the line that holds the position, so the first piece may
    // begin too early and the last may reach too far; both are trimmed. Returning false at the
    // stop spares the rest of the text.
    forEachPiece(lineOf(position), [&](QStringView piece, qsizetype at, qsizetype) {
        const qsizetype from = std::max(position, at);
        const qsizetype to = std::min(stop, at + piece.size());
        if (from < to)
            result.append(piece.sliced(from - at, to - from));
        return at + piece.size() < stop;
    });
    return result;
}

qsizetype LineBuffer::indexOf(QStringView needle, qsizetype from) const {
    from = std::max<qsizetype>(from, 0);
    if (needle.isEmpty())
        return from <= m_length ? from : -1;
    const qsizetype m = needle.size();
    if (from + m > m_length)
        return -1;
    if (m_pristine)
        return QStringView(m_base).indexOf(needle, from);

    // Long pieces are searched where they lie; short ones are gathered in `pending`, which
    // holds the text [pendingPos, pendingPos + pending.size()) and, after each search of it,
    // keeps only the m - 1 characters that a match across the next piece could start with.
    const qsizetype keep = m - 1;
    // At least as long as the needle, so that the first and last m - 1 characters can be cut from
    // a long piece.
    const qsizetype longPiece = std::max<qsizetype>(4096, m);
    const qsizetype chunk = std::max<qsizetype>(65536, 4 * m);
    const qsizetype firstLine = lineOf(from);
    QString pending;
    // The walk starts at the line's start, before `from` perhaps; the searches skip what lies
    // before it.
    qsizetype pendingPos = lineStart(firstLine);
    qsizetype found = -1;
    auto searchPending = [&]() {
        const qsizetype i =
            QStringView(pending).indexOf(needle, std::max<qsizetype>(0, from - pendingPos));
        if (i >= 0)
            found = pendingPos + i;
        return i >= 0;
    };
    forEachPiece(firstLine, [&](QStringView piece, qsizetype at, qsizetype) {
        if (piece.size() >= longPiece) {
            // Finds a match across the border: for the needle "abc" two characters are added,
            // enough to complete an "a" or "ab" at the end of pending. This search comes before
            // that of the piece itself, so the earliest match is the one found.
            pending.append(piece.first(keep));
            if (searchPending())
                return false;
            const qsizetype i = piece.indexOf(needle, std::max<qsizetype>(0, from - at));
            if (i >= 0) {
                found = at + i;
                return false;
            }
            // Only the piece's end can begin a match that runs into the next piece, so all that
            // was gathered before gives way to it.
            pending = piece.last(keep).toString();
            pendingPos = at + piece.size() - keep;
            return true;
        }
        pending.append(piece);
        if (pending.size() >= chunk) {
            if (searchPending())
                return false;
            // Of 70000 characters gathered for a needle of 3, the last 2 stay and pendingPos moves
            // on by 69998, so it remains the position of pending's first character.
            pendingPos += pending.size() - keep;
            pending.remove(0, pending.size() - keep);
        }
        return true;
    });
    // What was gathered since the last search has not been looked at yet.
    if (found < 0)
        searchPending();
    return found;
}

// ---- editing

void LineBuffer::insert(qsizetype position, QStringView text) {
    Q_ASSERT(position >= 0 && position <= m_length);
    position = std::clamp<qsizetype>(position, 0, m_length);
    if (text.isEmpty())
        return;
    // Must stand before the first change and live until the return, as it compares the line counts
    // of both moments.
    const ChangeNote note(*this, position, position, text.size());
    const Where where = findPosition(position);
    Line& l = lineAt(where);
    const qsizetype column = position - where.start;
    const char16_t* begin = chars(text);
    // Text without a line end, put inside a line's characters, changes that line alone: no CR
    // or LF is moved apart or brought together.
    if (column <= l.length() && findBreak(begin, begin + text.size()) == begin + text.size()) {
        if (l.isOwned()) {
            l.own()->insert(column, text);
        } else {
            const QStringView old = l.content(m_base);
            // The base is never written to: the line leaves it and gets a text of its own, made of
            // the part before, the new characters and the part after. Its end stays.
            l = Line::owned(LineText({old.first(column), text, old.sliced(column)}, m_chunk),
                            l.end());
        }
        // The count must come before the starts are dropped and looked up again, because blockAt
        // adds up the blocks' counts. The number of lines is unchanged here.
        recount(where.block);
        m_length += text.size();
        m_pristine = false;
        invalidateStartsAfter(where.block);
        return;
    }
    // A column beyond the line's length lies between CR and LF, which this way cannot split;
    // replaceRange scans the characters anew and handles that.
    if (column <= l.length() && insertLines(where, column, text))
        return;
    replaceRange(position, 0, text);
}

bool LineBuffer::insertLines(const Where& where, qsizetype column, QStringView text) {
    Line& l = lineAt(where);
    const qsizetype length = l.length();
    const LineEnd end = l.end();
    // An LF put right after a lone CR, or a CR put right before a lone LF, joins with it.
    if (text.front() == kLf && column == 0 && endBefore(where) == LineEnd::Cr)
        return false;
    if (text.back() == kCr && column == length && end == LineEnd::Lf)
        return false;

    struct Piece {
        qsizetype start, length;
        LineEnd end;
    };
    std::vector<Piece> pieces;
    const char16_t* begin = chars(text);
    forEachLine(begin, begin + text.size(), [&](qsizetype start, qsizetype n, LineEnd e) {
        pieces.push_back({start, n, e});
    });
    // The text holds a line end here, so there are at least two pieces. Putting "X\nY" into "abcd"
    // at 2 gives "abX" with the new LF and "Ycd" with the line's old end.
    const QStringView head = text.sliced(pieces.front().start, pieces.front().length);
    const QStringView tail = text.sliced(pieces.back().start, pieces.back().length);
    const LineEnd headEnd = pieces.front().end;

    // The line's characters before the place go on the first new line, those after it on the
    // last one: as views where they were views, and an edited line's own string stays with
    // the longer part, changed in place.
    Line first, last;
    if (l.isOwned()) {
        // A long line's chunks are moved apart, not copied; a flat line's shorter part is
        // copied.
        LineText* own = l.own();
        if (!own->isFlat() || column >= length - column) {
            // The split leaves the first `column` characters in the line's own text and returns
            // the others. The line therefore becomes the first one and needs the first new end in
            // place of its own.
            LineText rest = own->split(column);
            rest.insert(0, tail);
            own->insert(own->size(), head);
            last = Line::owned(std::move(rest), end);
            first = std::move(l);
            first.setEnd(headEnd);
        } else {
            const QStringView content = own->flat();
            // Copied before the removal below, since content looks into the very text that is then
            // changed.
            first = Line::owned(LineText({content.first(column), head}, m_chunk), headEnd);
            own->remove(0, column);
            own->insert(0, tail);
            last = std::move(l);
        }
    } else {
        const QStringView content = l.content(m_base);
        first = head.isEmpty()
                    ? Line::view(l.offset(), column, headEnd)
                    : Line::owned(LineText({content.first(column), head}, m_chunk), headEnd);
        last = tail.isEmpty() ? Line::view(l.offset() + column, length - column, end)
                              : Line::owned(LineText({tail, content.sliced(column)}, m_chunk), end);
    }
    std::vector<Line> lines;
    lines.reserve(pieces.size());
    lines.push_back(std::move(first));
    for (size_t i = 1; i + 1 < pieces.size(); ++i)
        lines.push_back(Line::owned(
            LineText({text.sliced(pieces[i].start, pieces[i].length)}, m_chunk), pieces[i].end));
    lines.push_back(std::move(last));
    // The length is settled here, while replaceLines sees to the line count, the CR LF count and
    // the blocks.
    m_length += text.size();
    m_pristine = false;
    replaceLines(where.line, where.line, std::move(lines));
    return true;
}

void LineBuffer::remove(qsizetype position, qsizetype count) {
    Q_ASSERT(position >= 0 && count >= 0 && position + count <= m_length);
    position = std::clamp<qsizetype>(position, 0, m_length);
    count = std::clamp<qsizetype>(count, 0, m_length - position);
    if (count == 0)
        return;
    const ChangeNote note(*this, position, position + count, 0);
    removeChars(position, count);
    // Most of the given string removed: the rest gets strings of its own and the given string
    // goes, instead of being held for a few lines that look into it.
    if (m_length < m_base.size() / 4)
        releaseBase();
}

void LineBuffer::releaseBase() {
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        // Through own(), so that a snapshot sharing the block keeps its views, which look into the
        // base string that it holds itself. Line lengths do not change, so counts and starts stay
        // valid.
        Block& block = own(b);
        for (Line& l : block.lines) {
            if (!l.isOwned())
                l = Line::owned(LineText({l.content(m_base)}, m_chunk), l.end());
        }
        block.baseStart = -1;
    }
    // Every line has its own text by now. The buffer must not be pristine at this point, since
    // text() would then return this empty string; remove() has seen to that.
    m_base = QString();
    m_kept.reset();
}

void LineBuffer::removeChars(qsizetype position, qsizetype count) {
    const Where where = findPosition(position);
    Line& l = lineAt(where);
    const qsizetype column = position - where.start;
    const qsizetype length = l.length();
    // Characters inside one line go alone, unless taking all of them brings a lone CR before
    // the line and the LF that ends it together.
    const bool inside = column + count <= length;
    // Taking the "x" out of "a\rx\n" leaves CR and LF side by side, which is one CR LF and one
    // line fewer. joinLines declines as well, the range being in a single line, so replaceRange
    // does the work.
    const bool joins =
        column == 0 && count == length && l.end() == LineEnd::Lf && endBefore(where) == LineEnd::Cr;
    if (inside && !joins) {
        if (l.isOwned()) {
            l.own()->remove(column, count);
        } else if (column == 0) {
            // Taking characters from either end of a view only moves its bounds, and nothing is
            // copied. The recount below finds out whether the block still lies in the base without
            // a gap.
            l.setView(l.offset() + count, length - count);
        } else if (column + count == length) {
            l.setView(l.offset(), length - count);
        } else {
            const QStringView old = l.content(m_base);
            l = Line::owned(LineText({old.first(column), old.sliced(column + count)}, m_chunk),
                            l.end());
        }
        recount(where.block);
        m_length -= count;
        m_pristine = false;
        invalidateStartsAfter(where.block);
        return;
    }
    if (column <= length && joinLines(where, column, count))
        return;
    replaceRange(position, count, {});
}

bool LineBuffer::joinLines(const Where& where, qsizetype column, qsizetype count) {
    const qsizetype stop = where.start + column + count;
    const Where z = findPosition(stop);
    Line& a = lineAt(where);
    Line& last = lineAt(z);
    const qsizetype lastColumn = stop - z.start;
    // The range must end among the last line's characters (not inside its end), and the
    // joined line must not bring a lone CR before it and an LF after it together.
    if (z.line == where.line || lastColumn > last.length())
        return false;
    const LineEnd end = last.end();
    if (column == 0 && lastColumn == last.length() && end == LineEnd::Lf &&
        endBefore(where) == LineEnd::Cr)
        return false;

    // An edited line's own text takes the other part in, the longer part's where both have
    // one, so that Enter and BackSpace in a long line copy its shorter part only (a long
    // line's chunks are moved, not copied).
    const qsizetype restSize = last.length() - lastColumn;
    Line joined;
    // The first line's text stays in use when its kept part is at least as long as the rest, or
    // when the last line has no text of its own to use.
    if (a.isOwned() && (column >= restSize || !last.isOwned())) {
        LineText rest =
            last.isOwned() ? last.own()->split(lastColumn) : ownText(last, lastColumn, restSize);
        a.own()->truncate(column);
        a.own()->append(std::move(rest));
        joined = std::move(a);
    } else if (last.isOwned()) {
        LineText* own = last.own();
        own->remove(0, lastColumn);
        // The last line's text is kept as the longer part. The head is made by itself, takes that
        // text in at its end, and is put back into the line, which then moves on as the joined
        // one.
        LineText head = ownText(a, 0, column);
        head.append(std::move(*own));
        *own = std::move(head);
        joined = std::move(last);
    } else if (restSize == 0) {
        // When nothing is left of one of the two views, the other alone can stand for the joined
        // line as a view.
        joined = Line::view(a.offset(), column, end);
    } else if (column == 0) {
        joined = Line::view(last.offset() + lastColumn, restSize, end);
    } else {
        joined = Line::owned(
            LineText({a.content(m_base).first(column), last.content(m_base).sliced(lastColumn)},
                     m_chunk),
            end);
    }
    // A line moved from the first one still carries the first line's end, which was among the
    // characters removed.
    joined.setEnd(end);
    std::vector<Line> lines;
    lines.push_back(std::move(joined));
    m_length -= count;
    m_pristine = false;
    replaceLines(where.line, z.line, std::move(lines));
    return true;
}

void LineBuffer::replaceRange(qsizetype position, qsizetype count, QStringView text) {
    // The lines that the edit touches, and the line before them when it ends in a lone CR
    // (an LF put first would join it).
    qsizetype first = lineOf(position);
    // The line of the last character removed, not of the position after it, which may already be
    // on the next line.
    qsizetype last = count > 0 ? lineOf(position + count - 1) : first;
    if (first > 0 && lineEnd(first - 1) == LineEnd::Cr)
        --first;
    const qsizetype regionStart = lineStart(first);
    const Where lastWhere = findLine(last);
    const qsizetype regionEnd = lastWhere.start + lineAt(lastWhere).fullLength();

    // The region is copied out whole, as characters before, new text and characters after, so that
    // CRs and LFs that now meet are paired by the scan below and need no rules of their own.
    QString region = this->text(regionStart, position - regionStart);
    region.append(text);
    region.append(this->text(position + count, regionEnd - position - count));
    // The region must end where a line ends as it did: take in the next line while its last
    // line has lost its end, or while it ends in CR and the next line is a lone LF.
    while (last + 1 < m_lineCount) {
        // Removing the LF from "a\r\n" before an empty line ended by LF leaves "a\r". The next
        // line is then taken in, the region becomes "a\r\n", and the two lines become one.
        bool takeNext = region.isEmpty() || (region.back() != kCr && region.back() != kLf);
        if (!takeNext && region.back() == kCr) {
            const Line& next = lineAt(findLine(last + 1));
            takeNext = next.length() == 0 && next.end() == LineEnd::Lf;
        }
        if (!takeNext)
            break;
        ++last;
        const Line& next = lineAt(findLine(last));
        appendLine(region, next);
        region.append(endChars(next.end()));
    }
    const bool toTheEnd = last == m_lineCount - 1;

    std::vector<Line> lines;
    const char16_t* begin = chars(region);
    forEachLine(begin, begin + region.size(), [&](qsizetype start, qsizetype length, LineEnd end) {
        // The scan reports an empty line after the region's last line end. Inside the text that
        // place belongs to the next line, which already exists; only at the text's end is it a
        // line to keep.
        if (end == LineEnd::None && !toTheEnd) {
            Q_ASSERT(length == 0);
            return;
        }
        // Copied, because region is a local string.
        lines.push_back(Line::owned(LineText({QStringView(begin + start, length)}, m_chunk), end));
    });
    m_length += text.size() - count;
    m_pristine = false;
    replaceLines(first, last, std::move(lines));
}

void LineBuffer::replaceLines(qsizetype first, qsizetype last, std::vector<Line>&& lines) {
    // Worked out first, as the lines are moved out further down.
    const bool everything =
        first == 0 && last == m_lineCount - 1 &&
        std::all_of(lines.begin(), lines.end(), [](const Line& l) { return l.isOwned(); });
    // Only the block and index of these two places are used. The callers may have moved text out
    // of the lines being replaced, so the start found for the last one can be off.
    const Where a = findLine(first);
    const Where z = findLine(last);
    m_lineCount += qsizetype(lines.size()) - (last - first + 1);
    const auto moved = [&] {
        return std::pair(std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    };
    std::vector<Line>& head = own(a.block).lines;
    if (a.block == z.block) {
        head.erase(head.begin() + qsizetype(a.index), head.begin() + qsizetype(z.index) + 1);
        const auto [from, to] = moved();
        head.insert(head.begin() + qsizetype(a.index), from, to);
    } else {
        // The first block loses its end, the last its beginning, and those between go whole. All
        // new lines go into the first block, which may be far too large until normalizeBlocks
        // splits it.
        head.erase(head.begin() + qsizetype(a.index), head.end());
        std::vector<Line>& tail = own(z.block).lines;
        tail.erase(tail.begin(), tail.begin() + qsizetype(z.index) + 1);
        const auto [from, to] = moved();
        head.insert(head.end(), from, to);
        // Counted before blocks are erased, as z.block is no longer its index afterwards.
        recount(z.block);
        eraseBlocks(a.block + 1, z.block);
    }
    recount(a.block);
    if (everything) {
        m_base = QString(); // no line looks into it any more
        m_kept.reset();
    }
    // The block that took the lines and its neighbour after it are the ones whose size may now be
    // wrong.
    normalizeBlocks(a.block, std::min(a.block + 2, m_blocks.size()));
}

LineBuffer::Block& LineBuffer::own(size_t block) {
    // Copies a block that a snapshot shares before it is written to. A reference to the block's
    // lines taken before this call may still lead to the shared one, so writers should take theirs
    // from the result.
    std::shared_ptr<Block>& b = m_blocks[block];
    // Only this thread makes copies of the pointer, so a count of 1 cannot grow meanwhile.
    if (b.use_count() > 1)
        b = std::make_shared<Block>(*b);
    return *b;
}

std::shared_ptr<const LineBuffer> LineBuffer::snapshot() const {
    auto copy = std::make_shared<LineBuffer>(m_blockSize, m_chunk);
    copy->m_base = m_base;
    copy->m_kept = m_kept;
    // Copies pointers only; the blocks are shared until own() finds them in use elsewhere and
    // copies the one about to change.
    copy->m_blocks = m_blocks;
    copy->m_length = m_length;
    copy->m_lineCount = m_lineCount;
    copy->m_crLfCount = m_crLfCount;
    copy->m_pristine = m_pristine;
    copy->m_lastChange = m_lastChange;
    // Its own cache of block starts, made and found again as it is read (a snapshot that is
    // only written never needs one).
    copy->m_starts.assign(1, Start());
    copy->m_validStarts = 1;
    return copy;
}

void LineBuffer::recount(size_t block) {
    Block& b = own(block);
    qsizetype chars = 0, crLfs = 0;
    for (const Line& l : b.lines) {
        chars += l.fullLength();
        crLfs += l.end() == LineEnd::CrLf;
    }
    b.chars = chars;
    // Only the difference to the block's old count goes into the total, so a block may be counted
    // again at any time. The text's length, the line count and the cached starts are left to the
    // caller.
    m_crLfCount += crLfs - b.crLfs;
    b.crLfs = crLfs;
    b.baseStart = baseStartOf(b);
}

qsizetype LineBuffer::baseStartOf(const Block& block) const {
    if (block.lines.empty() || block.lines.front().isOwned())
        return -1;
    const QStringView base(m_base);
    const qsizetype start = block.lines.front().offset();
    qsizetype at = start;
    // The lines of "ab\ncd\n" lie at 0 and 3, and `at` runs 0, 2, 3, 5, 6, so the block is whole
    // from 0. Without the "c" the second line lies at 4 instead of 3, and the result is -1:
    // forEachPiece must then go line by line.
    for (const Line& l : block.lines) {
        if (l.isOwned() || l.offset() != at)
            return -1;
        at += l.length();
        const QStringView end = endChars(l.end());
        if (!base.sliced(at).startsWith(end))
            return -1;
        at += end.size();
    }
    return start;
}

void LineBuffer::eraseBlocks(size_t first, size_t end) {
    // Takes the blocks' CR LFs off the total from their stored counts, so blocks whose lines were
    // changed must be recounted before they come here.
    for (size_t b = first; b < end; ++b)
        m_crLfCount -= blk(b).crLfs;
    m_blocks.erase(m_blocks.begin() + qsizetype(first), m_blocks.begin() + qsizetype(end));
}

void LineBuffer::splitBlock(size_t block) {
    const size_t size = size_t(m_blockSize);
    std::vector<Line>& lines = own(block).lines;
    const size_t n = lines.size();
    // Rounded up, and the lines are shared out evenly: 9 lines with a size of 4 make 3 blocks of
    // 3, where filling each would leave a block of 1. The block must have at least one line.
    const size_t parts = (n + size - 1) / size;
    std::vector<std::shared_ptr<Block>> added(parts - 1);
    // From the back, so that each part moved out is the end of the vector and resize can cut it
    // off.
    for (size_t p = parts - 1; p > 0; --p) {
        const size_t from = n * p / parts;
        const size_t to = n * (p + 1) / parts;
        added[p - 1] = std::make_shared<Block>();
        added[p - 1]->lines.assign(std::make_move_iterator(lines.begin() + qsizetype(from)),
                                   std::make_move_iterator(lines.begin() + qsizetype(to)));
        lines.resize(from);
    }
    m_blocks.insert(m_blocks.begin() + qsizetype(block) + 1, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
    // The new blocks start with a count of zero and the old one still has its full count, so
    // recounting all of them leaves the total of CR LFs as it was.
    for (size_t b = block; b < block + parts; ++b)
        recount(b);
}

void LineBuffer::normalizeBlocks(size_t first, size_t end) {
    const size_t size = size_t(m_blockSize);
    const size_t fewest = size / 4;
    size_t touched = first;
    // Empty blocks go, unless the block is the last one left.
    for (size_t b = end; b-- > first;) {
        if (blk(b).lines.empty() && m_blocks.size() > 1) {
            eraseBlocks(b, b + 1);
            --end;
        }
    }
    for (size_t b = first; b < end && b < m_blocks.size(); ++b) {
        if (blk(b).lines.size() > size) {
            const size_t before = m_blocks.size();
            splitBlock(b);
            const size_t added = m_blocks.size() - before;
            end += added;
            // Steps over the new parts, which are already within the size.
            b += added;
        }
    }
    // A block under a quarter of the size joins a neighbour, and splits again when that makes
    // it too large.
    for (size_t b = first; b < end && b < m_blocks.size() && m_blocks.size() > 1; ++b) {
        if (blk(b).lines.size() >= fewest)
            continue;
        size_t left = b;
        if (b + 1 == m_blocks.size() ||
            (b > 0 && blk(b - 1).lines.size() < blk(b + 1).lines.size()))
            left = b - 1;
        std::vector<Line>& into = own(left).lines;
        std::vector<Line>& from = own(left + 1).lines;
        into.insert(into.end(), std::make_move_iterator(from.begin()),
                    std::make_move_iterator(from.end()));
        // This adds the joined lines' CR LFs to the total a second time, while the block they came
        // from still has its old count; the next step takes that off again.
        recount(left);
        m_crLfCount -= blk(left + 1).crLfs; // its lines are counted in `left` now
        m_blocks.erase(m_blocks.begin() + qsizetype(left) + 1);
        // A block joined to the one before it changes a block ahead of `first`, so the starts must
        // be dropped from further back.
        touched = std::min(touched, left);
        if (blk(left).lines.size() > size)
            splitBlock(left);
        else if (end > first)
            --end;
    }
    // With 5 as the lowest block touched, the starts of blocks 0 to 4 are kept and the later ones
    // are added up anew. This also brings the cache to the new number of blocks.
    invalidateStartsAfter(touched == 0 ? 0 : touched - 1);
}

// ---- checks

bool LineBuffer::checkConsistency() const {
    if (m_starts.size() == 1 && m_validStarts == 1) // a snapshot not yet read at random
        m_starts.resize(m_blocks.size());
    if (m_blocks.empty() || m_starts.size() != m_blocks.size() || m_validStarts < 1 ||
        m_validStarts > m_blocks.size())
        return false;
    qsizetype lines = 0, total = 0, crLfs = 0;
    // Stands for the line before the first: neither CR nor None, so a first line that is a lone LF
    // passes both tests below.
    LineEnd previous = LineEnd::Lf;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const Block& block = blk(b);
        if (block.lines.empty() || block.lines.size() > size_t(m_blockSize))
            return false;
        const Start& start = m_starts[b];
        // Entries beyond m_validStarts may be out of date and are not compared.
        if (b < m_validStarts &&
            (start.line != lines || start.pos != total || start.crLfs != crLfs))
            return false;
        qsizetype blockChars = 0, blockCrLfs = 0;
        for (const Line& l : block.lines) {
            if (!l.isOwned() && (l.offset() < 0 || l.offset() + l.length() > m_base.size()))
                return false;
            if (l.isOwned() && (!l.own()->checkConsistency() || l.own()->chunkSize() != m_chunk))
                return false;
            const bool noBreak =
                !l.isOwned()
                    ? !hasBreak(l.content(m_base))
                    : l.own()->forEachChunk([](QStringView chunk) { return !hasBreak(chunk); });
            if (!noBreak)
                return false;
            // A lone CR followed by an LF would be one CR LF.
            if (previous == LineEnd::Cr && l.length() == 0 && l.end() == LineEnd::Lf)
                return false;
            // A line without an end may only be the last, so no line may follow it.
            if (previous == LineEnd::None)
                return false;
            previous = l.end();
            blockChars += l.fullLength();
            blockCrLfs += l.end() == LineEnd::CrLf;
            ++lines;
        }
        // The stored counts and baseStart are compared with values worked out anew, which shows up
        // a change to a block's lines that was not followed by recount.
        if (blockChars != block.chars || blockCrLfs != block.crLfs ||
            block.baseStart != baseStartOf(block))
            return false;
        total += blockChars;
        crLfs += blockCrLfs;
    }
    return previous == LineEnd::None && lines == m_lineCount && total == m_length &&
           crLfs == m_crLfCount && (!m_pristine || m_base.size() == m_length);
}

} // namespace orv::editor::document
