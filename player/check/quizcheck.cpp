/*
 * Reads a quiz text by the player's own rules and collects what would fail or be misread. The
 * Checker's constructor files every marker that the index recognizes by kind and number, and run
 * then goes through the fixed entries, the questions, the numbering, the repeats and the
 * look-alikes. checkQuestions must run before checkNumbering and checkRepeats, because both use
 * the question count that it leaves in the report. Problems carry 0-based offsets, while a Field's
 * positions are 1-based, hence the many "- 1". Lines turns an offset into a line and column.
 */
#include "player/check/quizcheck.h"

#include "player/quiz/charscan.h"
#include "player/quiz/quizindex.h"
#include "player/testrun/quizentries.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace orv::player::check {

namespace {

using quiz::Field;
using quiz::QuizIndex;
using quiz::Terminator;
using testrun::Entry;

constexpr char16_t kFullHash = u'＃';
constexpr char16_t kFullColon = u'：';
constexpr char16_t kFullSemicolon = u'；';

// The order must be that of the numbers in MarkerAt::fixed: checkRepeats pairs entry i here with
// list i of m_fixedAt.
const std::array<const Entry*, 4> kFixedEntries{&testrun::kTitleEntry, &testrun::kAuthorEntry,
                                                &testrun::kMessageTitleEntry,
                                                &testrun::kMessageEntry};

QString ja(QStringView s) {
    return QStringLiteral("「%1」").arg(s);
}

QString en(QStringView s) {
    return QStringLiteral("\"%1\"").arg(s);
}

// The full-width space U+3000 counts too. Line ends do not; they have a test of their own.
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

// The value of a half-width or full-width decimal digit, -1 for any other character.
int digitValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９')
        return c.unicode() - u'０';
    return -1;
}

// A half-width or full-width Latin letter as a half-width lower-case one; 0 for others.
char16_t foldedLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u;
    if (u >= u'A' && u <= u'Z')
        return char16_t(u - u'A' + u'a');
    if (u >= u'ａ' && u <= u'ｚ')
        return char16_t(u - u'ａ' + u'a');
    // The letters stand in the same order in both widths, so the distance carries over: "Ｑ" is 16
    // past "Ａ", and 16 past "a" is "q".
    if (u >= u'Ａ' && u <= u'Ｚ')
        return char16_t(u - u'Ａ' + u'a');
    return 0;
}

// A short, one-line piece of a value for a message.
QString excerpt(QStringView value) {
    // Stops at the first line end or after 20 characters, whichever comes first, and marks what
    // was left out with "…". "ab" with a second line after it gives "ab…"; a value that begins
    // with a line end gives "…" alone.
    qsizetype end = 0;
    while (end < value.size() && !isLineEnd(value[end]) && end < 20)
        ++end;
    QString piece = value.first(end).toString();
    if (end < value.size())
        piece += QStringLiteral("…");
    return piece;
}

// One recognized marker: the 0-based offset of its "#", and what the index made of it.
struct Occurrence {
    qsizetype at;
    QuizIndex::MarkerAt marker;
};

// Holds the text by reference, so the text must outlive the checker. An object serves for one run,
// since run moves its report out.
class Checker {
public:
    // The index and the line table are members declared before the marker lists; walkMarkers waits
    // for the body because it fills those lists, which must exist by then.
    explicit Checker(const QString& text) : m_text(text), m_index(text), m_lines(text) {
        walkMarkers();
    }

    QuizReport run() {
        checkFixed(testrun::kTitleEntry, testrun::noTitleText(),
                   QStringLiteral("there is no title (#title error)"));
        checkFixed(testrun::kAuthorEntry, testrun::noAuthorText(),
                   QStringLiteral("there is no author's name (#teacher error)"));
        // The empty texts tell checkFixed that this entry may be absent without an error. An entry
        // that is there still gets the other checks.
        const Field messageTitle = checkFixed(testrun::kMessageTitleEntry, {}, {});
        const Field message = checkFixed(testrun::kMessageEntry, {}, {});
        // Only an absent "#mwindow:" counts here; one without a terminator has already been
        // reported as an error by checkFixed.
        if (messageTitle.kind == Field::Found && message.kind == Field::Absent) {
            warn(messageTitle.markerAt - 1, testrun::kMessageTitleEntry.marker.toString(),
                 QStringLiteral("「#mtitle:」がありますが、「#mwindow:」がないので、メッセージは"
                                "表示されません。"),
                 QStringLiteral("there is \"#mtitle:\" but no \"#mwindow:\": no message is "
                                "shown"));
        }
        checkQuestions();
        checkNumbering();
        checkRepeats();
        checkLookAlikes();
        return std::move(m_report);
    }

private:
    // playerText is the text of the player itself for the same failure. The errors added in this
    // class all pass one; warn leaves it empty.
    void add(Severity severity, qsizetype at, const QString& marker, const QString& japanese,
             const QString& english, const QString& playerText = {}) {
        m_report.problems.append({severity, at, marker, japanese, english, playerText});
    }
    void warn(qsizetype at, const QString& marker, const QString& japanese,
              const QString& english) {
        add(Severity::Warning, at, marker, japanese, english);
    }

    QString placeText(qsizetype at, bool japanese) const {
        const Lines::Place p = m_lines.placeOf(at);
        return japanese ? QStringLiteral("%1 行 %2 列").arg(p.line).arg(p.column)
                        : QStringLiteral("%1:%2").arg(p.line).arg(p.column);
    }

    // Every marker occurrence of the text, in text order, as the index sees markers.
    void walkMarkers() {
        const QStringView view(m_text);
        // The scan goes from left to right, so m_markers and each list of offsets come out in
        // ascending order. runsOn needs that for its binary search, and isFirst and repeated take
        // the front of a list as the first occurrence.
        for (qsizetype at = quiz::detail::indexOfChar(view, u'#', 0); at >= 0;
             at = quiz::detail::indexOfChar(view, u'#', at + 1)) {
            const QuizIndex::MarkerAt found = QuizIndex::markerAt(view, at);
            switch (found.kind) {
            case QuizIndex::MarkerAt::None:
                // This continues the for loop, not just the switch, so a "#" that begins no marker
                // is not added to m_markers below.
                continue;
            case QuizIndex::MarkerAt::Fixed:
                m_fixedAt[found.fixed].push_back(at);
                break;
            case QuizIndex::MarkerAt::Question:
                m_questionsAt[found.number].push_back(at);
                break;
            case QuizIndex::MarkerAt::Answer:
                m_answersAt[found.number].push_back(at);
                break;
            }
            m_markers.push_back({at, found});
        }
    }

    QString markerText(const Occurrence& o) const { return m_text.mid(o.at, o.marker.length); }

    // Whether the occurrence is the first of its marker, the one the player reads.
    bool isFirst(const Occurrence& o) const {
        // walkMarkers put this very occurrence into one of the lists, so the list looked up here
        // has at least one element for front().
        switch (o.marker.kind) {
        case QuizIndex::MarkerAt::Fixed:
            return m_fixedAt[o.marker.fixed].front() == o.at;
        case QuizIndex::MarkerAt::Question:
            return m_questionsAt.value(o.marker.number).front() == o.at;
        case QuizIndex::MarkerAt::Answer:
            return m_answersAt.value(o.marker.number).front() == o.at;
        case QuizIndex::MarkerAt::None:
            break;
        }
        return false;
    }

    // The value of a found entry: 0-based start and end (before the terminator).
    static qsizetype startOf(const Field& f) { return f.valueStart - 1; }
    // For "#1a:dog;" at the start of a text, valueStart is 5 and terminatorAt is 8. That makes the
    // start 4 and the end 7, and their difference is the length of "dog".
    static qsizetype endOf(const Field& f) { return f.terminatorAt - 1; }

    // Errors of an entry that is absent or has no terminator; warnings on what it holds.
    Field checkFixed(const Entry& entry, const QString& missingJa, const QString& missingEn) {
        // The field is returned as well as checked, so that run can compare the two message
        // entries.
        const Field field = m_index.extract(entry.marker, entry.offset, entry.terminator);
        const QString marker = entry.marker.toString();
        switch (field.kind) {
        case Field::Absent:
            // An empty missing text marks an optional entry. An absent entry has no place in the
            // text, so its error stands at offset 0.
            if (!missingJa.isEmpty())
                add(Severity::Error, 0, marker, missingJa, missingEn, missingJa);
            break;
        case Field::Unterminated:
            unterminated(field, marker, entry.terminator);
            break;
        case Field::Found:
            // The offset is larger than the marker only when a character between marker and value
            // is passed over. A marker that ends in ":" has its value right after it, and there is
            // nothing to check.
            if (entry.offset > entry.marker.size())
                passedOver(field, marker);
            runsOn(field, marker);
            // A value that ends at a line end may hold ";" freely, so a second one says nothing
            // there.
            if (entry.terminator == Terminator::Semicolon)
                endedEarly(field, marker);
            break;
        }
        return field;
    }

    void unterminated(const Field& field, const QString& marker, Terminator terminator) {
        const QString text = testrun::unterminatedText(marker, terminator);
        const QString english =
            terminator == Terminator::CrLf
                ? QStringLiteral("the value of %1 has no line end after it").arg(en(marker))
                : QStringLiteral("the value of %1 has no \";\" after it").arg(en(marker));
        // Points at the marker, because the value has no end to point at. The player's text serves
        // as both the Japanese message and the playerText.
        add(Severity::Error, field.markerAt - 1, marker, text, english, text);
    }

    // The one character after the marker that the player passes over, when it is not ":".
    void passedOver(const Field& field, const QString& marker) {
        // The passed-over character is the one just before the value.
        const qsizetype at = startOf(field) - 1;
        const QChar c = m_text[at];
        // With "#1a", a CR LF and then "dog;", the CR is passed over and the value is the LF and
        // "dog". sliced(1) drops that LF, so the message quotes "dog".
        if (c == u'\r') {
            warn(at, marker,
                 QStringLiteral("%1の直後で行が終わっているので、次の行が値として読まれます"
                                "（%2）。%3と書いてください。")
                     .arg(ja(marker), ja(excerpt(field.value.sliced(1))), ja(marker + u':')),
                 QStringLiteral("%1 ends its line, so the next line is taken as its value "
                                "(%2): write %3")
                     .arg(en(marker), en(excerpt(field.value.sliced(1))), en(marker + u':')));
        } else if (c != u':') {
            // A full-width "：" ends up here as well: being passed over like any other character,
            // it still leaves "dog" as the value of "#1a：dog;", so this is a warning and not an
            // error.
            warn(at, marker,
                 QStringLiteral("%1の後の%2は「:」の代わりに読み飛ばされます。%3と書いて"
                                "ください。")
                     .arg(ja(marker), ja(QString(c)), ja(marker + u':')),
                 QStringLiteral("the %1 after %2 is passed over in place of \":\": write %3")
                     .arg(en(QString(c)), en(marker), en(marker + u':')));
        }
        // Independent of the test above, so both can warn: in "#1a :dog;" the space is passed over
        // and the value is ":dog".
        if (!field.value.isEmpty() && (field.value[0] == u':' || field.value[0] == kFullColon)) {
            warn(startOf(field), marker,
                 QStringLiteral("%1の後で読み飛ばされるのは 1 文字だけなので、値は%2で始まり"
                                "ます。")
                     .arg(ja(marker), ja(field.value.first(1))),
                 QStringLiteral("only one character after %1 is passed over, so its value "
                                "begins with %2")
                     .arg(en(marker), en(field.value.first(1))));
        }
    }

    // A value that holds another marker: its terminator is missing (or a full-width one was
    // written), or a marker's text was written inside it.
    bool runsOn(const Field& field, const QString& marker) {
        const qsizetype start = startOf(field);
        const qsizetype end = endOf(field);
        // Finds the first marker at or after the value's start. In "#1q:Why", a CR LF and
        // "#1a:So;" the question has no ";" of its own: its value starts at 4 and ends at 15, and
        // the marker "#1a" at 9 lies inside. Only this first marker is named, even if the value
        // holds more.
        const auto held =
            std::lower_bound(m_markers.begin(), m_markers.end(), start,
                             [](const Occurrence& o, qsizetype at) { return o.at < at; });
        if (held == m_markers.end() || held->at >= end)
            return false;
        const QString inside = markerText(*held);
        // Looks only at the stretch before the held marker, where a full-width semicolon explains
        // why the value did not stop in time.
        const bool fullWidth =
            QStringView(m_text).sliced(start, held->at - start).contains(kFullSemicolon);
        QString japanese = QStringLiteral("%1（%2）の値が%3の先まで続いています。")
                               .arg(ja(marker), placeText(field.markerAt - 1, true), ja(inside));
        QString english = QStringLiteral("the value of %1 at %2 runs on over %3")
                              .arg(en(marker), placeText(field.markerAt - 1, false), en(inside));
        if (fullWidth) {
            japanese += QStringLiteral("全角の「；」では値は終わりません。");
            english += QStringLiteral(": a full-width \"；\" does not end a value");
        }
        // The player takes the first occurrence of a marker wherever it stands, even inside
        // another value. In the example above the answer is still "So". If the held marker is a
        // repeat, the earlier one is read and this sentence is left out.
        if (isFirst(*held)) {
            japanese += QStringLiteral("%1はこの値の中から読まれます。").arg(ja(inside));
            english += QStringLiteral("; %1 is read from inside it").arg(en(inside));
        }
        // The problem stands at the held marker; the place of the running value's own marker is in
        // the message.
        warn(held->at, marker, japanese, english);
        return true;
    }

    // A half-width ";" after the value's terminator on the same line: the value ended at the
    // first one, and the rest is a note.
    void endedEarly(const Field& field, const QString& marker) {
        const qsizetype size = m_text.size();
        // Scans the rest of the line after the terminator. A "#" or "＃" ends the scan, because
        // another entry may follow on the same line: the second ";" of "#1q:a;#1a:b;" belongs to
        // the answer. A note without any ";" is not reported.
        for (qsizetype i = endOf(field) + 1; i < size; ++i) {
            const QChar c = m_text[i];
            if (isLineEnd(c) || c == u'#' || c == kFullHash)
                return;
            if (c == u';') {
                // In "#1a:x;y;" the value ends at 5 and i is 7, so the message quotes the two
                // characters "y;", the second semicolon included. Only the first such ";" is
                // reported.
                warn(
                    i, marker,
                    QStringLiteral("%1の値は %2 の「;」で終わり、その後の%3は読まれません。値の中に"
                                   "半角の「;」は書けません（全角の「；」は書けます）。")
                        .arg(ja(marker), placeText(endOf(field), true),
                             ja(excerpt(
                                 QStringView(m_text).sliced(endOf(field) + 1, i - endOf(field))))),
                    QStringLiteral("the value of %1 ended at the \";\" at %2, and %3 after it "
                                   "is not read: a value cannot hold a half-width \";\" (a "
                                   "full-width \"；\" is fine)")
                        .arg(en(marker), placeText(endOf(field), false),
                             en(excerpt(
                                 QStringView(m_text).sliced(endOf(field) + 1, i - endOf(field))))));
                return;
            }
        }
    }

    void checkAnswerValue(const Field& field, const QString& marker) {
        passedOver(field, marker);
        // Kept for the line-break test at the end of this method.
        const bool ranOn = runsOn(field, marker);
        endedEarly(field, marker);
        const QString& value = field.value;
        if (value.isEmpty()) {
            warn(field.markerAt - 1, marker,
                 QStringLiteral("%1の答えが空です。何も入力しない答えだけが正解になります。")
                     .arg(ja(marker)),
                 QStringLiteral("the answer %1 is empty: only an empty typed answer is right")
                     .arg(en(marker)));
            // The tests below take front() and back(), which need at least one character.
            return;
        }
        // Gives one warning even with spaces at both ends, and then it names the front.
        if (isSpace(value.front()) || isSpace(value.back())) {
            const bool front = isSpace(value.front());
            // The end is the terminator's offset, so the last character of the value is one before
            // it.
            warn(front ? startOf(field) : endOf(field) - 1, marker,
                 QStringLiteral("%1の答えの%2に空白があります。空白も答えの一部なので、空白なし"
                                "で入力すると不正解になります。")
                     .arg(ja(marker), front ? QStringLiteral("前") : QStringLiteral("後")),
                 QStringLiteral("the answer %1 %2 with a space, which is part of the answer: "
                                "typed without it, the answer is wrong")
                     .arg(en(marker), front ? QStringLiteral("begins") : QStringLiteral("ends")));
        }
        const qsizetype lineEnd =
            std::find_if(value.begin(), value.end(), isLineEnd) - value.begin();
        // A value that ran on over a marker usually crosses lines because of that, so its line
        // break is not reported a second time. With no line end in the value, lineEnd equals its
        // size.
        if (!ranOn && lineEnd < value.size()) {
            warn(startOf(field) + lineEnd, marker,
                 QStringLiteral("%1の答えに改行があります。答えの入力欄は 1 行なので、正解でき"
                                "ません。")
                     .arg(ja(marker)),
                 QStringLiteral("the answer %1 holds a line break: the answer box takes one "
                                "line, so it can never be matched")
                     .arg(en(marker)));
        }
    }

    // Question 1 up to the first number without a question, and the answer of each: the order
    // in which the test run takes them.
    void checkQuestions() {
        qint64 n = 1;
        for (;; ++n) {
            // The first number without a question ends the loop. A question or answer that has an
            // error does not, so later questions are still checked.
            const qsizetype at = m_index.findQuestion(n);
            if (at < 0)
                break;
            const QString question = quiz::questionMarker(n);
            // findQuestion has just found the marker, so the field is either unterminated or
            // found. A question's marker ends in ":", so there is no passed-over character to
            // check, unlike for an answer.
            const Field q = testrun::questionField(m_index, n);
            if (q.kind == Field::Unterminated) {
                unterminated(q, question, Terminator::Semicolon);
            } else {
                runsOn(q, question);
                endedEarly(q, question);
            }
            const QString answer = quiz::answerMarker(n);
            const Field a = testrun::answerField(m_index, n);
            switch (a.kind) {
            case Field::Absent:
                // The missing answer has no place of its own, so the error stands at its question.
                add(Severity::Error, at, answer,
                    testrun::noAnswerText() +
                        QStringLiteral(" %1 問目の答え%2がありません。").arg(n).arg(ja(answer)),
                    QStringLiteral("there is no answer data (#na error): question %1 has no %2")
                        .arg(n)
                        .arg(en(answer)),
                    testrun::noAnswerText());
                break;
            case Field::Unterminated:
                unterminated(a, answer, Terminator::Semicolon);
                break;
            case Field::Found:
                checkAnswerValue(a, answer);
                break;
            }
        }
        // n is the first number without a question: with questions 1, 2 and 4 the loop stops at 3
        // and the count is 2.
        m_report.questions = n - 1;
        if (n == 1) {
            add(Severity::Error, 0, quiz::questionMarker(1), testrun::noQuestionText(),
                QStringLiteral("there is no question data (#nq error): there is no \"#1q:\""),
                testrun::noQuestionText());
        }
    }

    // Questions after a gap in the numbers, and answers without a question: never read.
    void checkNumbering() {
        const qint64 asked = m_report.questions;
        // Collects the distinct question numbers past the count. Number asked + 1 has no question,
        // so all of them lie behind the gap; a repeated number counts once.
        std::vector<quint64> after;
        for (auto it = m_questionsAt.cbegin(); it != m_questionsAt.cend(); ++it) {
            if (it.key() > quint64(asked))
                after.push_back(it.key());
        }
        // With no question 1 at all, checkQuestions has already added its error, and a gap warning
        // would only repeat it.
        if (asked > 0 && !after.empty()) {
            // The hash has no order of its own, so the smallest number must be searched for. With
            // questions 1, 2, 4 and 7, the count is 2, the missing marker is "#3q:", and the
            // warning stands at "#4q:" and speaks of 2 questions.
            const quint64 first = *std::min_element(after.begin(), after.end());
            const QString missing = quiz::questionMarker(asked + 1);
            const QString from = quiz::questionMarker(qint64(first));
            warn(m_questionsAt.value(first).front(), from,
                 QStringLiteral("%1がないので、テストは %2 問目で終わります。その後の %3 問"
                                "（%4から）は出題されません。")
                     .arg(ja(missing))
                     .arg(asked)
                     .arg(after.size())
                     .arg(ja(from)),
                 QStringLiteral("there is no %1, so the test ends after question %2: the %3 "
                                "question%4 after the gap (from %5) %6 never asked")
                     .arg(en(missing))
                     .arg(asked)
                     .arg(after.size())
                     .arg(after.size() == 1 ? QString() : QStringLiteral("s"), en(from),
                          after.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
        }
        std::vector<std::pair<qsizetype, quint64>> stray;
        for (auto it = m_answersAt.cbegin(); it != m_answersAt.cend(); ++it) {
            // An answer whose question exists behind the gap is left out, since the gap warning
            // covers it.
            if (it.key() > quint64(asked) && !m_questionsAt.contains(it.key()))
                stray.emplace_back(it.value().front(), it.key());
        }
        // Puts the strays in text order; the order of a hash can differ from one run to the next.
        std::sort(stray.begin(), stray.end());
        for (const auto& [at, number] : stray) {
            const QString answer = quiz::answerMarker(qint64(number));
            const QString question = quiz::questionMarker(qint64(number));
            warn(at, answer,
                 QStringLiteral("%1は読まれません。%2 問目の問題%3がありません。")
                     .arg(ja(answer))
                     .arg(number)
                     .arg(ja(question)),
                 QStringLiteral("%1 is never read: there is no question %2 (%3)")
                     .arg(en(answer))
                     .arg(number)
                     .arg(en(question)));
        }
    }

    void repeated(const std::vector<qsizetype>& at, const QString& marker) {
        // Starts at the second occurrence, since the first is the one that is read. An empty list
        // or a single occurrence gives nothing.
        for (std::size_t i = 1; i < at.size(); ++i) {
            warn(
                at[i], marker,
                QStringLiteral("%1がもう一度書かれています。読まれるのは %2にある最初のものだけで、"
                               "ここは読まれません。")
                    .arg(ja(marker), placeText(at[0], true)),
                QStringLiteral("%1 is given again: only the first, at %2, is read")
                    .arg(en(marker), placeText(at[0], false)));
        }
    }

    // Markers that the player reads, given more than once.
    void checkRepeats() {
        for (std::size_t i = 0; i < kFixedEntries.size(); ++i)
            repeated(m_fixedAt[i], kFixedEntries[i]->marker.toString());
        // Numbers above the count are never read, not even their first occurrence, so "only the
        // first is read" would be untrue of them. checkNumbering speaks for those.
        const quint64 asked = quint64(m_report.questions);
        for (auto it = m_questionsAt.cbegin(); it != m_questionsAt.cend(); ++it) {
            if (it.key() <= asked)
                repeated(it.value(), quiz::questionMarker(qint64(it.key())));
        }
        for (auto it = m_answersAt.cbegin(); it != m_answersAt.cend(); ++it) {
            if (it.key() <= asked)
                repeated(it.value(), quiz::answerMarker(qint64(it.key())));
        }
    }

    // Texts that a reader takes for a marker but the player does not: a full-width "＃" or
    // "：", another letter case or full-width letters, full-width digits, a leading zero, a
    // space inside, the ":" left out.
    void checkLookAlikes() {
        const QStringView view(m_text);
        const qsizetype size = view.size();
        // Goes to genuine markers as well; finishLookAlike drops them when it has found nothing
        // odd about them.
        for (qsizetype at = 0; at < size; ++at) {
            if (view[at] == u'#' || view[at] == kFullHash)
                lookAlikeAt(at);
        }
    }

    // Reads the text after the "#" loosely, notes each departure from a marker's exact form, and
    // builds the marker it resembles in canonical. "＃０１Ｑ：" gives "#1q:" with five reasons: the
    // full-width "＃", full-width digits, a leading zero, a full-width "：" and full-width letters.
    // Text that resembles no marker returns without a problem.
    void lookAlikeAt(qsizetype at) {
        const QStringView view(m_text);
        const qsizetype size = view.size();
        // Both lists must grow together, so that the two messages give the same reasons.
        QStringList why; // Japanese, English pairs
        QStringList whyEn;
        if (view[at] == kFullHash) {
            why << QStringLiteral("全角の「＃」");
            whyEn << QStringLiteral("a full-width \"＃\"");
        }
        qsizetype j = at + 1;
        bool spaced = false;
        // Used both after the "#" and between a number and its letter. It moves j and sets spaced,
        // whichever of the places held the space.
        const auto skipSpaces = [&] {
            while (j < size && (view[j] == u' ' || view[j] == u'\u3000')) {
                ++j;
                spaced = true;
            }
        };
        skipSpaces();
        QString canonical;
        bool lowerOnly = true, halfWidthLetters = true;
        const auto readLetter = [&](QChar c) {
            const char16_t f = foldedLetter(c);
            // A half-width capital clears lowerOnly. A full-width letter clears halfWidthLetters,
            // even when it is a capital, so it gives one reason and not two.
            if (c.unicode() != f)
                (c.unicode() >= u'A' && c.unicode() <= u'Z') ? lowerOnly = false
                                                             : halfWidthLetters = false;
            return f;
        };
        bool needsColon = false;
        if (j < size && digitValue(view[j]) >= 0) {
            QString digits;
            bool fullDigits = false;
            while (j < size && digitValue(view[j]) >= 0) {
                // digitValue accepts just two ranges, so a digit above "9" is a full-width one.
                fullDigits = fullDigits || view[j].unicode() > u'9';
                digits += QChar(u'0' + digitValue(view[j]));
                ++j;
            }
            const bool leadingZero = digits.startsWith(u'0');
            // Brings the number to the form the markers use: "01" becomes "1", and "00" becomes
            // empty, which is the sign for number 0 further down.
            while (digits.startsWith(u'0'))
                digits.remove(0, 1);
            skipSpaces();
            if (j >= size)
                return;
            const char16_t letter = readLetter(view[j]);
            // Other letters after a number make ordinary text, such as "#5 of them".
            if (letter != u'q' && letter != u'a')
                return;
            ++j;
            if (letter == u'a') {
                // An answer marker passes over the next character; a letter or digit there
                // makes a word ("#1 and", "#0a0a0a"), not a marker.
                if (j < size && (foldedLetter(view[j]) != 0 || digitValue(view[j]) >= 0))
                    return;
                canonical = QStringLiteral("#") + digits + u'a';
            } else {
                // The colon is part of this marker, but whether the text has one is left to
                // finishLookAlike.
                canonical = QStringLiteral("#") + digits + QStringLiteral("q:");
                needsColon = true;
            }
            if (fullDigits) {
                why << QStringLiteral("全角の数字");
                whyEn << QStringLiteral("full-width digits");
            }
            // A number of zeros only is not told to drop a zero; it gets the message about numbers
            // beginning at 1.
            if (leadingZero && !digits.isEmpty()) {
                why << QStringLiteral("先頭の 0");
                whyEn << QStringLiteral("a leading zero");
            }
            if (digits.isEmpty()) {
                // "#0q:": no question has the number 0.
                finishLookAlike(at, j, needsColon, spaced, lowerOnly, halfWidthLetters, why, whyEn,
                                QString());
                return;
            }
        } else {
            QString word;
            qsizetype k = j;
            // Takes the whole run of letters, so "#titles" is compared as "titles" and matches
            // nothing, while "#Title" is compared as "title".
            while (k < size && foldedLetter(view[k]) != 0)
                word += QChar(readLetter(view[k++]));
            if (word == u"title" || word == u"teacher") {
                canonical = QStringLiteral("#") + word;
            } else if (word == u"mtitle" || word == u"mwindow") {
                canonical = QStringLiteral("#") + word + u':';
                needsColon = true;
            } else {
                return;
            }
            j = k;
        }
        finishLookAlike(at, j, needsColon, spaced, lowerOnly, halfWidthLetters, why, whyEn,
                        canonical);
    }

    // Settles the colon, adds the reasons gathered in the flags, and writes the warning. j is the
    // end of what has been read so far, and an empty canonical means a question number of 0.
    void finishLookAlike(qsizetype at, qsizetype j, bool needsColon, bool spaced, bool lowerOnly,
                         bool halfWidthLetters, QStringList& why, QStringList& whyEn,
                         const QString& canonical) {
        const QStringView view(m_text);
        const qsizetype size = view.size();
        if (needsColon) {
            // Looks past spaces with an index of its own. If no colon follows, j stays behind the
            // letters, and the quoted text does not take in the trailing spaces.
            qsizetype k = j;
            bool spaceBefore = false;
            while (k < size && (view[k] == u' ' || view[k] == u'\u3000')) {
                ++k;
                spaceBefore = true;
            }
            if (k < size && (view[k] == u':' || view[k] == kFullColon)) {
                if (view[k] == kFullColon) {
                    why << QStringLiteral("全角の「：」");
                    whyEn << QStringLiteral("a full-width \"：\"");
                }
                // Spaces after the letters count only when a colon follows them: "#1q :" is quoted
                // whole and has "a space" as its reason.
                spaced = spaced || spaceBefore;
                j = k + 1;
            } else {
                // No colon: a word that goes on ("#1 quick") is no marker's look-alike.
                if (j < size && foldedLetter(view[j]) != 0)
                    return;
                why << QStringLiteral("「:」がない");
                whyEn << QStringLiteral("no \":\"");
            }
        }
        if (!lowerOnly) {
            why << QStringLiteral("大文字");
            whyEn << QStringLiteral("upper case");
        }
        if (!halfWidthLetters) {
            why << QStringLiteral("全角の英字");
            whyEn << QStringLiteral("full-width letters");
        }
        if (spaced) {
            why << QStringLiteral("空白");
            whyEn << QStringLiteral("a space");
        }
        const QString written = view.sliced(at, j - at).toString();
        // Must come before the test for an empty list of reasons: "#0a" is written without any
        // oddity and would otherwise pass as a genuine marker.
        if (canonical.isEmpty()) {
            warn(
                at, written,
                QStringLiteral("%1は印になりません。問題の番号は 1 から始まります。")
                    .arg(ja(written)),
                QStringLiteral("%1 is not a marker: question numbers begin at 1").arg(en(written)));
            return;
        }
        if (why.isEmpty())
            return; // the marker itself
        warn(at, written,
             QStringLiteral("%1は印になりません（%2）。%3と書いてください。")
                 .arg(ja(written), why.join(QStringLiteral("、")), ja(canonical)),
             QStringLiteral("%1 is not a marker (%2): write %3")
                 .arg(en(written), whyEn.join(QStringLiteral(", ")), en(canonical)));
    }

    // A reference, not a copy; the offsets in the lists below are positions in this text.
    const QString& m_text;
    const QuizIndex m_index;
    const Lines m_lines;
    std::vector<Occurrence> m_markers;
    // Indexed by MarkerAt::fixed, in the order of kFixedEntries; an entry that does not occur has
    // an empty list.
    std::array<std::vector<qsizetype>, 4> m_fixedAt;
    // Keyed by question number, with the offsets ascending. A number is present only if it occurs,
    // so its list is never empty.
    QHash<quint64, std::vector<qsizetype>> m_questionsAt;
    QHash<quint64, std::vector<qsizetype>> m_answersAt;
    QuizReport m_report;
};

} // namespace

qsizetype QuizReport::count(Severity severity) const {
    return std::count_if(problems.begin(), problems.end(),
                         [severity](const Problem& p) { return p.severity == severity; });
}

QuizReport checkQuiz(const QString& quizText) {
    // The temporary checker lives to the end of this expression, within the life of quizText, and
    // the report is moved out of it before it goes.
    return Checker(quizText).run();
}

// Records where each line starts. CR LF, a lone CR and a lone LF each end a line: "a", CR LF, "b",
// LF, "c" gives the starts 0, 3 and 5.
Lines::Lines(QStringView text) {
    m_starts.push_back(0);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Steps onto the LF of a CR LF, so that the pair ends one line and not two.
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        else if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        // A line end at the very end of the text still opens a last, empty line, whose start
        // equals the text's size.
        m_starts.push_back(i + 1);
    }
}

Lines::Place Lines::placeOf(qsizetype at) const {
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), at);
    const qsizetype line = next - m_starts.begin();
    return {line, at - m_starts[std::size_t(line - 1)] + 1};
}

} // namespace orv::player::check
