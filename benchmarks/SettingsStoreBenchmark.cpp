// The token cache answers every panel opening with one store read: keep that read cheap. And keys
// set one at a time, with the event loop running between them (as the settings window and the
// command choice do), must cost each the same however many there are: the time per key stays flat
// from 1,000 to 10,000 keys, next to the floor of the same loop writing into a bare JSON object
// that is saved once at the end.
#include "base/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void typedRead(benchmark::State &state)
{
    QTemporaryDir dir;
    brevilox::SettingsStore store(dir.filePath(QStringLiteral("bench.json")));
    store.setString(QStringLiteral("auth_token_stamp"), QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.stringValue(QStringLiteral("auth_token_stamp")));
    }
}
BENCHMARK(typedRead);

// Sets N keys, one per turn of the event loop, then flushes: until everything is on disk.
static void setOneAtATime(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        brevilox::SettingsStore store(dir.filePath(QStringLiteral("bench.json")));
        for (int i = 0; i < count; ++i) {
            store.setString(QStringLiteral("key.%1").arg(i), QStringLiteral("value"));
            QCoreApplication::processEvents();
        }
        store.flush();
        state.PauseTiming();
        benchmark::DoNotOptimize(store.contains(QStringLiteral("key.0")));
        state.ResumeTiming(); // the temporary folder goes outside the measure, as far as it can
    }
    state.counters["us_per_key"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(setOneAtATime)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(false);

// The floor: the same loop into a bare JSON object, written once at the end.
static void bareSetOneAtATime(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        QJsonObject values;
        for (int i = 0; i < count; ++i) {
            values.insert(QStringLiteral("key.%1").arg(i), QStringLiteral("value"));
            QCoreApplication::processEvents();
        }
        QSaveFile file(dir.filePath(QStringLiteral("bench.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
        file.commit();
    }
    state.counters["us_per_key"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(bareSetOneAtATime)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(false);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
