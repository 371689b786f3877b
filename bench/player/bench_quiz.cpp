// The test run on a quiz of 100,000 questions (Qt Core, no window), against the goals:
//
//   bench_quiz [--questions=N] [Google Benchmark flags]
//
// - Read: ReadTextFile of the quiz file, the yardstick of the whole test.
// - Load: Load quiz (the file read, the index built, title and author taken); Index: the index
//   alone.
// - WholeTest: a script loads the quiz, starts, and answers every question (right and wrong by
//   turns, answers it has ready) until the grade report is written, and lets go of its state;
//   its counters split the time into the load, the Answers before the last, and the last
//   Answer, which writes the grade report (encoded, written and synced to the disk).
//   EachAnswer: the same with each Answer timed. WriteReport: the report's writing alone.
// - AnswerAt/n: one Answer at question n; PlainSearchAt/n the two values that Answer takes,
//   searched for from the start of the quiz text, as every value was before the index.
//
// The goals are checked at the end: one Answer at most 2 ms at the 95th percentile in every
// tenth of the test, Load at most 100 ms, the whole test in less time than two reads.

#include "common/textfile/textfile.h"
#include "player/quiz/extractfield.h"
#include "player/quiz/quizindex.h"
#include "player/testrun/testrun.h"
#include "tests/support/faketesthost.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using orv::testsupport::FakeTestHost;

int gQuestions = 100000;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

QString rightAnswer(int n) {
    return QString::number(n * 7 % 1000);
}

// The same quiz as the window benchmark's: a short Japanese question and a number as answer.
QString quizText(int questions) {
    QString text =
        QStringLiteral("%1 問のテスト\r\n#title:大きなテスト\r\n#teacher:ベンチマーク\r\n")
            .arg(questions);
    text.reserve(questions * 56);
    for (int n = 1; n <= questions; ++n) {
        text += QStringLiteral("#%1q:第%1問の問題文です。答えは数字で書きます。;\r\n#%1a:%2;\r\n")
                    .arg(n)
                    .arg(rightAnswer(n));
    }
    return text;
}

struct Quiz {
    QTemporaryDir dir;
    QString name = QStringLiteral("big.orv");
    qint64 bytes = 0;
    Quiz() {
        const QString path = dir.filePath(name);
        QString text = quizText(gQuestions);
        text.chop(2); // WriteTextFile ends the text with CR LF
        if (!orv::textfile::WriteTextFile(path, text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        bytes = QFileInfo(path).size();
    }
    QString path() const { return dir.filePath(name); }
};

Quiz& quiz() {
    static Quiz q;
    return q;
}

FakeTestHost loadedHost() {
    FakeTestHost host;
    host.folder = quiz().dir.path();
    host.file = quiz().name;
    orv::player::testrun::loadQuiz(host);
    if (host.titleText.isEmpty() || host.ends != 0) {
        std::fprintf(stderr, "the quiz did not load\n");
        std::exit(1);
    }
    return host;
}

// Figures kept for the goals, from the last run of each benchmark.
struct Figures {
    double readMs = 0, loadMs = 0, wholeMs = 0;
    std::vector<double> tenthP95Ms;
    double p95Ms = 0, maxMs = 0;
} gFigures;

void Read(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto text = orv::textfile::ReadTextFile(quiz().path());
        times.push_back(ms(Clock::now() - t0));
        benchmark::DoNotOptimize(text);
    }
    gFigures.readMs = median(times);
    state.counters["file_MB"] = double(quiz().bytes) / 1e6;
}

void Load(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        FakeTestHost host = loadedHost();
        times.push_back(ms(Clock::now() - t0));
        benchmark::DoNotOptimize(host);
    }
    gFigures.loadMs = median(times);
}

// What the script types: the right answer to the odd questions, a wrong one to the even ones,
// made before any timing as a script has its answers ready.
const std::vector<QString>& typedAnswers() {
    static const std::vector<QString> answers = [] {
        std::vector<QString> typed(size_t(gQuestions) + 1);
        for (int n = 1; n <= gQuestions; ++n) {
            typed[size_t(n)] = n % 2 ? rightAnswer(n) : QStringLiteral("違う");
        }
        return typed;
    }();
    return answers;
}

// Where the time of one whole test went: the load, the start and every Answer but the last, the
// last Answer (which writes the grade report).
struct Phases {
    double loadMs = 0, answersMs = 0, lastMs = 0;
};

// The script: load, start, and every question answered, right and wrong by turns, until the
// grade report is written. With answerMs, each Answer is timed on its own as well.
bool runWholeTest(std::vector<double>* answerMs, Phases* phases = nullptr) {
    const std::vector<QString>& typed = typedAnswers();
    const auto t0 = Clock::now();
    FakeTestHost host = loadedHost();
    const auto t1 = Clock::now();
    orv::player::testrun::startTest(host);
    for (int n = 1; n < gQuestions; ++n) {
        host.typed = typed[size_t(n)];
        if (answerMs) {
            const auto a0 = Clock::now();
            orv::player::testrun::answer(host);
            (*answerMs)[size_t(n - 1)] = ms(Clock::now() - a0);
        } else {
            orv::player::testrun::answer(host);
        }
    }
    const auto t2 = Clock::now();
    host.typed = typed[size_t(gQuestions)];
    orv::player::testrun::answer(host);
    const auto t3 = Clock::now();
    if (answerMs) {
        (*answerMs)[size_t(gQuestions - 1)] = ms(t3 - t2);
    }
    if (phases) {
        *phases = {ms(t1 - t0), ms(t2 - t1), ms(t3 - t2)};
    }
    const QString last =
        (gQuestions % 2 ? QStringLiteral("No.%1:正解")
                        : QStringLiteral("No.%1:不正解。答えは、") + rightAnswer(gQuestions))
            .arg(gQuestions) +
        QStringLiteral("\r\n以上");
    return host.ends == 1 && host.failures.isEmpty() && host.number == gQuestions &&
           host.report.endsWith(last);
}

// The index alone, built over the quiz text as Load builds it.
void Index(benchmark::State& state) {
    const QString text = quizText(gQuestions);
    for (auto _ : state) {
        orv::player::quiz::QuizIndex index(text);
        benchmark::DoNotOptimize(index);
    }
}

void WholeTest(benchmark::State& state) {
    std::vector<double> whole;
    std::vector<Phases> phases;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Phases p;
        if (!runWholeTest(nullptr, &p)) {
            state.SkipWithError("the test did not end with its grade report");
            return;
        }
        whole.push_back(ms(Clock::now() - t0));
        phases.push_back(p);
    }
    gFigures.wholeMs = median(whole);
    const auto part = [&](double Phases::*member) {
        std::vector<double> v;
        for (const Phases& p : phases) {
            v.push_back(p.*member);
        }
        return median(v);
    };
    state.counters["load_ms"] = part(&Phases::loadMs);
    state.counters["answers_ms"] = part(&Phases::answersMs);
    state.counters["last_answer_ms"] = part(&Phases::lastMs);
}

void EachAnswer(benchmark::State& state) {
    std::vector<double> answers(size_t(gQuestions), 0.0);
    for (auto _ : state) {
        if (!runWholeTest(&answers)) {
            state.SkipWithError("the test did not end with its grade report");
            return;
        }
    }
    // The last Answer also writes the grade report: it is not one of the timed Answers.
    answers.pop_back();
    gFigures.tenthP95Ms.clear();
    const size_t tenth = answers.size() / 10;
    for (size_t i = 0; i < 10; ++i) {
        const auto from = answers.begin() + long(i * tenth);
        const auto to = i == 9 ? answers.end() : answers.begin() + long((i + 1) * tenth);
        gFigures.tenthP95Ms.push_back(percentile(std::vector<double>(from, to), 0.95));
    }
    gFigures.p95Ms = percentile(answers, 0.95);
    gFigures.maxMs = *std::max_element(answers.begin(), answers.end());
    state.counters["answer_p95_us"] = gFigures.p95Ms * 1000;
    state.counters["answer_max_us"] = gFigures.maxMs * 1000;
    state.counters["answer_worst_tenth_p95_us"] =
        *std::max_element(gFigures.tenthP95Ms.begin(), gFigures.tenthP95Ms.end()) * 1000;
}

// One Answer at question n, the state set back before each.
void AnswerAt(benchmark::State& state) {
    const int n = std::min(int(state.range(0)), gQuestions - 1);
    FakeTestHost host = loadedHost();
    orv::player::testrun::startTest(host);
    const QString report = host.report;
    const QString typed = rightAnswer(n);
    for (auto _ : state) {
        host.number = n;
        host.report = report;
        host.typed = typed;
        orv::player::testrun::answer(host);
    }
    if (host.number != n + 1 || host.ends != 0) {
        state.SkipWithError("Answer did not go to the next question");
    }
}

// The two values of one Answer at question n, searched for from the start of the quiz text.
void PlainSearchAt(benchmark::State& state) {
    const int n = std::min(int(state.range(0)), gQuestions - 1);
    const QString text = quizText(gQuestions);
    for (auto _ : state) {
        auto a = orv::player::quiz::ExtractField(text, orv::player::quiz::answerMarker(n),
                                                 orv::player::quiz::answerOffset(n),
                                                 orv::player::quiz::Terminator::Semicolon);
        auto q = orv::player::quiz::ExtractField(text, orv::player::quiz::questionMarker(n + 1),
                                                 orv::player::quiz::questionOffset(n + 1),
                                                 orv::player::quiz::Terminator::Semicolon);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(q);
    }
}

// The grade report of a whole test written as the last Answer writes it (encoded, written to a
// new file, synced to the disk with its folder, put in place of the old one): the part of the
// whole test that no change of the test run can take away.
void WriteReport(benchmark::State& state) {
    FakeTestHost host = loadedHost();
    orv::player::testrun::startTest(host);
    const std::vector<QString>& typed = typedAnswers();
    for (int n = 1; n <= gQuestions; ++n) {
        host.typed = typed[size_t(n)];
        orv::player::testrun::answer(host);
    }
    const QString path = quiz().dir.filePath(QStringLiteral("report.txt"));
    for (auto _ : state) {
        if (!orv::textfile::WriteTextFile(path, host.report)) {
            state.SkipWithError("the report could not be written");
            return;
        }
    }
    state.counters["report_chars"] = double(host.report.size());
}

BENCHMARK(Read)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Index)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(WholeTest)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(WriteReport)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(EachAnswer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AnswerAt)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(50000)->Arg(99999);
BENCHMARK(PlainSearchAt)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(50000)->Arg(99999);

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--questions=", 12) == 0) {
            gQuestions = std::max(2, std::atoi(argv[i] + 12));
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    quiz(); // written before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Figures& f = gFigures;
    if (f.readMs <= 0 || f.loadMs <= 0 || f.tenthP95Ms.empty()) {
        return 0; // a filtered run: no goals to check
    }
    const double worstTenth = *std::max_element(f.tenthP95Ms.begin(), f.tenthP95Ms.end());
    std::printf("\nQuiz of %d questions, %.1f MB in code page 932.\n", gQuestions,
                double(quiz().bytes) / 1e6);
    std::printf("95th percentile of one Answer in each tenth of the test (ms):");
    for (double p : f.tenthP95Ms) {
        std::printf(" %.4f", p);
    }
    std::printf("\n- one Answer at the 95th percentile, worst tenth %.4f ms (all %.4f, max %.3f):"
                " %s (2 ms)\n",
                worstTenth, f.p95Ms, f.maxMs, verdict(worstTenth <= 2.0));
    std::printf("- Load %.1f ms: %s (100 ms)\n", f.loadMs, verdict(f.loadMs <= 100.0));
    std::printf("- whole test %.1f ms against two reads %.1f ms (one read %.1f ms): %s\n",
                f.wholeMs, 2 * f.readMs, f.readMs, verdict(f.wholeMs < 2 * f.readMs));
    return 0;
}
