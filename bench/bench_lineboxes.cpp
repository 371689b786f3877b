// One-line boxes holding a long value (offscreen platform):
//
//   bench_lineboxes [--benchmark_filter=...]
//
// - Idle/<characters>/<prepared>: the CPU that a focused box takes while the program is left
//   alone for two seconds after a paste, as a share of one core ("core"), and its paints
//   ("paints"); prepared 0 is a stock QLineEdit, 1 a box set up by prepareLineBoxes;
// - Key/<characters>/<prepared>: one character typed at the end of the value, painted.

#include "bench/widgetbench.h"
#include "common/platform/lineboxes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>

#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A window with one focused box holding `characters` characters.
struct Window {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    Window(int characters, bool prepared) {
        box->setMaxLength(std::numeric_limits<int>::max());
        if (prepared)
            orv::platform::prepareLineBoxes(&window);
        box->resize(200, 24);
        window.resize(220, 40);
        window.show();
        window.activateWindow();
        box->setFocus();
        QString text;
        text.reserve(characters);
        for (int i = 0; i < characters; ++i)
            text += QChar(u'あ' + i % 80);
        box->insert(text);
        box->repaint();
        QApplication::processEvents();
    }
};

void Idle(benchmark::State& state) {
    Window w(int(state.range(0)), state.range(1) != 0);
    double core = 0;
    int paints = 0;
    for (auto _ : state) {
        PaintCounter counter(w.box);
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        core = (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
        paints = counter.count;
    }
    state.counters["core"] = core;
    state.counters["paints"] = paints;
}
BENCHMARK(Idle)
    ->ArgsProduct({{20, 350000, 1750000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Key(benchmark::State& state) {
    Window w(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QTest::keyClick(w.box, Qt::Key_X, Qt::NoModifier);
        w.box->repaint();
    }
}
BENCHMARK(Key)->ArgsProduct({{20, 350000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return orv::bench::runWidgetBenchmarks(argc, argv);
}
